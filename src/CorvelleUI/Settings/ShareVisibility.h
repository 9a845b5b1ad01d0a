#pragma once

#include <functional>

#include <QObject>

namespace CorvelleUI {

// Whether the application's windows may be seen in screen shares and recordings. X11 has no way
// for a window to leave itself out of a capture, so the choice is kept and shown, and applying
// it changes nothing on this desktop (the README says so). UI thread only.
namespace ShareVisibility {

// True: windows are visible in shares. Set at launch; visible until then.
void setProvider(std::function<bool()> provider);
bool isVisibleInShares();

// Would set every window's sharing type; nothing to set on X11.
void apply(bool visible);
// Why the choice cannot take effect on this desktop, in the words the controls that offer it
// show beside it.
inline constexpr const char* unavailableReason = "This desktop can't leave windows out of screen shares.";
// Would follow each window's occlusion changes; registers once, with nothing to follow on X11.
// True when this call installed it.
bool installOcclusionObserver();

} // namespace ShareVisibility

// The settings page's model of the choice (and the ghost menu's), over the store's flags: every
// read goes to the flag "privacy.shareHidden" (a failed read counts as not set, so windows read
// as visible). Each change writes the flag, emits `changed`, then calls the apply action with the
// new visibility. UI thread.
class ShareVisibilityModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hidden READ isHidden WRITE setHidden NOTIFY changed)
    Q_PROPERTY(bool visibleInShares READ isVisibleInShares WRITE setVisibleInShares NOTIFY changed)

public:
    static constexpr const char* hiddenFlag = "privacy.shareHidden";

    ShareVisibilityModel(std::function<bool(const char*)> readFlag, std::function<void(const char*, bool)> writeFlag,
        std::function<void(bool visible)> onApply, QObject* parent = nullptr);

    bool isHidden() const;
    // Writes the flag and applies even when the value is the current one.
    void setHidden(bool hidden);
    bool isVisibleInShares() const { return !isHidden(); }
    void setVisibleInShares(bool visible);
    // Flips the visibility read just before.
    Q_INVOKABLE void toggle();
    // Applies the current choice again; the flag is not written.
    Q_INVOKABLE void apply();

Q_SIGNALS:
    void changed();

private:
    std::function<bool(const char*)> readFlag_;
    std::function<void(const char*, bool)> writeFlag_;
    std::function<void(bool)> onApply_;
};

} // namespace CorvelleUI
