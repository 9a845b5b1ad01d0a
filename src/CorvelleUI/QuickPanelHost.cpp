#include "CorvelleUI/QuickPanelHost.h"

#include <cmath>
#include <utility>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>

#include "CorvelleUI/GhostTheme.h"
#include "CorvelleUI/PanelViews.h"
#include "CorvelleUI/PlateShape.h"
#include "Support/Log.h"

namespace CorvelleUI {

// The window tells its host when it is on screen: a window manager that reparents copies the
// client's shapes onto its frame only when they change, so they are set again then.
class PanelWindow final : public QQuickWindow {
public:
    std::function<void()> onExposed;

protected:
    void exposeEvent(QExposeEvent* event) override
    {
        QQuickWindow::exposeEvent(event);
        if (isExposed() && onExposed) {
            onExposed();
        }
    }
};

namespace {

QRectF primaryScreenConversion(const CharacterKit::Rect& rect)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect main = screen != nullptr ? screen->geometry() : QRect();
    const double baseline = static_cast<double>(main.y()) + main.height();
    return { rect.minX(), baseline - rect.maxY(), rect.width(), rect.height() };
}

std::vector<QRect> offset(std::vector<QRect> rects, int by)
{
    for (auto& rect : rects) {
        rect.translate(by, by);
    }
    return rects;
}

} // namespace

QuickPanelHost::QuickPanelHost(
    std::shared_ptr<PanelViews> views, PanelWindowSystem system, int level, Compilation compilation)
    : views_(std::move(views))
    , system_(std::move(system))
    , level_(level)
    , compilation_(compilation)
{
}

QQmlComponent* QuickPanelHost::viewComponent(const QString& view)
{
    return compilation_ == Compilation::offThread ? views_->compiling(view) : views_->component(view);
}

void QuickPanelHost::stopWaiting()
{
    QObject::disconnect(std::exchange(waitingForView_, {}));
}

QuickPanelHost::~QuickPanelHost()
{
    close();
    release_.reset();
    if (item_ != nullptr) {
        delete item_;
        item_ = nullptr;
    }
    delete prepared_;
    prepared_ = nullptr;
}

QQuickWindow* QuickPanelHost::window() const
{
    return window_.get();
}

QWindow* QuickPanelHost::panelWindow() const
{
    return window_.get();
}

void QuickPanelHost::setOnFrameSwapped(std::function<void()> callback)
{
    onFrameSwapped_ = std::move(callback);
}

void QuickPanelHost::releaseWindow()
{
    if (shown_ || !window_) {
        return;
    }
    dropPrepared();
    pendingPrepare_.clear();
    window_.reset();
    ++releasedWindows_;
    Support::Log::info("Corvelle panels: a window hidden for {} s was let go", releaseDelay_.count() / 1000);
}

void QuickPanelHost::ensureWindow()
{
    if (release_) {
        release_->stop();
    }
    if (window_) {
        return;
    }
    window_ = std::make_unique<PanelWindow>();
    window_->setTitle(QStringLiteral("Corvelle"));
    window_->setColor(Qt::transparent);
    QSurfaceFormat format = window_->format();
    format.setAlphaBufferSize(8);
    window_->setFormat(format);
    window_->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    window_->setProperty("_q_showWithoutActivating", true);
    if (system_.prepare) {
        system_.prepare(*window_);
    }
    window_->onExposed = [this] { applyShapes(); };
    QObject::connect(window_.get(), &QQuickWindow::frameSwapped, window_.get(), [this] {
        if (onFrameSwapped_) {
            onFrameSwapped_();
        }
    });
}

void QuickPanelHost::releaseItem()
{
    if (actions_ != nullptr) {
        actions_->end();
        actions_ = nullptr;
    }
    if (item_ != nullptr) {
        // Later: the view may be inside its own click handler right now.
        item_->setVisible(false);
        item_->setParentItem(nullptr);
        item_->deleteLater();
        item_ = nullptr;
    }
}

void QuickPanelHost::prepare(const QString& view)
{
    if (!window_ || (prepared_ != nullptr && preparedView_ == view)) {
        return;
    }
    const bool scheduled = !pendingPrepare_.isEmpty();
    pendingPrepare_ = view;
    if (scheduled) {
        return;
    }
    QTimer::singleShot(0, window_.get(), [this] {
        const QString pending = std::exchange(pendingPrepare_, QString());
        if (!pending.isEmpty()) {
            makePrepared(pending);
        }
    });
}

void QuickPanelHost::makePrepared(const QString& view)
{
    if (prepared_ != nullptr) {
        if (preparedView_ == view) {
            return;
        }
        dropPrepared();
    }
    QQmlComponent* component = viewComponent(view);
    if (component == nullptr) {
        return;
    }
    if (component->isLoading()) {
        // Made once compiled, unless a show has opened meanwhile.
        QObject::connect(
            component, &QQmlComponent::statusChanged, window_.get(),
            [this, view] {
                if (!shown_) {
                    prepare(view);
                }
            },
            Qt::SingleShotConnection);
        return;
    }
    QObject* object = component->createWithInitialProperties({
        { QStringLiteral("actions"), QVariant::fromValue(static_cast<QObject*>(nullptr)) },
        { QStringLiteral("model"), QVariant::fromValue(static_cast<QObject*>(nullptr)) },
    });
    auto* item = qobject_cast<QQuickItem*>(object);
    if (item == nullptr) {
        Support::Log::error("Corvelle panels: view={} made no item ahead: {}", view.toStdString(),
            component->errorString().toStdString());
        delete object;
        return;
    }
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    prepared_ = item;
    preparedView_ = view;
}

void QuickPanelHost::dropPrepared()
{
    if (prepared_ != nullptr) {
        prepared_->deleteLater();
        prepared_ = nullptr;
        preparedView_.clear();
    }
}

QQuickItem* QuickPanelHost::takePrepared(const QString& view)
{
    if (prepared_ == nullptr || preparedView_ != view) {
        return nullptr;
    }
    preparedView_.clear();
    return std::exchange(prepared_, nullptr);
}

void QuickPanelHost::show(PanelContent content, const PanelPlacement& place)
{
    ensureWindow();
    releaseItem();
    // A prepare asked for before this show would only hold memory while the panel is open.
    pendingPrepare_.clear();
    stopWaiting();
    const auto generation = ++generation_;

    QQmlComponent* component = viewComponent(content.view);
    if (component == nullptr) {
        close();
        return;
    }
    if (component->isLoading()) {
        // The show is open from now on and comes on screen once its view is compiled; the
        // window shows nothing of an earlier show meanwhile.
        if (window_->isVisible()) {
            hideWindow();
        }
        shown_ = true;
        frame_.reset();
        waitingForView_ = QObject::connect(component, &QQmlComponent::statusChanged, window_.get(),
            [this, component, content, place, generation](QQmlComponent::Status status) {
                if (status == QQmlComponent::Loading) {
                    return;
                }
                stopWaiting();
                if (shown_ && generation == generation_) {
                    showMade(*component, content, place, generation);
                }
            });
        return;
    }
    showMade(*component, std::move(content), place, generation);
}

void QuickPanelHost::showMade(
    QQmlComponent& component, PanelContent content, const PanelPlacement& place, std::uint64_t generation)
{
    shadowed_ = system_.composited && system_.composited();

    auto actionMap = std::make_shared<std::map<QString, std::function<void()>>>(std::move(content.actions));
    auto* actions = new PanelActions(
        [actionMap, view = content.view](const QString& name) {
            const auto found = actionMap->find(name);
            if (found == actionMap->end()) {
                Support::Log::info("Corvelle panels: view={} has no action={}", view.toStdString(), name.toStdString());
                return;
            }
            const auto action = found->second;
            action();
        },
        [this, generation] { takeFocus(generation); });

    QVariantMap properties = content.properties;
    properties.insert(QStringLiteral("actions"), QVariant::fromValue(static_cast<QObject*>(actions)));
    if (content.model) {
        // Owned by the show, never by the QML engine's collector.
        QQmlEngine::setObjectOwnership(content.model.get(), QQmlEngine::CppOwnership);
        properties.insert(QStringLiteral("model"), QVariant::fromValue(content.model.get()));
    }
    QQuickItem* item = takePrepared(content.view);
    if (item != nullptr) {
        for (auto property = properties.cbegin(); property != properties.cend(); ++property) {
            QQmlProperty(item, property.key(), &views_->engine()).write(property.value());
        }
    }
    QObject* object = item != nullptr ? item : component.createWithInitialProperties(properties);
    item = qobject_cast<QQuickItem*>(object);
    if (item == nullptr) {
        Support::Log::error("Corvelle panels: view={} made no item: {}", content.view.toStdString(),
            component.errorString().toStdString());
        delete object;
        delete actions;
        close();
        return;
    }
    actions->setParent(item);
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    // The model lives as long as the view that shows it.
    if (content.model) {
        QObject::connect(item, &QObject::destroyed, [model = content.model] {});
    }
    item_ = item;
    actions_ = actions;
    item->setProperty("shadowed", shadowed_);

    const double width = std::ceil(item->implicitWidth() > 0 ? item->implicitWidth() : item->width());
    const double height = std::ceil(item->implicitHeight() > 0 ? item->implicitHeight() : item->height());
    item->setSize({ width, height });
    const QVariant radius = item->property("plateRadius");
    plateRadius_ = radius.isValid() ? radius.toDouble() : GhostTheme::cornerRadius();

    const CharacterKit::Size size { width, height };
    const auto origin = place(size);
    frame_ = CharacterKit::Rect(origin, size);
    place_ = place;
    const QRectF onScreen = system_.toScreen ? system_.toScreen(*frame_) : primaryScreenConversion(*frame_);
    const int margin = shadowed_ ? GhostTheme::shadowMargin : 0;
    const QRect plate(static_cast<int>(std::lround(onScreen.x())), static_cast<int>(std::lround(onScreen.y())),
        static_cast<int>(width), static_cast<int>(height));
    item->setParentItem(window_->contentItem());
    item->setPosition({ static_cast<qreal>(margin), static_cast<qreal>(margin) });
    window_->setGeometry(plate.adjusted(-margin, -margin, margin, margin));
    window_->setFlag(Qt::WindowDoesNotAcceptFocus, true);

    if (system_.show) {
        if (!window_->isVisible()) {
            // The shapes before the first mapping, so that no black corner is ever on screen.
            window_->create();
            applyShapes();
        }
        system_.show(*window_, level_);
    } else {
        window_->show();
    }
    shown_ = true;
    applyShapes();
}

void QuickPanelHost::applyShapes()
{
    if (!window_ || !item_ || !window_->handle()) {
        return;
    }
    const double ratio = window_->devicePixelRatio();
    const QSize device(
        static_cast<int>(std::lround(item_->width() * ratio)), static_cast<int>(std::lround(item_->height() * ratio)));
    const int margin = static_cast<int>(std::lround((shadowed_ ? GhostTheme::shadowMargin : 0) * ratio));
    if (system_.setBoundingRegion) {
        if (shadowed_) {
            system_.setBoundingRegion(*window_, std::nullopt);
        } else {
            system_.setBoundingRegion(*window_, PlateShape::rows(device, plateRadius_ * ratio));
        }
    }
    if (system_.setInputRegion) {
        // Clicks on the shadow go through to what lies below.
        system_.setInputRegion(*window_, offset(PlateShape::rows(device, plateRadius_ * ratio), margin));
    }
}

void QuickPanelHost::takeFocus(std::uint64_t generation)
{
    if (!shown_ || generation != generation_ || !window_) {
        return;
    }
    if (window_->flags().testFlag(Qt::WindowDoesNotAcceptFocus)) {
        window_->setFlag(Qt::WindowDoesNotAcceptFocus, false);
    }
    window_->requestActivate();
}

void QuickPanelHost::close()
{
    if (!shown_) {
        return;
    }
    shown_ = false;
    stopWaiting();
    frame_.reset();
    QQuickItem* released = item_;
    releaseItem();
    if (released != nullptr) {
        // What the closed view left in the QML engine's heap is collected once it is gone:
        // otherwise every show and close adds its garbage until the collector's own threshold,
        // and a panel shown again and again keeps growing. Not at a show that replaces a view:
        // the new one's first frame comes first.
        QQmlEngine* engine = &views_->engine();
        QObject::connect(
            released, &QObject::destroyed, engine, [engine] { engine->collectGarbage(); }, Qt::QueuedConnection);
    }
    if (window_) {
        hideWindow();
        window_->setFlag(Qt::WindowDoesNotAcceptFocus, true);
        // Shown again soon, the window is reused; hidden for longer, its memory comes back.
        if (!release_) {
            release_ = std::make_unique<QTimer>();
            release_->setSingleShot(true);
            QObject::connect(release_.get(), &QTimer::timeout, [this] { releaseWindow(); });
        }
        release_->start(releaseDelay_);
    }
}

void QuickPanelHost::hideWindow()
{
    if (system_.hide) {
        system_.hide(*window_);
    } else {
        window_->hide();
    }
}

void QuickPanelHost::placeAgain()
{
    if (!shown_ || !frame_ || !place_ || !window_) {
        return;
    }
    const CharacterKit::Size size { frame_->width(), frame_->height() };
    const auto origin = place_(size);
    if (origin.x == frame_->minX() && origin.y == frame_->minY()) {
        return;
    }
    frame_ = CharacterKit::Rect(origin, size);
    const QRectF onScreen = system_.toScreen ? system_.toScreen(*frame_) : primaryScreenConversion(*frame_);
    const int margin = shadowed_ ? GhostTheme::shadowMargin : 0;
    window_->setPosition(
        QPoint(static_cast<int>(std::lround(onScreen.x())) - margin, static_cast<int>(std::lround(onScreen.y())) - margin));
}

std::optional<CharacterKit::Rect> QuickPanelHost::frame() const
{
    return frame_;
}

} // namespace CorvelleUI
