#include "Platform/QtGhostPanel.h"

#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <QStyleHints>
#include <QSurfaceFormat>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>

#include "CharacterKit/ShapeHitTest.h"
#include "CharacterUI/PaintSupport.h"
#include "Platform/CompositorMonitor.h"
#include "Platform/DesktopCoordinates.h"
#include "Platform/FloatingPanels.h"
#include "Platform/QtQuickMenu.h"
#include "Platform/QtScreenList.h"
#include "Platform/X11WindowPixels.h"
#include "Support/Log.h"

namespace Platform {

using CharacterKit::Point;
using CharacterKit::Rect;
using X11PanelTraits::PixelRect;

namespace {

// Pixels of at least half alpha belong to the silhouette: in a 32-bit ARGB pixel, those whose
// top bit is set.
constexpr int silhouetteAlpha = 128;
constexpr quint32 halfAlphaBit = 0x80000000u;
constexpr quint32 opaqueAlpha = 0xff000000u;
static_assert(quint32(silhouetteAlpha) << 24 == halfAlphaBit);

void logMode(bool composited)
{
    if (composited) {
        Support::Log::info("Corvelle ghost window: compositor present, per-pixel alpha");
    } else {
        Support::Log::info("Corvelle ghost window: no compositor, shaped to the drawn silhouette without shadows");
    }
}

} // namespace

class QtGhostPanel::Window final : public QRasterWindow {
public:
    explicit Window(QtGhostPanel& owner)
        : owner_(&owner)
    {
        QSurfaceFormat format = QSurfaceFormat::defaultFormat();
        format.setAlphaBufferSize(8);
        setFormat(format);
        FloatingPanels::prepare(*this);
    }

    // The panel lets go of its window when it closes; the window, deleted later, may still get
    // events until then and ignores them.
    void detach() { owner_ = nullptr; }

    // Composes the next picture on a later turn of the event loop, once for any number of asks
    // in this one: a tick publishes a frame and may move the window after it.
    void scheduleCompose()
    {
        if (composeQueued_) {
            return;
        }
        composeQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                composeQueued_ = false;
                if (owner_ != nullptr) {
                    owner_->compose();
                }
            },
            Qt::QueuedConnection);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (owner_ != nullptr) {
            owner_->paint(event->rect());
        }
    }

    // An exposed window, and every part of it the server exposes later (a bounding shape that
    // grows, without a compositor, exposes its new rows), is given that part of the picture on
    // screen straight where it can be: Qt would paint and flush its whole backing store each time.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::Paint && owner_ != nullptr
            && owner_->showExposed(static_cast<QPaintEvent*>(event)->region().boundingRect())) {
            return true;
        }
        return QRasterWindow::event(event);
    }

    void exposeEvent(QExposeEvent* event) override
    {
        if (owner_ == nullptr || !isExposed() || !owner_->showExposed(QRect(QPoint(), size()))) {
            QRasterWindow::exposeEvent(event);
        }
        if (owner_ != nullptr && isExposed()) {
            owner_->windowManaged();
        }
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QRasterWindow::resizeEvent(event);
        if (owner_ != nullptr) {
            owner_->applyInputRegion();
            scheduleCompose();
        }
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (owner_ == nullptr) {
            return;
        }
        const Point at = DesktopCoordinates::current().toDesktop(event->globalPosition());
        const bool rightClick = event->button() == Qt::RightButton
            || (event->button() == Qt::LeftButton && event->modifiers().testFlag(Qt::ControlModifier));
        if (rightClick) {
            leftHeld_ = false;
            if (owner_->mouse_.onRightMouseDown) {
                owner_->mouse_.onRightMouseDown({ at });
            }
            return;
        }
        if (event->button() != Qt::LeftButton) {
            return;
        }
        countClick(event->globalPosition(), event->timestamp());
        leftHeld_ = true;
        if (owner_->mouse_.onMouseDown) {
            owner_->mouse_.onMouseDown(at);
        }
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (owner_ != nullptr && leftHeld_ && event->buttons().testFlag(Qt::LeftButton)
            && owner_->mouse_.onMouseDragged) {
            owner_->mouse_.onMouseDragged(DesktopCoordinates::current().toDesktop(event->globalPosition()));
        }
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (owner_ == nullptr || event->button() != Qt::LeftButton || !leftHeld_) {
            return;
        }
        leftHeld_ = false;
        if (owner_->mouse_.onMouseUp) {
            owner_->mouse_.onMouseUp(DesktopCoordinates::current().toDesktop(event->globalPosition()), clickCount_);
        }
    }

    // Click counts are ours (countClick); Qt's double-click event adds nothing.
    void mouseDoubleClickEvent(QMouseEvent*) override { }

private:
    // Presses are counted by their own time (the X server's, in milliseconds, which wraps after
    // 49 days), not by when the UI thread got to them: a triple click stays one while the program
    // is busy between its presses.
    void countClick(const QPointF& position, quint64 pressed)
    {
        const auto* hints = QGuiApplication::styleHints();
        const auto interval = static_cast<std::uint32_t>(hints->mouseDoubleClickInterval());
        const double distance = hints->mouseDoubleClickDistance();
        const auto since = static_cast<std::uint32_t>(pressed - lastPress_);
        const bool continues = clickCount_ > 0 && since <= interval
            && std::abs(position.x() - lastPosition_.x()) <= distance
            && std::abs(position.y() - lastPosition_.y()) <= distance;
        clickCount_ = continues ? clickCount_ + 1 : 1;
        lastPress_ = pressed;
        lastPosition_ = position;
    }

    QtGhostPanel* owner_;
    bool composeQueued_ = false;
    bool leftHeld_ = false;
    int clickCount_ = 0;
    quint64 lastPress_ = 0;
    QPointF lastPosition_;
};

QtGhostPanel::QtGhostPanel(const Rect& contentRect, std::unique_ptr<GhostDrawing> drawing, GhostDrawingFactory drawings,
    std::shared_ptr<CompositorMonitor> compositor)
    : window_(std::make_unique<Window>(*this))
    , drawings_(std::move(drawings))
    , compositor_(std::move(compositor))
    , frame_(contentRect)
{
    window_->setGeometry(DesktopCoordinates::current().toScreen(contentRect).toRect());
    if (drawing) {
        drawing_ = std::move(drawing);
        drawing_->setRepaintRequest([this] { scheduleCompose(); });
    }
    compositorObservation_ = compositor_->observeChanges([this](bool composited) { compositorChanged(composited); });
}

QtGhostPanel::~QtGhostPanel()
{
    close();
}

QWindow* QtGhostPanel::window() const
{
    return window_.get();
}

QScreen* QtGhostPanel::windowScreen() const
{
    return window_ ? window_->screen() : nullptr;
}

void QtGhostPanel::setFrame(const Rect& frame, bool display)
{
    frame_ = frame;
    if (!window_) {
        return;
    }
    const bool sceneBefore = sceneRestSize_.has_value();
    placeWindow();
    applyInputRegion();
    // Inside a scene window the picture moves with the frame: it is drawn again.
    if (display || sceneBefore || sceneRestSize_) {
        scheduleCompose();
    }
}

QRect QtGhostPanel::frameOnScreen() const
{
    return DesktopCoordinates::current().toScreen(frame_).toRect();
}

void QtGhostPanel::placeWindow()
{
    const QRect target = frameOnScreen();
    QRect next = target;
    // Without a compositor a window resized through the window manager shows its new pixels black
    // until it is drawn again. A scene that resizes the frame on every frame (the recording bar's)
    // therefore gets one window for the whole scene, with room around the frame, and the frame
    // moves inside it: the drawing and the input region follow it. The window is the frame again
    // once the frame has its size from before the scene.
    const QRect current = window_->geometry();
    if (!compositor_->composited() && window_->isVisible()) {
        if (sceneRestSize_ && target.size() == *sceneRestSize_) {
            sceneRestSize_.reset();
        } else if (sceneRestSize_) {
            next = current.contains(target) ? current : sceneWindow(current.united(target));
        } else if (target.size() != current.size()) {
            sceneRestSize_ = current.size();
            next = sceneWindow(current.united(target));
        }
    } else {
        sceneRestSize_.reset();
    }
    if (next != current) {
        window_->setGeometry(next);
    }
}

QRect QtGhostPanel::sceneWindow(const QRect& frames)
{
    return frames.adjusted(-frames.width(), -frames.height() / 2, frames.width(), frames.height() / 2);
}

QRect QtGhostPanel::contentRect() const
{
    if (!sceneRestSize_) {
        return QRect(QPoint(), window_->size());
    }
    const QRect target = frameOnScreen();
    return QRect(target.topLeft() - window_->geometry().topLeft(), target.size());
}

void QtGhostPanel::setLevel(int level)
{
    level_ = level;
    if (window_) {
        FloatingPanels::setLevel(*window_, level);
    }
}

std::optional<Support::Screen> QtGhostPanel::screen() const
{
    return QtScreenList::screenFor(frame_);
}

void QtGhostPanel::orderFrontWithoutActivating()
{
    if (!window_) {
        return;
    }
    if (!window_->isVisible()) {
        // Shapes and position go on before the window is mapped, so that its first frame on
        // screen is already the ghost's.
        window_->create();
        window_->setGeometry(DesktopCoordinates::current().toScreen(frame_).toRect());
        logMode(compositor_->composited());
        inputRegionApplied_ = false;
        applyInputRegion();
        shapesBeforeManaged_ = true;
        // Drawn before the window is mapped: without a compositor that sets the first bounding
        // shape, and the first paint shows the picture.
        drawPicture(shown_);
    }
    FloatingPanels::show(*window_, level_);
}

void QtGhostPanel::close()
{
    compositorObservation_.cancel();
    if (!window_) {
        return;
    }
    windowPixels_.reset();
    FloatingPanels::hide(*window_);
    // Deleted later: close may come from inside one of the window's own mouse events.
    window_->detach();
    window_.release()->deleteLater();
}

void QtGhostPanel::setClaimsWholeBounds(bool claims)
{
    if (claims == claimsWholeBounds_) {
        return;
    }
    claimsWholeBounds_ = claims;
    applyInputRegion();
}

void QtGhostPanel::setMouseCallbacks(CharacterKit::GhostMouseCallbacks callbacks)
{
    mouse_ = std::move(callbacks);
}

void QtGhostPanel::setSkin(const CharacterKit::ResolvedSkinStyle& skin)
{
    if (!drawings_) {
        return;
    }
    drawing_ = drawings_(skin);
    if (drawing_) {
        drawing_->setRepaintRequest([this] { scheduleCompose(); });
    }
    scheduleCompose();
}

void QtGhostPanel::popUpContextMenu(const CharacterKit::QuickMenu& menu, const CharacterKit::RightClickEvent& event)
{
    const auto* quickMenu = dynamic_cast<const QtQuickMenu*>(&menu);
    if (quickMenu == nullptr) {
        return;
    }
    quickMenu->menu().popup(DesktopCoordinates::current().toScreen(event.location).toPoint());
}

std::optional<std::vector<PixelRect>> QtGhostPanel::inputRegion(
    const QSizeF& size, double devicePixelRatio, bool wholeBounds)
{
    if (wholeBounds) {
        return std::nullopt;
    }
    const int width = static_cast<int>(std::lround(size.width() * devicePixelRatio));
    const int height = static_cast<int>(std::lround(size.height() * devicePixelRatio));
    const Rect bounds(0, 0, size.width(), size.height());
    std::vector<PixelRect> rows;
    for (int y = 0; y < height; ++y) {
        // The view's y runs upwards from its bottom edge.
        const double viewY = size.height() - (y + 0.5) / devicePixelRatio;
        int start = -1;
        for (int x = 0; x <= width; ++x) {
            const bool inside
                = x < width && CharacterKit::ShapeHitTest::contains({ (x + 0.5) / devicePixelRatio, viewY }, bounds);
            if (inside && start < 0) {
                start = x;
            } else if (!inside && start >= 0) {
                rows.push_back({ start, y, x - start, 1 });
                start = -1;
            }
        }
    }
    return rows;
}

void QtGhostPanel::applyInputRegion()
{
    if (!window_ || !window_->handle()) {
        return;
    }
    const QRect content = contentRect();
    const double ratio = window_->devicePixelRatio();
    if (!hitRegion_ || hitRegion_->size != content.size() || hitRegion_->devicePixelRatio != ratio
        || hitRegion_->wholeBounds != claimsWholeBounds_) {
        hitRegion_ = HitRegion { content.size(), ratio, claimsWholeBounds_,
            inputRegion(QSizeF(content.size()), ratio, claimsWholeBounds_) };
    }
    auto region = hitRegion_->region;
    if (sceneRestSize_) {
        // The frame inside the scene window.
        const int dx = static_cast<int>(std::lround(content.x() * ratio));
        const int dy = static_cast<int>(std::lround(content.y() * ratio));
        if (!region) {
            region = std::vector<PixelRect> { { dx, dy, static_cast<int>(std::lround(content.width() * ratio)),
                static_cast<int>(std::lround(content.height() * ratio)) } };
        } else {
            for (auto& row : *region) {
                row.x += dx;
                row.y += dy;
            }
        }
    }
    if (inputRegionApplied_ && region == inputRegion_) {
        return;
    }
    inputRegion_ = region;
    inputRegionApplied_ = true;
    FloatingPanels::setInputRegion(*window_, region);
}

void QtGhostPanel::windowManaged()
{
    if (!shapesBeforeManaged_ || !window_) {
        return;
    }
    shapesBeforeManaged_ = false;
    // A window manager that reparents copies the client's shapes onto its frame when they change
    // (openbox reads the input shape only then): set again once the window is on screen.
    inputRegionApplied_ = false;
    applyInputRegion();
    if (boundingRegion_) {
        FloatingPanels::setBoundingRegion(*window_, boundingRegion_);
    }
}

void QtGhostPanel::compositorChanged(bool composited)
{
    logMode(composited);
    if (!window_) {
        return;
    }
    placeWindow();
    applyInputRegion();
    if (composited && boundingRegion_) {
        boundingRegion_.reset();
        FloatingPanels::setBoundingRegion(*window_, std::nullopt);
    }
    scheduleCompose();
}

void QtGhostPanel::scheduleCompose()
{
    if (window_) {
        window_->scheduleCompose();
    }
}

void QtGhostPanel::drawPicture(QImage& image, X11PanelTraits::Sending shapeSending)
{
    const QRect content = contentRect();
    const double ratio = window_->devicePixelRatio();
    const QSize pixels = (QSizeF(window_->size()) * ratio).toSize();
    if (image.size() != pixels || image.format() != QImage::Format_ARGB32_Premultiplied) {
        image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    }
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    const bool composited = compositor_->composited();
    if (drawing_ && !pixels.isEmpty()) {
        CharacterUI::paintOnOnePoolThread(image, [&](QPainter& painter) {
            painter.translate(content.topLeft());
            drawing_->paint(painter, QSizeF(content.size()), ratio, composited);
        });
    }
    if (composited) {
        return;
    }
    auto silhouette = takeSilhouette(image);
    if (!boundingRegion_ || *boundingRegion_ != silhouette) {
        boundingRegion_ = std::move(silhouette);
        ++boundingShapesSet_;
        X11WindowPixels* pixels = shapeSending == X11PanelTraits::Sending::withTheNextFlush ? windowPixels() : nullptr;
        if (pixels != nullptr) {
            pixels->setBoundingRegion(*boundingRegion_);
        } else {
            FloatingPanels::setBoundingRegion(*window_, boundingRegion_);
        }
    }
}

void QtGhostPanel::compose()
{
    if (!window_ || !window_->handle()) {
        return;
    }
    // A new bounding shape goes to the server in the same write as the picture's pixels, or on
    // its own once no picture followed it.
    drawPicture(next_, X11PanelTraits::Sending::withTheNextFlush);
    showComposed();
    if (windowPixels_) {
        windowPixels_->flush();
    }
}

void QtGhostPanel::showComposed()
{
    const QRect changed = changedPixels(shown_, next_);
    if (changed.isEmpty()) {
        // Nothing to paint and nothing for the X server to take in: the frame on screen is this one.
        ++unchangedFrames_;
        return;
    }
    std::swap(shown_, next_);
    ++repaintedFrames_;
    if (!window_->isExposed()) {
        return;
    }
    // Straight into the window: Qt's backing store would clear its copy, copy the picture into it
    // and wait for the server to read it before the next frame, on every frame.
    if (putShown(changed)) {
        return;
    }
    const double ratio = shown_.devicePixelRatio();
    window_->update(QRectF(QPointF(changed.topLeft()) / ratio, QSizeF(changed.size()) / ratio).toAlignedRect());
}

X11WindowPixels* QtGhostPanel::windowPixels()
{
    _XDisplay* display = FloatingPanels::display();
    if (display == nullptr || !window_ || !window_->handle()) {
        return nullptr;
    }
    const auto id = static_cast<X11PanelTraits::Window>(window_->winId());
    if (!windowPixels_ || windowPixels_->window() != id) {
        windowPixels_ = std::make_unique<X11WindowPixels>(display, id);
    }
    return windowPixels_->usable() ? windowPixels_.get() : nullptr;
}

void QtGhostPanel::ensureShownSize()
{
    const double ratio = window_->devicePixelRatio();
    if (shown_.size() != (QSizeF(window_->size()) * ratio).toSize() || shown_.devicePixelRatio() != ratio) {
        // Shown or resized before a picture of this size was composed.
        drawPicture(shown_);
    }
}

bool QtGhostPanel::putShown(const QRect& area)
{
    X11WindowPixels* pixels = windowPixels();
    if (pixels == nullptr) {
        return false;
    }
    pixels->put(reinterpret_cast<const std::uint32_t*>(shown_.constBits()), shown_.width(), shown_.height(),
        static_cast<int>(shown_.bytesPerLine()), { area.x(), area.y(), area.width(), area.height() });
    return true;
}

bool QtGhostPanel::showExposed(const QRect& area)
{
    if (windowPixels() == nullptr) {
        return false;
    }
    ensureShownSize();
    const double ratio = shown_.devicePixelRatio();
    const QRect pixels = QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio).toAlignedRect();
    return putShown(pixels & shown_.rect());
}

void QtGhostPanel::paint(const QRect& area)
{
    if (!window_) {
        return;
    }
    ensureShownSize();
    const double ratio = window_->devicePixelRatio();
    QPainter painter(window_.get());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRectF(area), shown_, QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio));
}

std::vector<PixelRect> QtGhostPanel::takeSilhouette(QImage& picture)
{
    std::vector<PixelRect> rows;
    const int width = picture.width();
    const int height = picture.height();
    // The last edge pixel made opaque, as drawn and as kept; a clear pixel is never one.
    QRgb lastDrawn = 0;
    QRgb lastKept = 0;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        int start = -1;
        int x = 0;
        while (x < width) {
            // Most of a picture is transparent around the ghost and opaque inside it: four pixels
            // at a time that all stay on the side of the run's edge they are on, and need no
            // change, are passed over without looking at each.
            if (start < 0) {
                while (x + 4 <= width && ((line[x] | line[x + 1] | line[x + 2] | line[x + 3]) & halfAlphaBit) == 0) {
                    x += 4;
                }
            } else {
                while (x + 4 <= width && (line[x] & line[x + 1] & line[x + 2] & line[x + 3]) >= opaqueAlpha) {
                    x += 4;
                }
            }
            if (x == width) {
                break;
            }
            const int alpha = qAlpha(line[x]);
            if (alpha >= silhouetteAlpha) {
                if (alpha < 255) {
                    // A part drawn faded has one colour over many pixels: its opaque colour is worked out once.
                    if (line[x] != lastDrawn) {
                        lastDrawn = line[x];
                        lastKept = qRgba(qRed(lastDrawn) * 255 / alpha, qGreen(lastDrawn) * 255 / alpha,
                            qBlue(lastDrawn) * 255 / alpha, 255);
                    }
                    line[x] = lastKept;
                }
                if (start < 0) {
                    start = x;
                }
            } else if (start >= 0) {
                rows.push_back({ start, y, x - start, 1 });
                start = -1;
            }
            ++x;
        }
        if (start >= 0) {
            rows.push_back({ start, y, width - start, 1 });
        }
    }
    return rows;
}

QRect QtGhostPanel::changedPixels(const QImage& before, const QImage& after)
{
    if (before.size() != after.size() || before.format() != after.format() || before.depth() != 32) {
        return after.rect();
    }
    const int width = after.width();
    int top = -1;
    int bottom = -1;
    int left = width;
    int right = -1;
    for (int y = 0; y < after.height(); ++y) {
        const auto* was = reinterpret_cast<const quint32*>(before.constScanLine(y));
        const auto* now = reinterpret_cast<const quint32*>(after.constScanLine(y));
        if (std::memcmp(was, now, static_cast<std::size_t>(width) * 4) == 0) {
            continue;
        }
        int first = 0;
        while (was[first] == now[first]) {
            ++first;
        }
        int last = width - 1;
        while (was[last] == now[last]) {
            --last;
        }
        top = top < 0 ? y : top;
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (top < 0) {
        return {};
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QtGhostPanelFactory::QtGhostPanelFactory(GhostDrawingFactory drawings, std::shared_ptr<CompositorMonitor> compositor)
    : drawings_(std::move(drawings))
    , compositor_(compositor ? std::move(compositor) : std::make_shared<CompositorMonitor>())
{
}

std::shared_ptr<CharacterKit::GhostPanel> QtGhostPanelFactory::makePanel(
    const Rect& contentRect, const CharacterKit::ResolvedSkinStyle& skin)
{
    auto panel
        = std::make_shared<QtGhostPanel>(contentRect, drawings_ ? drawings_(skin) : nullptr, drawings_, compositor_);
    newest_ = panel;
    return panel;
}

QScreen* QtGhostPanelFactory::currentScreen() const
{
    const auto panel = newest_.lock();
    return panel ? panel->windowScreen() : nullptr;
}

} // namespace Platform
