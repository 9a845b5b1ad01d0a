#pragma once

#include <functional>

namespace CorvelleApp {

// Whether the application's windows may be seen in screen shares and recordings. X11 has no way
// for a window to leave itself out of a capture, so the choice is kept and shown, and applying
// it changes nothing on this desktop (the README says so). UI thread only.
namespace ShareVisibility {

// True: windows are visible in shares. Set at launch; visible until then.
void setProvider(std::function<bool()> provider);
bool isVisibleInShares();

// Would set every window's sharing type; nothing to set on X11.
void apply(bool visible);
// Would follow each window's occlusion changes; registers once, with nothing to follow on X11.
// True when this call installed it.
bool installOcclusionObserver();

} // namespace ShareVisibility

// The settings page's model of the choice, over the store's flags (a failed read counts as not
// set, so windows read as visible).
class ShareVisibilityModel {
public:
    static constexpr const char* hiddenFlag = "privacy.shareHidden";

    ShareVisibilityModel(std::function<bool(const char*)> readFlag, std::function<void(const char*, bool)> writeFlag,
        std::function<void(bool visible)> onApply);

    bool isHidden() const;
    bool isVisibleInShares() const { return !isHidden(); }
    void setVisibleInShares(bool visible);
    void toggle();
    void apply();

private:
    std::function<bool(const char*)> readFlag_;
    std::function<void(const char*, bool)> writeFlag_;
    std::function<void(bool)> onApply_;
};

} // namespace CorvelleApp
