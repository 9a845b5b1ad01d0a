#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <QQuickView>
#include <QUrl>
#include <QVariantMap>

#include "CorvelleApp/Hub/WindowManager.h"
#include "Support/MainThreadTimers.h"

namespace CorvelleApp {

// The hub's window on this desktop: a decorated top-level Qt Quick window titled "voxlet",
// 1200 × 820 with a minimum of 1080 × 740, that the user's close hides rather than destroys. Its
// content is the hub's root view (the QML file `rootView`, made with `properties`). Kept above
// other windows (_NET_WM_STATE_ABOVE) at the floating level. Closed for ten seconds while its
// root view holds no typed text of its own (`holdsTypedText`), it tells its owner that it may
// go (`setOnClosedLongEnough`); holding such text, it asks again after the same time. Main
// thread only.
class QtHubWindow final : public HubPresentedWindow {
public:
    static constexpr std::chrono::milliseconds releaseAfterClosed { 10'000 };

    struct Desktop {
        // Whether a window is on the current desktop, or on every desktop.
        std::function<bool(QWindow&)> isOnCurrentDesktop;
        // Adds or removes the above state of a mapped window.
        std::function<void(QWindow&, bool above)> setAbove;
        // Times the closed window's release; a Qt timer when empty.
        std::shared_ptr<Support::MainThreadTimers> timers;
    };

    QtHubWindow(QQmlEngine* engine, const QUrl& rootView, const QVariantMap& properties, Desktop desktop);
    ~QtHubWindow() override;

    bool isVisible() const override;
    bool isMinimized() const override;
    bool isOnCurrentDesktop() const override;
    int level() const override { return level_; }
    void setLevel(int level) override;
    void center() override;
    void requestActivate() override;
    void deminiaturize() override;
    void orderFront() override;
    void setAppearance(CorvelleUI::HubAppearance appearance) override;
    Support::Subscription observeFocusLost(std::function<void()> lost) override;
    void setOnClose(std::function<void()> closing) override;
    void setOnClosedLongEnough(std::function<void()> closedLongEnough) override;
    QRect geometry() const override;
    void setGeometry(const QRect& geometry) override;

    QQuickView& view();
    // How long the window stays closed before it may go (releaseAfterClosed unless a test sets
    // another).
    void setReleaseDelay(std::chrono::milliseconds delay);

private:
    class View;
    std::unique_ptr<View> view_;
    Desktop desktop_;
    int level_ = normalLevel;
};

} // namespace CorvelleApp
