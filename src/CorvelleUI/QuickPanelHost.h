#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QObject>

#include "CorvelleUI/PanelHost.h"
#include "CorvelleUI/PanelWindowSystem.h"

class QQmlComponent;
class QQuickItem;
class QQuickWindow;
class QTimer;

namespace CorvelleUI {

class PanelViews;
class PanelWindow;

// A panel host on a Qt Quick window of its own: a frameless tool window on top that does not
// take the focus, at its level among our panels (3, below the ghost's 25), always light. The
// window is made at the first show and reused for every later one with new content. With a
// compositor the window is larger than the plate by GhostTheme::shadowMargin on every side and
// the view draws its shadow there (clicks there go through); without one the window is the plate
// and shaped to its rounded outline. A view declares `shadowed` (set at each show) and
// `plateRadius` (the outline's corner radius; a capsule's is half its height). A key panel
// becomes the active window only when its view calls `actions.takeFocus()`. A window hidden for a
// minute is destroyed with its scene graph and graphics resources, and made again at the next
// show. A host whose views are compiled off the UI thread (`Compilation::offThread`) asks for a
// view on the panels' loader thread the first time it shows or prepares it: such a show is open
// from its call on (`isShown`, a close ends it) and comes on screen, placed and sized, once the
// view is compiled; a later show or a close before then is the one that counts. Main thread only.
class QuickPanelHost final : public PanelHost {
public:
    static constexpr int floatingLevel = 3;
    static constexpr std::chrono::milliseconds releaseAfterHidden { 60'000 };
    // How a view not yet compiled in the panels' engine is compiled: at its first show on the UI
    // thread, or on the engine's loader thread.
    enum class Compilation { atShow, offThread };

    QuickPanelHost(std::shared_ptr<PanelViews> views, PanelWindowSystem system, int level = floatingLevel,
        Compilation compilation = Compilation::atShow);
    ~QuickPanelHost() override;
    QuickPanelHost(const QuickPanelHost&) = delete;
    QuickPanelHost& operator=(const QuickPanelHost&) = delete;

    void show(PanelContent content, const PanelPlacement& place) override;
    void close() override;
    // Made on the window's event loop after the caller returns, without a window, actions or
    // model (the view's `actions` and `model` are null until its show); kept, one at a time, until
    // a show of that view takes it. Nothing before the window is made.
    void prepare(const QString& view) override;
    bool isShown() const override { return shown_; }
    std::optional<CharacterKit::Rect> frame() const override;
    void placeAgain() override;
    QWindow* panelWindow() const override;

    // The window (null before the first show) and the current show's view (null when closed).
    QQuickWindow* window() const;
    QQuickItem* item() const { return item_; }
    // The view made ahead and not yet shown (null when none).
    QQuickItem* preparedItem() const { return prepared_; }
    std::uint64_t generation() const { return generation_; }
    // Called after each frame of the window is swapped, on the main thread (benchmarks).
    void setOnFrameSwapped(std::function<void()> callback);
    // How long the window stays hidden before it is let go (releaseAfterHidden unless a test
    // sets another), and how many windows were let go so far.
    void setReleaseDelay(std::chrono::milliseconds delay) { releaseDelay_ = delay; }
    int releasedWindows() const { return releasedWindows_; }

private:
    // The view's component, compiled as this host compiles its views; null when it does not load.
    QQmlComponent* viewComponent(const QString& view);
    // The rest of a show once its view is compiled.
    void showMade(
        QQmlComponent& component, PanelContent content, const PanelPlacement& place, std::uint64_t generation);
    void stopWaiting();
    void hideWindow();
    void ensureWindow();
    // Lets the hidden window go: the scene graph, its graphics and the native window.
    void releaseWindow();
    void applyShapes();
    void takeFocus(std::uint64_t generation);
    void releaseItem();
    void makePrepared(const QString& view);
    void dropPrepared();
    // The prepared view when it is `view`, taken out of the host; else null.
    QQuickItem* takePrepared(const QString& view);

    std::shared_ptr<PanelViews> views_;
    PanelWindowSystem system_;
    int level_;
    Compilation compilation_;
    // The connection that finishes a show whose view is compiling; none when no show waits.
    QMetaObject::Connection waitingForView_;
    std::unique_ptr<PanelWindow> window_;
    QQuickItem* item_ = nullptr;
    QQuickItem* prepared_ = nullptr;
    QString preparedView_;
    // The view a pending prepare will make; empty when none is pending.
    QString pendingPrepare_;
    class PanelActions* actions_ = nullptr;
    bool shown_ = false;
    bool shadowed_ = false;
    std::uint64_t generation_ = 0;
    std::optional<CharacterKit::Rect> frame_;
    PanelPlacement place_; // the current show's
    double plateRadius_ = 0;
    std::function<void()> onFrameSwapped_;
    std::chrono::milliseconds releaseDelay_ = releaseAfterHidden;
    std::unique_ptr<QTimer> release_;
    int releasedWindows_ = 0;
};

} // namespace CorvelleUI
