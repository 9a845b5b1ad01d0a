#include "CorvelleApp/Assistant/ZibboChordHolder.h"

#include <utility>

#include "Support/Log.h"

namespace CorvelleApp {

using DictationCore::ZibboChord;

ZibboChordHolder::ZibboChordHolder(std::shared_ptr<DictationCore::GlobalKeySource> keys, std::function<void()> onPress)
    : keys_(std::move(keys))
    , onPress_(std::move(onPress))
{
}

ZibboChordHolder::~ZibboChordHolder()
{
    unregister();
}

std::shared_ptr<DictationCore::GlobalHotkey> ZibboChordHolder::make(ZibboChord chord) const
{
    if (!keys_) {
        return nullptr;
    }
    return DictationCore::GlobalHotkey::create(keys_, DictationCore::keyCode(chord), DictationCore::modifiers(chord),
        DictationCore::zibboHotkeyID, onPress_, [] {});
}

bool ZibboChordHolder::registerChord(ZibboChord chosen)
{
    if (isRegistered()) {
        return false;
    }
    const auto unavailable = [] {
        Support::Log::info("Corvelle hotkey: {} unavailable (claimed elsewhere) — menu and triple-click still work",
            DictationCore::desktopName(ZibboChord::optSpace));
    };
    chord_ = chosen;
    hotkey_ = make(chosen);
    if (hotkey_ && hotkey_->registerHotKey()) {
        return false;
    }
    if (chosen == ZibboChord::optSpace) {
        unavailable();
        return true;
    }
    Support::Log::info("Corvelle hotkey: chosen Zibbo chord ({}) unavailable (claimed elsewhere) — falling back to {}",
        DictationCore::desktopName(chosen), DictationCore::desktopName(ZibboChord::optSpace));
    chord_ = ZibboChord::optSpace;
    hotkey_ = make(ZibboChord::optSpace);
    if (!hotkey_ || !hotkey_->registerHotKey()) {
        unavailable();
    }
    return true;
}

bool ZibboChordHolder::applyChord(ZibboChord chosen)
{
    const auto previous = hotkey_;
    if (previous) {
        previous->unregister();
    }
    auto next = make(chosen);
    if (next && next->registerHotKey()) {
        hotkey_ = std::move(next);
        chord_ = chosen;
        return true;
    }
    if (previous) {
        previous->registerHotKey();
    }
    return false;
}

void ZibboChordHolder::unregister()
{
    if (hotkey_) {
        hotkey_->unregister();
    }
}

} // namespace CorvelleApp
