#include "CorvelleApp/Hub/QtHubWindow.h"

#include <map>
#include <utility>

#include <QAccessible>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QQuickItem>
#include <QScreen>
#include <QPointer>
#include <QTimer>

#include "CorvelleUI/Hub/ShownItemsAccessibility.h"

namespace CorvelleApp {

// Closing only hides; the manager hears of it first.
class QtHubWindow::View final : public QQuickView {
public:
    View(QQmlEngine* engine)
        : QQuickView(engine, nullptr)
    {
    }

    // The guard of hidden controls, owned by the window; it goes first at teardown.
    QPointer<QObject> shownItems;
    std::function<void()> onClose;
    std::map<int, std::function<void()>> focusLost;
    int nextObserver = 0;
    // The closed window's pause before it may go: on `timers`, the program's clock, when given
    // (a test build's skip then ends it at once); on a Qt timer otherwise.
    std::shared_ptr<Support::MainThreadTimers> timers;
    std::chrono::milliseconds releaseDelay = releaseAfterClosed;
    QTimer release;
    std::unique_ptr<Support::OneShotTimer> timedRelease;
    std::function<void()> onClosedLongEnough;

    void startRelease()
    {
        if (!timers) {
            release.start(releaseDelay);
            return;
        }
        timedRelease = timers->schedule(std::chrono::duration<double>(releaseDelay).count(), [this] {
            timedRelease.reset();
            closedLongEnough();
        });
    }
    void stopRelease()
    {
        release.stop();
        timedRelease.reset();
    }

    // Closed long enough: the owner may let the window go, unless the root view holds text the
    // user typed that lives nowhere else (a question not yet sent), which would go with it.
    void closedLongEnough()
    {
        if (isVisible()) {
            return;
        }
        QVariant holds;
        QQuickItem* root = rootObject();
        if (root != nullptr && root->metaObject()->indexOfMethod("holdsTypedText()") >= 0
            && QMetaObject::invokeMethod(root, "holdsTypedText", Q_RETURN_ARG(QVariant, holds)) && holds.toBool()) {
            startRelease();
            return;
        }
        if (onClosedLongEnough) {
            onClosedLongEnough();
        }
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::Close) {
            event->ignore();
            if (onClose) {
                onClose();
            }
            hide();
            startRelease();
            return true;
        }
        if (event->type() == QEvent::FocusOut) {
            // Copied: an observer may remove itself.
            auto observers = focusLost;
            for (auto& [id, observer] : observers) {
                observer();
            }
        }
        return QQuickView::event(event);
    }
};

QtHubWindow::QtHubWindow(QQmlEngine* engine, const QUrl& rootView, const QVariantMap& properties, Desktop desktop)
    : view_(std::make_unique<View>(engine))
    , desktop_(std::move(desktop))
{
    view_->setFlags(Qt::Window);
    view_->setTitle(QStringLiteral("voxlet"));
    view_->setResizeMode(QQuickView::SizeRootObjectToView);
    view_->resize(1200, 820);
    view_->setMinimumSize(QSize(1080, 740));
    view_->setInitialProperties(properties);
    view_->setSource(rootView);
    // Owned by the window. Without it a control that assistive technology first meets while it is
    // hidden (a page kept off screen, a drill-in's back button) never reports where it is.
    view_->shownItems = new CorvelleUI::ShownItemsAccessibility(*view_);
    view_->timers = desktop_.timers;
    view_->release.setSingleShot(true);
    View* view = view_.get();
    QObject::connect(&view_->release, &QTimer::timeout, view, [view] { view->closedLongEnough(); });
}

void QtHubWindow::setReleaseDelay(std::chrono::milliseconds delay)
{
    view_->releaseDelay = delay;
}

// Each item unparents itself as it is destroyed, which changes its visibility; Qt 6.4 then tells
// assistive technology of the hide, and the accessibility bridge asks the control for its role,
// reading and writing an object that is half gone (a list's row button, deleted with its list at
// quit). Nothing is left to announce once the window goes, so its teardown keeps accessibility
// events to itself and the guard of hidden controls stops watching first.
QtHubWindow::~QtHubWindow()
{
    delete view_->shownItems.data();
    const auto previous = QAccessible::installUpdateHandler([](QAccessibleEvent*) {});
    view_.reset();
    QAccessible::installUpdateHandler(previous);
}

QQuickView& QtHubWindow::view()
{
    return *view_;
}

bool QtHubWindow::isVisible() const
{
    return view_->isVisible() && !isMinimized();
}

bool QtHubWindow::isMinimized() const
{
    return view_->windowStates().testFlag(Qt::WindowMinimized);
}

bool QtHubWindow::isOnCurrentDesktop() const
{
    return desktop_.isOnCurrentDesktop ? desktop_.isOnCurrentDesktop(*view_) : true;
}

void QtHubWindow::setLevel(int level)
{
    const bool above = level == floatingLevel;
    level_ = level;
    if (view_->isVisible() && desktop_.setAbove) {
        // The window manager owns a mapped window's states: ask it, and keep Qt's flag for the
        // next mapping without touching the mapped window.
        desktop_.setAbove(*view_, above);
        return;
    }
    view_->setFlag(Qt::WindowStaysOnTopHint, above);
}

void QtHubWindow::center()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->availableGeometry();
    view_->setPosition(area.center() - QPoint(view_->width() / 2, view_->height() / 2));
}

void QtHubWindow::requestActivate()
{
    // An X11 application is activated through one of its windows, so a hidden hub is shown here.
    orderFront();
}

void QtHubWindow::deminiaturize()
{
    view_->setWindowStates(view_->windowStates() & ~Qt::WindowMinimized);
}

void QtHubWindow::orderFront()
{
    if (!view_->isVisible()) {
        view_->stopRelease();
        view_->setFlag(Qt::WindowStaysOnTopHint, level_ == floatingLevel);
        view_->show();
    }
    view_->raise();
    view_->requestActivate();
}

void QtHubWindow::setAppearance(CorvelleUI::HubAppearance appearance)
{
    if (QQuickItem* root = view_->rootObject()) {
        root->setProperty("appearance", QString::fromUtf8(CorvelleUI::toString(appearance).data()));
    }
}

Support::Subscription QtHubWindow::observeFocusLost(std::function<void()> lost)
{
    const int id = ++view_->nextObserver;
    view_->focusLost[id] = std::move(lost);
    View* view = view_.get();
    return Support::Subscription([view, id] { view->focusLost.erase(id); });
}

void QtHubWindow::setOnClose(std::function<void()> closing)
{
    view_->onClose = std::move(closing);
}

void QtHubWindow::setOnClosedLongEnough(std::function<void()> closedLongEnough)
{
    view_->onClosedLongEnough = std::move(closedLongEnough);
}

QRect QtHubWindow::geometry() const
{
    return view_->geometry();
}

void QtHubWindow::setGeometry(const QRect& geometry)
{
    view_->setGeometry(geometry);
}

} // namespace CorvelleApp
