#include "Platform/XTestKeyEventSynthesizer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "Platform/X11ErrorTrap.h"

namespace Platform {

namespace {

// Enough spare keycodes for a whole chunk (16 UTF-16 units, so at most 16 characters), so no
// character of a chunk rebinds a keycode another character of it still needs.
constexpr std::size_t sparePoolSize = 24;
constexpr int levelsSearched = 4;

struct KeyPlace {
    KeyCode keyCode = 0;
    int group = 0;
    unsigned int modifiers = 0; // real modifier mask that selects the level
};

char32_t decodeOne(std::u16string_view text, std::size_t& index)
{
    const char16_t unit = text[index++];
    if (unit >= 0xD800 && unit < 0xDC00 && index < text.size()) {
        const char16_t low = text[index];
        if (low >= 0xDC00 && low < 0xE000) {
            ++index;
            return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00);
        }
    }
    return unit;
}

// The keysym that types the character; NoSymbol for a control character, which is never typed.
// A tab or a line break is a space here: the keys Tab and Return act (they move the focus, send a
// form, run a command), and a line break is only ever posted on purpose by postLineBreak.
KeySym keysymFor(char32_t codePoint)
{
    if (codePoint == U'\t' || codePoint == U'\n' || codePoint == U'\r' || codePoint == 0x2028 || codePoint == 0x2029) {
        return XK_space;
    }
    if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F)) {
        return NoSymbol;
    }
    // Latin-1 keysyms equal their code points; every other character has its Unicode keysym.
    if (codePoint <= 0xFF) {
        return codePoint;
    }
    return 0x1000000 | codePoint;
}

// Whether the process edits its text with KDE's text editor component (Kate, KWrite, KDevelop),
// whose key handling takes a key's text only when its first UTF-16 unit is printable: a character
// beyond the Basic Multilingual Plane starts with a surrogate, so an emoji typed into it is dropped
// without a trace. Other Qt 5 programs (Konsole) take such keys whole.
bool dropsCharactersBeyondTheBasicPlane(pid_t process)
{
    std::ifstream maps("/proc/" + std::to_string(process) + "/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find("/libKF5TextEditor.so") != std::string::npos) {
            return true;
        }
    }
    return false;
}

} // namespace

struct XTestKeyEventSynthesizer::Connection {
    Display* display = nullptr;
    bool hasXTest = false;
    int minKeyCode = 8;
    int maxKeyCode = 255;

    struct SpareKey {
        KeyCode keyCode = 0;
        KeySym bound = NoSymbol;
        std::uint64_t lastUse = 0;
    };
    std::vector<SpareKey> spares;
    std::uint64_t useClock = 0;
    Atom processAtom = None;
    // What each process's toolkit drops, asked once per process.
    std::map<pid_t, bool> dropsBeyondBasicPlane;

    ~Connection()
    {
        if (display == nullptr) {
            return;
        }
        // Give the spare keycodes back empty.
        for (auto& spare : spares) {
            if (spare.bound != NoSymbol) {
                std::array<KeySym, 2> none { NoSymbol, NoSymbol };
                XChangeKeyboardMapping(display, spare.keyCode, 2, none.data(), 1);
            }
        }
        XSync(display, False);
        X11ErrorTrap::unwatch(display);
        XCloseDisplay(display);
    }

    void drainEvents()
    {
        // Our own remaps send us MappingNotify events that nobody reads otherwise.
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
        }
    }

    // The process of the window that has the keyboard focus: the window itself or the nearest
    // ancestor with a _NET_WM_PID. Absent when none says.
    std::optional<pid_t> focusedProcess()
    {
        Window window = None;
        int revert = 0;
        XGetInputFocus(display, &window, &revert);
        for (int depth = 0; depth < 8 && window != None && window != PointerRoot; ++depth) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            const bool read = XGetWindowProperty(display, window, processAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                                  &count, &after, &data)
                == Success;
            if (read && data != nullptr && type == XA_CARDINAL && format == 32 && count == 1) {
                const auto process = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
                XFree(data);
                return process;
            }
            if (data != nullptr) {
                XFree(data);
            }
            Window root = None;
            Window parent = None;
            Window* children = nullptr;
            unsigned int childCount = 0;
            if (XQueryTree(display, window, &root, &parent, &children, &childCount) == 0) {
                return std::nullopt;
            }
            if (children != nullptr) {
                XFree(children);
            }
            if (parent == root) {
                return std::nullopt;
            }
            window = parent;
        }
        return std::nullopt;
    }

    // Whether the window that has the keyboard drops characters beyond the Basic Multilingual
    // Plane when they come as keys.
    bool focusDropsBeyondBasicPlane()
    {
        const auto process = focusedProcess();
        X11ErrorTrap::syncAndTakeLastError(display); // a window gone meanwhile says nothing
        if (!process) {
            return false;
        }
        auto known = dropsBeyondBasicPlane.find(*process);
        if (known == dropsBeyondBasicPlane.end()) {
            known = dropsBeyondBasicPlane.emplace(*process, dropsCharactersBeyondTheBasicPlane(*process)).first;
        }
        return known->second;
    }

    // Whether each spare keycode bound since `callStart` carries what it was bound to, as the
    // server reads it now (a remap the server refused would type something else, or nothing).
    bool sparesHold(std::uint64_t callStart) const
    {
        int low = maxKeyCode + 1;
        int high = minKeyCode - 1;
        for (const auto& spare : spares) {
            if (spare.lastUse > callStart && spare.bound != NoSymbol) {
                low = std::min<int>(low, spare.keyCode);
                high = std::max<int>(high, spare.keyCode);
            }
        }
        if (low > high) {
            return true;
        }
        int perCode = 0;
        KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(low), high - low + 1, &perCode);
        if (map == nullptr || perCode <= 0) {
            return false;
        }
        bool holds = true;
        for (const auto& spare : spares) {
            if (spare.lastUse > callStart && spare.bound != NoSymbol
                && map[static_cast<std::ptrdiff_t>(spare.keyCode - low) * perCode] != spare.bound) {
                holds = false;
            }
        }
        XFree(map);
        return holds;
    }

    void findSpareKeyCodes()
    {
        int perCode = 0;
        const int count = maxKeyCode - minKeyCode + 1;
        KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(minKeyCode), count, &perCode);
        if (map == nullptr) {
            return;
        }
        // Highest first: the low keycodes are the ones a keyboard's own keys occupy.
        for (int code = maxKeyCode; code >= minKeyCode && spares.size() < sparePoolSize; --code) {
            const KeySym* syms = map + static_cast<std::ptrdiff_t>(code - minKeyCode) * perCode;
            if (std::all_of(syms, syms + perCode, [](KeySym sym) { return sym == NoSymbol; })) {
                spares.push_back({ static_cast<KeyCode>(code), NoSymbol, 0 });
            }
        }
        XFree(map);
    }

    bool isSpare(KeyCode code) const
    {
        return std::any_of(
            spares.begin(), spares.end(), [code](const SpareKey& spare) { return spare.keyCode == code; });
    }

    // Where the keyboard map (spare keys aside) carries `sym`: the lowest level wins, then the
    // current group, then the lowest keycode.
    std::optional<KeyPlace> findInLayout(XkbDescPtr xkb, int currentGroup, KeySym sym) const
    {
        std::optional<KeyPlace> best;
        int bestLevel = levelsSearched;
        bool bestInCurrentGroup = false;
        for (int code = xkb->min_key_code; code <= xkb->max_key_code; ++code) {
            if (isSpare(static_cast<KeyCode>(code))) {
                continue;
            }
            const int groups = XkbKeyNumGroups(xkb, code);
            for (int group = 0; group < groups; ++group) {
                const int width = std::min<int>(XkbKeyGroupWidth(xkb, code, group), levelsSearched);
                for (int level = 0; level < width; ++level) {
                    if (XkbKeySymEntry(xkb, code, level, group) != sym) {
                        continue;
                    }
                    const auto modifiers = modifiersForLevel(xkb, code, group, level);
                    if (!modifiers) {
                        continue;
                    }
                    const bool inCurrent = group == currentGroup;
                    if (!best || level < bestLevel || (level == bestLevel && inCurrent && !bestInCurrentGroup)) {
                        best = KeyPlace { static_cast<KeyCode>(code), group, *modifiers };
                        bestLevel = level;
                        bestInCurrentGroup = inCurrent;
                    }
                }
            }
        }
        return best;
    }

    // The real modifiers that select `level` of the key's type; none when only Lock (or no
    // combination at all) reaches it, since Lock is never pressed for a character.
    static std::optional<unsigned int> modifiersForLevel(XkbDescPtr xkb, int code, int group, int level)
    {
        if (level == 0) {
            return 0U;
        }
        const XkbKeyTypePtr type = XkbKeyKeyType(xkb, code, group);
        std::optional<unsigned int> found;
        for (int entry = 0; entry < type->map_count; ++entry) {
            const auto& map = type->map[entry];
            if (!map.active || map.level != level || (map.mods.mask & LockMask) != 0) {
                continue;
            }
            if (!found || __builtin_popcount(map.mods.mask) < __builtin_popcount(*found)) {
                found = map.mods.mask;
            }
        }
        return found;
    }

    // A key for each modifier bit, from the modifier map.
    std::array<KeyCode, 8> modifierKeys() const
    {
        std::array<KeyCode, 8> keys {};
        XModifierKeymap* map = XGetModifierMapping(display);
        if (map == nullptr) {
            return keys;
        }
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int slot = 0; slot < map->max_keypermod; ++slot) {
                const KeyCode code = map->modifiermap[modifier * map->max_keypermod + slot];
                if (code != 0) {
                    keys[static_cast<std::size_t>(modifier)] = code;
                    break;
                }
            }
        }
        XFreeModifiermap(map);
        return keys;
    }

    // Modifier keys down now (the user's), released for the moment of a call.
    std::vector<KeyCode> heldModifierKeys() const
    {
        std::vector<KeyCode> held;
        char keys[32];
        XQueryKeymap(display, keys);
        XModifierKeymap* map = XGetModifierMapping(display);
        if (map == nullptr) {
            return held;
        }
        for (int index = 0; index < 8 * map->max_keypermod; ++index) {
            const KeyCode code = map->modifiermap[index];
            if (code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0
                && std::find(held.begin(), held.end(), code) == held.end()) {
                held.push_back(code);
            }
        }
        XFreeModifiermap(map);
        return held;
    }

    void key(KeyCode code, bool down) { XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime); }

    // The child of the root window that holds `window` (its frame, or itself without one); 0
    // when it cannot be read (the window has gone).
    ::Window topLevelOf(::Window window)
    {
        for (int depth = 0; window != 0 && depth < 64; ++depth) {
            ::Window root = 0;
            ::Window parent = 0;
            ::Window* children = nullptr;
            unsigned int count = 0;
            if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
                return 0;
            }
            if (children != nullptr) {
                XFree(children);
            }
            if (parent == root || parent == 0) {
                return window;
            }
            window = parent;
        }
        return 0;
    }

    // Whether the keyboard focus is inside the top-level window that holds `target`. Called with
    // the server grabbed.
    bool focusWithin(::Window target)
    {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        if (focus == None || focus == PointerRoot) {
            return false;
        }
        const ::Window focused = topLevelOf(focus);
        const bool within = focused != 0 && focused == topLevelOf(target);
        return X11ErrorTrap::syncAndTakeLastError(display) == 0 && within;
    }

    // Runs `post` with the server grabbed when the keys must go into one window, after checking
    // that the focus is in it; without a window, just runs it. False when the focus was elsewhere.
    template <typename Post> bool postOnlyInto(std::optional<std::uint32_t> window, Post&& post)
    {
        if (!window) {
            post();
            XSync(display, False);
            return true;
        }
        // Every request before this one has had its answer, so what they reported is in already.
        X11ErrorTrap::takeLastError(display);
        XGrabServer(display);
        const bool within = focusWithin(static_cast<::Window>(*window));
        if (within) {
            post();
        }
        // The keys are processed, and delivered to the focus of this moment, before anyone else's
        // request (a window manager's focus change) is.
        XSync(display, False);
        // Nothing waits on the release of the grab: a round trip here would only queue behind the
        // requests the target sends as it draws what it was just typed.
        XUngrabServer(display);
        XFlush(display);
        return within;
    }

    // Releases what the user holds and unlocks Caps Lock; `restore` undoes it.
    struct Neutralised {
        std::vector<KeyCode> held;
        unsigned int lockedModifiers = 0;
        int group = 0;
    };
    Neutralised neutralise()
    {
        Neutralised state;
        XkbStateRec xkbState {};
        XkbGetState(display, XkbUseCoreKbd, &xkbState);
        state.group = xkbState.group;
        state.lockedModifiers = xkbState.locked_mods & LockMask;
        state.held = heldModifierKeys();
        for (const KeyCode code : state.held) {
            key(code, false);
        }
        if (state.lockedModifiers != 0) {
            XkbLockModifiers(display, XkbUseCoreKbd, state.lockedModifiers, 0);
        }
        return state;
    }
    void restore(const Neutralised& state)
    {
        if (state.lockedModifiers != 0) {
            XkbLockModifiers(display, XkbUseCoreKbd, state.lockedModifiers, state.lockedModifiers);
        }
        for (const KeyCode code : state.held) {
            key(code, true);
        }
    }

    // Presses the key of `place` with the modifiers and group it needs.
    void tap(const KeyPlace& place, const std::array<KeyCode, 8>& modifierKeyCodes, int currentGroup)
    {
        if (place.group != currentGroup) {
            XkbLockGroup(display, XkbUseCoreKbd, static_cast<unsigned int>(place.group));
        }
        std::vector<KeyCode> pressed;
        for (int modifier = 0; modifier < 8; ++modifier) {
            const KeyCode code = modifierKeyCodes[static_cast<std::size_t>(modifier)];
            if ((place.modifiers & (1U << modifier)) != 0 && code != 0) {
                key(code, true);
                pressed.push_back(code);
            }
        }
        key(place.keyCode, true);
        key(place.keyCode, false);
        for (auto code = pressed.rbegin(); code != pressed.rend(); ++code) {
            key(*code, false);
        }
        if (place.group != currentGroup) {
            XkbLockGroup(display, XkbUseCoreKbd, static_cast<unsigned int>(currentGroup));
        }
    }

    // A spare keycode carrying `sym`: one that carries it already, else the least recently used
    // one rebound. Rebinding is only requested here; the caller synchronises before typing.
    std::optional<KeyPlace> bindSpare(KeySym sym, std::uint64_t callStart)
    {
        if (spares.empty()) {
            return std::nullopt;
        }
        auto chosen
            = std::find_if(spares.begin(), spares.end(), [sym](const SpareKey& spare) { return spare.bound == sym; });
        if (chosen == spares.end()) {
            chosen = std::min_element(spares.begin(), spares.end(),
                [](const SpareKey& a, const SpareKey& b) { return a.lastUse < b.lastUse; });
            if (chosen->lastUse > callStart) {
                return std::nullopt; // every spare key is needed by this call already
            }
            std::array<KeySym, 2> syms { sym, sym };
            XChangeKeyboardMapping(display, chosen->keyCode, 2, syms.data(), 1);
            chosen->bound = sym;
        }
        chosen->lastUse = ++useClock;
        return KeyPlace { chosen->keyCode, 0, 0 };
    }
};

XTestKeyEventSynthesizer::XTestKeyEventSynthesizer()
    : connection_(std::make_unique<Connection>())
{
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    int reason = 0;
    Display* display = XkbOpenDisplay(nullptr, nullptr, nullptr, &major, &minor, &reason);
    if (display == nullptr) {
        return;
    }
    connection_->display = display;
    X11ErrorTrap::watch(display);
    connection_->processAtom = XInternAtom(display, "_NET_WM_PID", False);
    int eventBase = 0;
    int errorBase = 0;
    int xtestMajor = 0;
    int xtestMinor = 0;
    connection_->hasXTest = XTestQueryExtension(display, &eventBase, &errorBase, &xtestMajor, &xtestMinor) == True;
    XDisplayKeycodes(display, &connection_->minKeyCode, &connection_->maxKeyCode);
    connection_->findSpareKeyCodes();
}

XTestKeyEventSynthesizer::~XTestKeyEventSynthesizer() = default;

bool XTestKeyEventSynthesizer::canPost()
{
    std::lock_guard lock(mutex_);
    return connection_->display != nullptr && connection_->hasXTest;
}

bool XTestKeyEventSynthesizer::postUnicodeString(std::u16string_view chunk, std::optional<std::uint32_t> onlyInto)
{
    std::lock_guard lock(mutex_);
    lastRefused_.reset();
    auto& connection = *connection_;
    if (connection.display == nullptr || !connection.hasXTest) {
        return false;
    }
    if (chunk.empty()) {
        return true;
    }
    connection.drainEvents();
    XkbDescPtr xkb = XkbGetMap(connection.display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    if (xkb == nullptr) {
        return false;
    }
    XkbStateRec xkbState {};
    XkbGetState(connection.display, XkbUseCoreKbd, &xkbState);
    const int currentGroup = xkbState.group;

    // Every character's key is settled (and every spare binding made) before the first key goes
    // down, then one round trip makes the server apply the bindings ahead of the key events.
    std::vector<KeyPlace> places;
    const std::uint64_t callStart = connection.useClock;
    bool complete = true;
    std::optional<bool> dropsBeyondBasicPlane;
    for (std::size_t index = 0; index < chunk.size();) {
        const char32_t codePoint = decodeOne(chunk, index);
        if (codePoint > 0xFFFF) {
            // A character the window would drop is not typed: the call stops before it and says
            // so, and the caller keeps the text.
            if (!dropsBeyondBasicPlane) {
                dropsBeyondBasicPlane = connection.focusDropsBeyondBasicPlane();
            }
            if (*dropsBeyondBasicPlane) {
                complete = false;
                lastRefused_ = codePoint;
                break;
            }
        }
        const KeySym sym = keysymFor(codePoint);
        if (sym == NoSymbol) {
            continue;
        }
        auto place = connection.findInLayout(xkb, currentGroup, sym);
        if (!place) {
            place = connection.bindSpare(sym, callStart);
        }
        if (!place) {
            complete = false;
            lastRefused_ = codePoint;
            break;
        }
        places.push_back(*place);
    }
    XkbFreeKeyboard(xkb, 0, True);
    // A binding the server did not take would type another character: nothing is typed then.
    if (X11ErrorTrap::syncAndTakeLastError(connection.display) != 0 || !connection.sparesHold(callStart)) {
        for (auto& spare : connection.spares) {
            if (spare.lastUse > callStart) {
                spare.bound = NoSymbol; // bound anew when next needed
            }
        }
        connection.drainEvents();
        return false;
    }

    const bool posted = connection.postOnlyInto(onlyInto, [&] {
        // Read with the server grabbed, where a round trip waits for no other client.
        const auto modifierKeyCodes = connection.modifierKeys();
        const auto state = connection.neutralise();
        for (const auto& place : places) {
            connection.tap(place, modifierKeyCodes, currentGroup);
        }
        connection.restore(state);
    });
    connection.drainEvents();
    return posted && complete;
}

std::optional<char32_t> XTestKeyEventSynthesizer::lastRefusedCharacter()
{
    std::lock_guard lock(mutex_);
    return lastRefused_;
}

bool XTestKeyEventSynthesizer::postLineBreak(LineBreak lineBreak, std::optional<std::uint32_t> onlyInto)
{
    std::lock_guard lock(mutex_);
    auto& connection = *connection_;
    if (connection.display == nullptr || !connection.hasXTest) {
        return false;
    }
    connection.drainEvents();
    const KeyCode returnKey = XKeysymToKeycode(connection.display, XK_Return);
    const KeyCode shift = XKeysymToKeycode(connection.display, XK_Shift_L);
    if (returnKey == 0 || (lineBreak == LineBreak::shiftReturn && shift == 0)) {
        return false;
    }
    const bool posted = connection.postOnlyInto(onlyInto, [&] {
        const auto state = connection.neutralise();
        if (lineBreak == LineBreak::shiftReturn) {
            connection.key(shift, true);
        }
        connection.key(returnKey, true);
        connection.key(returnKey, false);
        if (lineBreak == LineBreak::shiftReturn) {
            connection.key(shift, false);
        }
        connection.restore(state);
    });
    connection.drainEvents();
    return posted;
}

bool XTestKeyEventSynthesizer::postPasteChord(PasteChord chord)
{
    std::lock_guard lock(mutex_);
    auto& connection = *connection_;
    if (connection.display == nullptr || !connection.hasXTest) {
        return false;
    }
    connection.drainEvents();
    const KeyCode control = XKeysymToKeycode(connection.display, XK_Control_L);
    const KeyCode shift = XKeysymToKeycode(connection.display, XK_Shift_L);
    std::optional<KeyPlace> place;
    std::vector<KeyCode> modifiers;
    if (chord == PasteChord::shiftInsert) {
        if (const KeyCode insert = XKeysymToKeycode(connection.display, XK_Insert); insert != 0) {
            place = KeyPlace { insert, 0, 0 };
        }
        modifiers = { shift };
    } else {
        XkbDescPtr xkb = XkbGetMap(connection.display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
        if (xkb == nullptr) {
            return false;
        }
        XkbStateRec xkbState {};
        XkbGetState(connection.display, XkbUseCoreKbd, &xkbState);
        // Applications match Ctrl+V by the key that carries "v" in any group, so the group stays.
        place = connection.findInLayout(xkb, xkbState.group, XK_v);
        XkbFreeKeyboard(xkb, 0, True);
        if (!place) {
            place = connection.bindSpare(XK_v, connection.useClock);
            XSync(connection.display, False);
        }
        modifiers = { control };
        if (chord == PasteChord::controlShiftV) {
            modifiers.push_back(shift);
        }
    }
    if (!place || std::find(modifiers.begin(), modifiers.end(), KeyCode(0)) != modifiers.end()) {
        return false;
    }
    const auto state = connection.neutralise();
    for (const KeyCode modifier : modifiers) {
        connection.key(modifier, true);
    }
    connection.key(place->keyCode, true);
    connection.key(place->keyCode, false);
    for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier) {
        connection.key(*modifier, false);
    }
    connection.restore(state);
    XSync(connection.display, False);
    connection.drainEvents();
    return true;
}

} // namespace Platform
