#include "XTestBareTyper.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace InsertionBench {

namespace {

// The code points of `utf8`; absent when it is not well-formed.
std::optional<std::vector<char32_t>> codePoints(const std::string& utf8)
{
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int length = lead < 0x80 ? 1
            : (lead >> 5) == 0x6       ? 2
            : (lead >> 4) == 0xe       ? 3
            : (lead >> 3) == 0x1e      ? 4
                                       : 0;
        if (length == 0 || i + static_cast<std::size_t>(length) > utf8.size())
            return std::nullopt;
        char32_t point = length == 1 ? lead : lead & (0x7f >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
            if ((next & 0xc0) != 0x80)
                return std::nullopt;
            point = (point << 6) | (next & 0x3f);
        }
        points.push_back(point);
        i += static_cast<std::size_t>(length);
    }
    return points;
}

// The keysym X gives a code point: Latin-1 keysyms are the code points themselves, the rest the
// Unicode keysyms.
KeySym keysymOf(char32_t point)
{
    if ((point >= 0x20 && point <= 0x7e) || (point >= 0xa0 && point <= 0xff))
        return point;
    return 0x01000000 | point;
}

} // namespace

XTestBareTyper::XTestBareTyper()
    : display_(XOpenDisplay(nullptr))
{
}

XTestBareTyper::~XTestBareTyper()
{
    if (display_ != nullptr)
        XCloseDisplay(static_cast<Display*>(display_));
}

void XTestBareTyper::releaseSpares()
{
    auto* display = static_cast<Display*>(display_);
    if (display == nullptr)
        return;
    for (const unsigned char code : bound_) {
        KeySym none[2] = { NoSymbol, NoSymbol };
        XChangeKeyboardMapping(display, code, 2, none, 1);
    }
    bound_.clear();
    XSync(display, False);
}

bool XTestBareTyper::type(const std::string& utf8)
{
    auto* display = static_cast<Display*>(display_);
    const auto points = codePoints(utf8);
    if (display == nullptr || !points)
        return false;
    int minCode = 0;
    int maxCode = 0;
    XDisplayKeycodes(display, &minCode, &maxCode);
    int perCode = 0;
    KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
    if (map == nullptr)
        return false;
    struct Key {
        KeyCode code;
        bool shifted;
    };
    // Where the map carries a keysym on the first two levels.
    const auto mapped = [&](KeySym sym) -> std::optional<Key> {
        for (int level = 0; level < 2 && level < perCode; ++level) {
            for (int code = minCode; code <= maxCode; ++code) {
                if (map[(code - minCode) * perCode + level] == sym)
                    return Key { static_cast<KeyCode>(code), level == 1 };
            }
        }
        return std::nullopt;
    };
    std::vector<KeyCode> spares;
    for (int code = maxCode; code >= minCode; --code) {
        bool empty = true;
        for (int level = 0; level < perCode; ++level)
            empty = empty && map[(code - minCode) * perCode + level] == NoSymbol;
        if (empty)
            spares.push_back(static_cast<KeyCode>(code));
    }
    std::vector<KeySym> keysyms;
    for (const char32_t point : *points)
        keysyms.push_back(keysymOf(point));
    std::vector<std::optional<Key>> keys;
    for (const KeySym sym : keysyms)
        keys.push_back(mapped(sym));
    XFree(map);
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    if (shift == 0 || spares.empty())
        return false;

    // The text goes in stretches whose characters off the map all fit the spare keycodes at
    // once (the whole text, unless it needs more characters than there are spares). A stretch's
    // characters are bound before its first key, in one mapping change for each run of adjacent
    // spare keycodes, so the window reads one new map a stretch instead of one a character.
    std::vector<KeySym> boundTo(spares.size(), NoSymbol);
    const auto spareOf = [&](KeySym sym) { return std::find(boundTo.begin(), boundTo.end(), sym); };
    for (std::size_t from = 0; from < keysyms.size();) {
        std::vector<KeySym> wanted;
        std::size_t to = from;
        for (; to < keysyms.size(); ++to) {
            if (keys[to] || std::find(wanted.begin(), wanted.end(), keysyms[to]) != wanted.end())
                continue;
            if (wanted.size() == spares.size())
                break;
            wanted.push_back(keysyms[to]);
        }
        std::vector<bool> changed(spares.size(), false);
        for (const KeySym sym : wanted) {
            if (spareOf(sym) != boundTo.end())
                continue;
            // A spare whose keysym this stretch does not need.
            std::size_t spare = 0;
            while (std::find(wanted.begin(), wanted.end(), boundTo[spare]) != wanted.end())
                ++spare;
            boundTo[spare] = sym;
            changed[spare] = true;
        }
        // The spares are listed from the highest keycode down: a run of adjacent keycodes is a
        // run of the list read backwards.
        for (std::size_t last = spares.size(); last-- > 0;) {
            if (!changed[last])
                continue;
            std::size_t first = last;
            while (first > 0 && changed[first - 1] && spares[first - 1] == spares[first] + 1)
                --first;
            std::vector<KeySym> syms;
            for (std::size_t spare = last + 1; spare-- > first;)
                syms.insert(syms.end(), { boundTo[spare], boundTo[spare] });
            XChangeKeyboardMapping(display, spares[last], 2, syms.data(), static_cast<int>(last - first + 1));
            last = first;
        }
        for (std::size_t i = from; i < to; ++i) {
            const Key key = keys[i]
                ? *keys[i]
                : Key { spares[static_cast<std::size_t>(spareOf(keysyms[i]) - boundTo.begin())], false };
            if (key.shifted)
                XTestFakeKeyEvent(display, shift, True, CurrentTime);
            XTestFakeKeyEvent(display, key.code, True, CurrentTime);
            XTestFakeKeyEvent(display, key.code, False, CurrentTime);
            if (key.shifted)
                XTestFakeKeyEvent(display, shift, False, CurrentTime);
        }
        from = to;
    }
    for (std::size_t spare = 0; spare < spares.size(); ++spare) {
        if (boundTo[spare] != NoSymbol)
            bound_.push_back(spares[spare]);
    }
    XSync(display, False);
    return true;
}

} // namespace InsertionBench
