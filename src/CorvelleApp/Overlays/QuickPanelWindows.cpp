#include "CorvelleApp/Overlays/QuickPanelWindows.h"

#include <utility>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include "CorvelleUI/Assistant/ZibboOverlayPanel.h"
#include "CorvelleUI/Calls/LiveCallPanelInputs.h"
#include "CorvelleUI/KeyPanel.h"
#include "CorvelleUI/PanelViews.h"
#include "Platform/DesktopCoordinates.h"
#include "Support/Log.h"

namespace CorvelleApp {
namespace {

using CharacterKit::Rect;

Rect desktopFrame(const QWindow& window)
{
    return Platform::DesktopCoordinates::current().toDesktop(QRectF(window.geometry()));
}

void place(QWindow& window, const Rect& frame)
{
    window.setGeometry(Platform::DesktopCoordinates::current().toScreen(frame).toRect());
}

// Makes `url`'s item with `properties` into the window's content, sized with it; null with the
// errors logged when it does not load.
QQuickItem* makeContent(QQmlEngine& engine, QQuickWindow& window, const QString& url, const QVariantMap& properties)
{
    QQmlComponent component(&engine, QUrl(url), QQmlComponent::PreferSynchronous);
    QObject* made = component.createWithInitialProperties(properties);
    auto* item = qobject_cast<QQuickItem*>(made);
    if (item == nullptr) {
        Support::Log::error("Corvelle panels: view did not load: {}", component.errorString().toStdString());
        delete made;
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    item->setParentItem(window.contentItem());
    item->setSize(window.size());
    QObject::connect(&window, &QWindow::widthChanged, item, [item](int width) { item->setWidth(width); });
    QObject::connect(&window, &QWindow::heightChanged, item, [item](int height) { item->setHeight(height); });
    return item;
}

// A window may go while one of its own events runs (Escape closes the overlay from its key
// handling): it is hidden now and deleted by the event loop, with its content.
void releaseLater(std::unique_ptr<QQuickWindow> window, QObject* content, QObject* model)
{
    window->hide();
    for (QObject* object : { content, model }) {
        if (object != nullptr) {
            object->deleteLater();
        }
    }
    window.release()->deleteLater();
}

const QString hostView = QStringLiteral("qrc:/CorvelleUI/Calls/LiveCallPanelHost.qml");

class LivePanel final : public LiveCallPanelWindow {
public:
    LivePanel(std::shared_ptr<const QuickPanelWindows> owner, const Rect& frame, const CharacterKit::Size& minimum)
        : owner_(owner)
        , window_(std::make_unique<CorvelleUI::KeyPanel>(owner->system))
    {
        window_->setMinimumSize(QSize(int(minimum.width), int(minimum.height)));
        place(*window_, frame);
        auto changed = [this] {
            if (events_.frameChanged) {
                events_.frameChanged();
            }
        };
        QObject::connect(window_.get(), &QWindow::xChanged, window_.get(), changed);
        QObject::connect(window_.get(), &QWindow::yChanged, window_.get(), changed);
        QObject::connect(window_.get(), &QWindow::widthChanged, window_.get(), changed);
        QObject::connect(window_.get(), &QWindow::heightChanged, window_.get(), changed);
    }
    ~LivePanel() override { releaseLater(std::move(window_), content_, inputs_); }

    Rect frame() const override { return desktopFrame(*window_); }
    void setFrame(const Rect& frame) override { place(*window_, frame); }
    void orderFront() override { window_->showPanel(); }
    void orderOut() override { window_->hidePanel(); }
    bool isShown() const override { return window_->isVisible(); }
    void close() override { window_->hidePanel(); }
    void setEvents(Events events) override { events_ = std::move(events); }

    void setContent(LiveCallPanelContent content) override
    {
        delete content_;
        content_ = nullptr;
        delete inputs_;
        auto actions = content.actions;
        inputs_ = new CorvelleUI::LiveCallPanelInputs(content.transcript, content.insights, content.askViewModel,
            content.selection, content.notes,
            { [this, actions](const QString& name, const QString& first, const QString& second) {
                 if (name == QStringLiteral("resizeEnded")) {
                     if (events_.resizeEnded) {
                         events_.resizeEnded();
                     }
                 } else if (auto it = actions.find(name); it != actions.end()) {
                     it->second(first, second);
                 }
             },
                content.lenses, content.shareVisible, content.enhance, content.timers });
        QQmlEngine::setObjectOwnership(inputs_, QQmlEngine::CppOwnership);
        content_ = makeContent(owner_->views->engine(), *window_, hostView,
            { { QStringLiteral("inputs"), QVariant::fromValue<QObject*>(inputs_) } });
        // The view is asked for once the host is made: the host loads synchronously, and would
        // otherwise wait behind the view's compilation on the loader thread.
        if (QQmlComponent* view = content_ != nullptr && owner_->liveCallView ? owner_->liveCallView() : nullptr) {
            content_->setProperty("view", QVariant::fromValue(view));
        }
    }

    CorvelleUI::KeyPanel& window() { return *window_; }

private:
    std::shared_ptr<const QuickPanelWindows> owner_;
    std::unique_ptr<CorvelleUI::KeyPanel> window_;
    Events events_;
    CorvelleUI::LiveCallPanelInputs* inputs_ = nullptr;
    QQuickItem* content_ = nullptr;
};

class Chip final : public LiveCallChipWindow {
public:
    Chip(std::shared_ptr<const QuickPanelWindows> owner, const Rect& frame)
        : owner_(owner)
        , window_(std::make_unique<CorvelleUI::KeyPanel>(owner->system))
    {
        place(*window_, frame);
    }
    ~Chip() override { releaseLater(std::move(window_), content_, nullptr); }

    Rect frame() const override { return desktopFrame(*window_); }
    void orderFront() override { window_->showPanel(); }
    void orderOut() override { window_->hidePanel(); }
    bool isShown() const override { return window_->isVisible(); }
    void close() override { window_->hidePanel(); }
    void setEvents(Events events) override { events_ = std::move(events); }

    void setSelection(std::shared_ptr<CorvelleUI::LiveCallPanelSelection> selection) override
    {
        delete content_;
        selection_ = std::move(selection);
        content_ = makeContent(owner_->views->engine(), *window_,
            QStringLiteral("qrc:/CorvelleUI/Calls/CollapsedChipWindowView.qml"),
            { { QStringLiteral("selection"), QVariant::fromValue<QObject*>(selection_.get()) } });
        if (content_ == nullptr) {
            return;
        }
        QObject::connect(content_, SIGNAL(tapped()), &relay_, SLOT(tapped()));
        QObject::connect(content_, SIGNAL(moved()), &relay_, SLOT(moved()));
        relay_.onTapped = [this] {
            if (events_.tapped) {
                events_.tapped();
            }
        };
        relay_.onMoved = [this] {
            if (events_.moved) {
                events_.moved(frame().origin);
            }
        };
    }

    CorvelleUI::KeyPanel& window() { return *window_; }

private:
    std::shared_ptr<const QuickPanelWindows> owner_;
    std::unique_ptr<CorvelleUI::KeyPanel> window_;
    std::shared_ptr<CorvelleUI::LiveCallPanelSelection> selection_;
    Events events_;
    QQuickItem* content_ = nullptr;
    ChipRelay relay_;
};

class OverlayWindow final : public ZibboOverlayWindow {
public:
    OverlayWindow(std::shared_ptr<const QuickPanelWindows> owner, const Rect& frame)
        : owner_(owner)
        , window_(std::make_unique<CorvelleUI::ZibboOverlayPanel>(owner->system))
    {
        place(*window_, frame);
        auto moved = [this] {
            if (events_.moved) {
                events_.moved();
            }
        };
        QObject::connect(window_.get(), &QWindow::xChanged, window_.get(), moved);
        QObject::connect(window_.get(), &QWindow::yChanged, window_.get(), moved);
    }
    ~OverlayWindow() override
    {
        QObject::disconnect(waitingForView_);
        releaseLater(std::move(window_), content_, actions_);
    }

    Rect frame() const override { return desktopFrame(*window_); }
    void setEvents(Events events) override
    {
        events_ = std::move(events);
        window_->onEscape = events_.escape;
    }
    // Before its view is compiled the window stays off screen; it comes forward, and takes the
    // keyboard, once the view is in it.
    void orderFrontAndMakeKey() override
    {
        if (waiting_) {
            frontOnceMade_ = true;
            return;
        }
        window_->showPanel();
        window_->takeFocus();
    }
    void close() override
    {
        frontOnceMade_ = false;
        window_->hidePanel();
        if (events_.closed) {
            events_.closed();
        }
    }
    void setContent(ZibboOverlayContent content) override
    {
        QObject::disconnect(waitingForView_);
        waiting_ = false;
        delete content_;
        content_ = nullptr;
        delete actions_;
        QVariantMap properties { { QStringLiteral("palette"), content.palette },
            { QStringLiteral("viewModel"), QVariant::fromValue(content.viewModel) } };
        actions_ = new ZibboOverlayActions(std::move(content));
        QQmlEngine::setObjectOwnership(actions_, QQmlEngine::CppOwnership);
        properties.insert(QStringLiteral("actions"), QVariant::fromValue<QObject*>(actions_));
        QQmlComponent* view = owner_->overlayView ? owner_->overlayView() : nullptr;
        if (view == nullptr) {
            Support::Log::error("Corvelle overlay: no assistant view to show");
            return;
        }
        if (view->isLoading()) {
            // Compiled on the panels' loader thread: the view is made once it has come.
            waiting_ = true;
            waitingForView_ = QObject::connect(view, &QQmlComponent::statusChanged, window_.get(),
                [this, view, properties](QQmlComponent::Status status) {
                    if (status == QQmlComponent::Loading) {
                        return;
                    }
                    QObject::disconnect(waitingForView_);
                    waiting_ = false;
                    makeContent(*view, properties);
                    if (std::exchange(frontOnceMade_, false)) {
                        orderFrontAndMakeKey();
                    }
                });
            return;
        }
        makeContent(*view, properties);
    }

    CorvelleUI::ZibboOverlayPanel& window() { return *window_; }

private:
    void makeContent(QQmlComponent& view, const QVariantMap& properties)
    {
        QObject* made = view.createWithInitialProperties(properties);
        content_ = qobject_cast<QQuickItem*>(made);
        if (content_ == nullptr) {
            Support::Log::error("Corvelle overlay: view did not load: {}", view.errorString().toStdString());
            delete made;
            return;
        }
        QQmlEngine::setObjectOwnership(content_, QQmlEngine::CppOwnership);
        content_->setParentItem(window_->contentItem());
        content_->setSize(window_->size());
    }

    std::shared_ptr<const QuickPanelWindows> owner_;
    std::unique_ptr<CorvelleUI::ZibboOverlayPanel> window_;
    Events events_;
    ZibboOverlayActions* actions_ = nullptr;
    QQuickItem* content_ = nullptr;
    // While the view compiles: the connection that makes it, and whether a show came meanwhile.
    bool waiting_ = false;
    QMetaObject::Connection waitingForView_;
    bool frontOnceMade_ = false;
};

} // namespace

LiveCallWindowFactory QuickPanelWindows::liveCallWindows() const
{
    auto owner = std::make_shared<const QuickPanelWindows>(*this);
    return { [owner](const Rect& frame, const CharacterKit::Size& minimum) {
                return std::make_shared<LivePanel>(owner, frame, minimum);
            },
        [owner](const Rect& frame) { return std::make_shared<Chip>(owner, frame); },
        // The host first, which the panel loads synchronously and so should find compiled, then
        // the view, both on the loader thread.
        [owner] {
            owner->views->compiling(QStringLiteral("LiveCallPanelHost"), QStringLiteral("Calls"));
            if (owner->liveCallView) {
                owner->liveCallView();
            }
        } };
}

std::function<std::shared_ptr<ZibboOverlayWindow>(const Rect&)> QuickPanelWindows::overlayWindows() const
{
    auto owner = std::make_shared<const QuickPanelWindows>(*this);
    return [owner](const Rect& frame) { return std::make_shared<OverlayWindow>(owner, frame); };
}

} // namespace CorvelleApp
