#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <QQuickView>
#include <QUrl>
#include <QVariantMap>

#include "CorvelleApp/Hub/WindowManager.h"

namespace CorvelleApp {

// The hub's window on this desktop: a decorated top-level Qt Quick window titled "voxlet",
// 1200 × 820 with a minimum of 1080 × 740, that the user's close hides rather than destroys. Its
// content is the hub's root view (the QML file `rootView`, made with `properties`). Kept above
// other windows (_NET_WM_STATE_ABOVE) at the floating level. Closed for five minutes, it lets
// its scene graph and graphics resources go and keeps its pages; the next show draws them again.
// Main thread only.
class QtHubWindow final : public HubPresentedWindow {
public:
    static constexpr std::chrono::milliseconds releaseAfterClosed { 5 * 60'000 };

    struct Desktop {
        // Whether a window is on the current desktop, or on every desktop.
        std::function<bool(QWindow&)> isOnCurrentDesktop;
        // Adds or removes the above state of a mapped window.
        std::function<void(QWindow&, bool above)> setAbove;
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

    QQuickView& view();
    // How long the closed window keeps its scene graph (releaseAfterClosed unless a test sets
    // another), and how many times it let it go.
    void setReleaseDelay(std::chrono::milliseconds delay);
    int releasedSceneGraphs() const;

private:
    class View;
    std::unique_ptr<View> view_;
    Desktop desktop_;
    int level_ = normalLevel;
};

} // namespace CorvelleApp
