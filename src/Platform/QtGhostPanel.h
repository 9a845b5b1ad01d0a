#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QImage>
#include <QRect>
#include <QSize>
#include <QSizeF>

#include "CharacterKit/GhostDesktop.h"
#include "Platform/X11PanelTraits.h"
#include "Support/Subscription.h"

class QPainter;
class QScreen;
class QWindow;

namespace Platform {

class CompositorMonitor;
class X11WindowPixels;

// What the ghost's window shows, drawn by the window whenever it repaints.
class GhostDrawing {
public:
    virtual ~GhostDrawing() = default;
    // Paints the picture into `painter`, whose device is `size` logical pixels at
    // `devicePixelRatio`, cleared to transparent; the window composes it offscreen and shows it
    // only where it differs from the picture before. Without `withShadows` (no compositor: the
    // window shows only its silhouette) shadows and glows are left out. Called from the window's
    // paint event, on a thread of Qt's pool while the main thread waits for it
    // (CharacterUI::paintOnOnePoolThread), or on the main thread: it touches only what it owns.
    virtual void paint(QPainter& painter, const QSizeF& size, double devicePixelRatio, bool withShadows) = 0;
    // The window's request to repaint, to call when the picture changed (a frame was published).
    virtual void setRepaintRequest(std::function<void()> request) = 0;
};

// Makes the drawing of a skin.
using GhostDrawingFactory = std::function<std::unique_ptr<GhostDrawing>(const CharacterKit::ResolvedSkinStyle&)>;

// The ghost's window on X11: a raster window with an alpha channel and the traits of every
// floating panel of ours (FloatingPanels), hosting a drawing. Clicks go through everywhere but on
// the ghost: the window's input region is ShapeHitTest's ellipse, one rectangle per pixel row, or
// the whole window while it claims its whole bounds. With a compositor the window has per-pixel
// alpha; without one its bounding shape follows the drawn silhouette (pixels of at least half
// alpha), set again only when it changed, and the drawing leaves shadows out. Each picture is
// drawn offscreen once the event loop's turn that asked for it is over: one identical to the
// picture on screen is neither painted nor sent, and of one that differs only the rectangle in
// which it differs is put into the window at once (X11WindowPixels; through Qt's backing store
// off X11), and so is the part of the picture on screen that the server exposes. Mouse events
// come with the pointer's screen position; a press with Control held is a right click; click
// counts follow the desktop's double-click interval and distance. Main thread only.
class QtGhostPanel final : public CharacterKit::GhostPanel {
public:
    QtGhostPanel(const CharacterKit::Rect& contentRect, std::unique_ptr<GhostDrawing> drawing,
        GhostDrawingFactory drawings, std::shared_ptr<CompositorMonitor> compositor);
    ~QtGhostPanel() override;
    QtGhostPanel(const QtGhostPanel&) = delete;
    QtGhostPanel& operator=(const QtGhostPanel&) = delete;

    CharacterKit::Rect frame() const override { return frame_; }
    void setFrame(const CharacterKit::Rect& frame, bool display) override;
    int level() const override { return level_; }
    void setLevel(int level) override;
    std::optional<Support::Screen> screen() const override;
    void orderFrontWithoutActivating() override;
    void close() override;
    bool claimsWholeBounds() const override { return claimsWholeBounds_; }
    void setClaimsWholeBounds(bool claims) override;
    void setMouseCallbacks(CharacterKit::GhostMouseCallbacks callbacks) override;
    void setSkin(const CharacterKit::ResolvedSkinStyle& skin) override;
    void popUpContextMenu(const CharacterKit::QuickMenu& menu, const CharacterKit::RightClickEvent& event) override;

    // The native window (for tests and for the ticker's screen); null once closed.
    QWindow* window() const;
    QScreen* windowScreen() const;
    // The input region for a window of `size` logical pixels at `devicePixelRatio`: every pixel
    // row's run of pixels whose centres ShapeHitTest holds, or none (the whole window) when
    // `wholeBounds`.
    static std::optional<std::vector<X11PanelTraits::PixelRect>> inputRegion(
        const QSizeF& size, double devicePixelRatio, bool wholeBounds);

    // The frames composed since the window was made: those that differed from the picture
    // before and were repainted (only their changed rectangle), and those identical to it, which
    // were neither painted nor sent.
    int repaintedFrames() const { return repaintedFrames_; }
    int unchangedFrames() const { return unchangedFrames_; }
    // The bounding shapes set without a compositor since the window was made.
    int boundingShapesSet() const { return boundingShapesSet_; }
    // The smallest rectangle of whole pixels (of `after`'s device pixels) outside which `before`
    // and `after` are the same; the whole of `after` when their sizes differ, empty when they are
    // equal.
    static QRect changedPixels(const QImage& before, const QImage& after);
    // The silhouette of `picture` (32-bit premultiplied ARGB): the runs of pixels of at least half
    // alpha of each row, top to bottom, one rectangle a run. Since the X server shows the pixels
    // inside a bounding shape as they are, every pixel kept is then made opaque in its own colour
    // (an edge pixel drawn at 60% alpha would otherwise show 40% darker).
    static std::vector<X11PanelTraits::PixelRect> takeSilhouette(QImage& picture);

private:
    class Window;
    friend class Window;

    // Draws the picture of the window's content into `next_` and, when it differs from the one
    // shown, makes it the shown picture and asks the window to repaint the changed rectangle.
    void compose();
    // Makes the composed picture `next_` the shown one when it differs, and puts what changed
    // into the window.
    void showComposed();
    // Draws the current picture into `image`, the window's size; without a compositor takes
    // the silhouette (see takeSilhouette) and sets the bounding shape when it changed, sent at
    // once or left for the next picture put straight into the window (`shapeSending`).
    void drawPicture(QImage& image, X11PanelTraits::Sending shapeSending = X11PanelTraits::Sending::now);
    void scheduleCompose();
    // What puts pictures straight into the native window, made for the window there is now; null
    // off X11 or before the native window exists, when frames go through Qt's backing store.
    X11WindowPixels* windowPixels();
    // Puts `area` (device pixels) of the shown picture into the window straight; false when
    // windowPixels cannot, and nothing was put.
    bool putShown(const QRect& area);
    // The window's paint event for `area` (logical pixels): the shown picture copied in.
    void paint(const QRect& area);
    // The shown picture within `area` (logical pixels) put into the window straight, when
    // windowPixels can; false when the window is to paint it itself.
    bool showExposed(const QRect& area);
    // Draws the shown picture again when the window's size or pixel ratio is not its own.
    void ensureShownSize();
    void placeWindow();
    QRect frameOnScreen() const;
    // Where the frame lies in the window, in logical pixels: the whole window but in a scene.
    QRect contentRect() const;
    // The window of a scene whose frames so far cover `frames`.
    static QRect sceneWindow(const QRect& frames);
    void applyInputRegion();
    void compositorChanged(bool composited);
    void windowManaged();

    std::unique_ptr<Window> window_;
    std::unique_ptr<X11WindowPixels> windowPixels_;
    std::unique_ptr<GhostDrawing> drawing_;
    // The picture on screen and the one composed next, the window's size in device pixels.
    QImage shown_;
    QImage next_;
    int repaintedFrames_ = 0;
    int unchangedFrames_ = 0;
    int boundingShapesSet_ = 0;
    GhostDrawingFactory drawings_;
    std::shared_ptr<CompositorMonitor> compositor_;
    Support::Subscription compositorObservation_;
    CharacterKit::GhostMouseCallbacks mouse_;
    CharacterKit::Rect frame_;
    int level_ = statusBarLevel;
    bool claimsWholeBounds_ = false;
    std::optional<std::vector<X11PanelTraits::PixelRect>> inputRegion_;
    bool inputRegionApplied_ = false;
    // The hit rule's region for the content's size, pixel ratio and claim below, kept since the
    // frame moves far more often than it changes size.
    struct HitRegion {
        QSize size;
        double devicePixelRatio = 0;
        bool wholeBounds = false;
        std::optional<std::vector<X11PanelTraits::PixelRect>> region;
    };
    std::optional<HitRegion> hitRegion_;
    // Shapes set before mapping, not yet set again since the window manager took the window.
    bool shapesBeforeManaged_ = false;
    // The bounding shape last set without a compositor; none while the window is unshaped.
    std::optional<std::vector<X11PanelTraits::PixelRect>> boundingRegion_;
    // While a scene resizes the frame without a compositor: the frame's size before the scene.
    // The window then is the scene's, larger than the frame (see placeWindow).
    std::optional<QSize> sceneRestSize_;
};

// Makes the ghost's panels, each drawing what `drawings` makes of its skin.
class QtGhostPanelFactory final : public CharacterKit::GhostPanelFactory {
public:
    explicit QtGhostPanelFactory(GhostDrawingFactory drawings, std::shared_ptr<CompositorMonitor> compositor = nullptr);
    std::shared_ptr<CharacterKit::GhostPanel> makePanel(
        const CharacterKit::Rect& contentRect, const CharacterKit::ResolvedSkinStyle& skin) override;

    // The newest panel still held by its owner, else null.
    std::shared_ptr<QtGhostPanel> newest() const { return newest_.lock(); }
    // The screen of the newest panel still open, else null: what the frame ticker follows.
    QScreen* currentScreen() const;
    const std::shared_ptr<CompositorMonitor>& compositor() const { return compositor_; }

private:
    GhostDrawingFactory drawings_;
    std::shared_ptr<CompositorMonitor> compositor_;
    std::weak_ptr<QtGhostPanel> newest_;
};

} // namespace Platform
