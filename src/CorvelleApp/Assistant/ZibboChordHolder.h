#pragma once

#include <functional>
#include <memory>

#include "DictationCore/GlobalHotkey.h"

namespace CorvelleApp {

// The companion chord, held from launch and registered while the signed-in surfaces are armed.
// Registering tries the chosen chord and falls back to Alt+Space when another client holds it;
// a change of the chosen chord (the settings page's) replaces the registered one only when the
// new one can be had. Each registration logs what it got in the desktop's key names. UI thread
// only; the press handler runs there too.
class ZibboChordHolder {
public:
    ZibboChordHolder(std::shared_ptr<DictationCore::GlobalKeySource> keys, std::function<void()> onPress);
    ~ZibboChordHolder();
    ZibboChordHolder(const ZibboChordHolder&) = delete;
    ZibboChordHolder& operator=(const ZibboChordHolder&) = delete;

    // Registers `chosen`, or Alt+Space in its place when it is taken. True when the chosen chord
    // was refused (Alt+Space itself included, registered in its place or not), which the
    // companion and the settings page say.
    bool registerChord(DictationCore::ZibboChord chosen);
    // Replaces the chord with `chosen`; false (the previous one registered again) when it is taken.
    bool applyChord(DictationCore::ZibboChord chosen);
    void unregister();

    bool isRegistered() const { return hotkey_ && hotkey_->isRegistered(); }
    // The chord held now; Alt+Space before the first registration.
    DictationCore::ZibboChord chord() const { return chord_; }

private:
    std::shared_ptr<DictationCore::GlobalHotkey> make(DictationCore::ZibboChord chord) const;

    std::shared_ptr<DictationCore::GlobalKeySource> keys_;
    std::function<void()> onPress_;
    std::shared_ptr<DictationCore::GlobalHotkey> hotkey_;
    DictationCore::ZibboChord chord_ = DictationCore::ZibboChord::optSpace;
};

} // namespace CorvelleApp
