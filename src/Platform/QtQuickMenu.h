#pragma once

#include <memory>

#include <QMenu>

#include "CharacterKit/GhostDesktop.h"

namespace Platform {

// The ghost's quick menu: a QMenu that the ghost's panel pops up at the pointer. Its entries
// come from whoever builds it. The controller lets go of the menu as soon as it has popped it
// up: a menu still on screen then lives on until it closes (its chosen entry has run by then).
class QtQuickMenu final : public CharacterKit::QuickMenu {
public:
    QtQuickMenu()
        : menu_(std::make_unique<QMenu>())
    {
    }
    explicit QtQuickMenu(std::unique_ptr<QMenu> menu)
        : menu_(std::move(menu))
    {
    }
    ~QtQuickMenu() override
    {
        if (menu_ && menu_->isVisible()) {
            QMenu* shown = menu_.release();
            QObject::connect(shown, &QMenu::aboutToHide, shown, &QObject::deleteLater);
        }
    }
    QtQuickMenu(const QtQuickMenu&) = delete;
    QtQuickMenu& operator=(const QtQuickMenu&) = delete;

    QMenu& menu() const { return *menu_; }

private:
    std::unique_ptr<QMenu> menu_;
};

} // namespace Platform
