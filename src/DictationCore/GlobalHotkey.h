#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DictationCore/GlobalKeySource.h"

namespace DictationCore {

// The chords the user may choose for the companion: Space with a fixed set of modifiers.
enum class ZibboChord { optSpace, ctrlSpace, ctrlOptSpace, shiftCmdSpace };

std::string_view toString(ZibboChord chord);
std::optional<ZibboChord> zibboChordFromString(std::string_view text);
const std::vector<ZibboChord>& allZibboChords();
// Registration values: the Space key, and the chord's modifiers (DictationCore::GlobalKeySource's
// chord bits: Option 0x800, Control 0x1000, Shift 0x200, Command 0x100).
std::uint32_t keyCode(ZibboChord chord);
std::uint32_t modifiers(ZibboChord chord);

// The chord as the desktop names its keys: "Alt+Space", "Ctrl+Space", "Ctrl+Alt+Space",
// "Shift+Super+Space".
std::string_view desktopName(ZibboChord chord);
// The chosen chord from its flags, read in this order: "hotkey.zibbo.ctrlSpace",
// "hotkey.zibbo.ctrlOptSpace", "hotkey.zibbo.shiftCmdSpace"; the first set one wins, and none
// set gives Alt+Space. `readFlag` answers false for a flag it cannot read.
ZibboChord zibboChordChoice(const std::function<bool(const std::string& flag)>& readFlag);

// The companion chord's registration id and key.
inline constexpr std::uint32_t zibboHotkeyID = 2;

// The four-character signature of this application's chords, first character highest: "QORL".
inline constexpr std::uint32_t hotKeySignature
    = (std::uint32_t('Q') << 24) | (std::uint32_t('O') << 16) | (std::uint32_t('R') << 8) | std::uint32_t('L');

// A desktop-wide key chord: fires while any application is active, calling `onPress` when the
// chord goes down and `onRelease` when it comes up. Registered and unregistered at run time, on
// the UI thread, where its callbacks also run. The owner unregisters it before dropping it.
class GlobalHotkey : public std::enable_shared_from_this<GlobalHotkey> {
public:
    static std::shared_ptr<GlobalHotkey> create(std::shared_ptr<DictationCore::GlobalKeySource> source,
        std::uint32_t keyCode, std::uint32_t modifiers, std::uint32_t id, std::function<void()> onPress,
        std::function<void()> onRelease);

    GlobalHotkey(std::shared_ptr<DictationCore::GlobalKeySource> source, std::uint32_t keyCode, std::uint32_t modifiers,
        std::uint32_t id, std::function<void()> onPress, std::function<void()> onRelease);
    ~GlobalHotkey();
    GlobalHotkey(const GlobalHotkey&) = delete;
    GlobalHotkey& operator=(const GlobalHotkey&) = delete;

    // Claims the chord. False when it is taken by another application (or no handler could be
    // installed); nothing is left behind then.
    bool registerHotKey();
    // Gives the chord up. Safe when nothing is registered.
    void unregister();

    bool isRegistered() const { return hotKeyRef_.has_value(); }
    std::uint32_t registeredID() const { return registeredID_; }

    // The installed handler's answer to one chord event (the handler holds this object alive
    // for the call).
    DictationCore::GlobalKeySource::HandlerResult handle(const DictationCore::GlobalKeySource::ChordEvent& event);

private:
    std::shared_ptr<DictationCore::GlobalKeySource> source_;
    std::optional<DictationCore::GlobalKeySource::Token> hotKeyRef_;
    std::optional<DictationCore::GlobalKeySource::Token> handlerRef_;
    std::uint32_t keyCode_;
    std::uint32_t modifiers_;
    std::function<void()> onPress_;
    std::function<void()> onRelease_;
    std::uint32_t registeredID_;
};

} // namespace DictationCore
