#include "CorvelleApp/GhostMenu/MainMenu.h"

#include <utility>

#include <QKeyEvent>
#include <QObject>
#include <QWindow>

namespace CorvelleApp {

namespace {

// Watches one window's key presses for the three commands; lives as the window's child. Qt's
// shortcuts serve only widget windows in an application of widgets, so Qt Quick windows get
// their commands here, before the window hands the key to its focused item.
class WindowCommands final : public QObject {
public:
    WindowCommands(
        QWindow& window, std::weak_ptr<MainMenu> menu, std::function<void()> quit, std::function<void()> close)
        : QObject(&window)
        , window_(window)
        , menu_(std::move(menu))
        , quit_(std::move(quit))
        , close_(std::move(close))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &window_ || event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() != Qt::ControlModifier) {
            return false;
        }
        switch (key->key()) {
        case Qt::Key_Q:
            if (!key->isAutoRepeat() && !menu_.expired() && quit_) {
                quit_();
            }
            return true;
        case Qt::Key_W:
            if (!key->isAutoRepeat()) {
                if (close_) {
                    close_();
                } else {
                    window_.close();
                }
            }
            return true;
        case Qt::Key_M:
            if (!key->isAutoRepeat()) {
                window_.showMinimized();
            }
            return true;
        default:
            return false;
        }
    }

private:
    QWindow& window_;
    std::weak_ptr<MainMenu> menu_;
    std::function<void()> quit_;
    std::function<void()> close_;
};

} // namespace

std::shared_ptr<MainMenu> MainMenu::create(std::function<void()> quit)
{
    return std::shared_ptr<MainMenu>(new MainMenu(std::move(quit)));
}

MainMenu::MainMenu(std::function<void()> quit)
    : quit_(std::move(quit))
{
}

void MainMenu::attach(QWindow& window, std::function<void()> close)
{
    new WindowCommands(window, weak_from_this(), quit_, std::move(close));
}

} // namespace CorvelleApp
