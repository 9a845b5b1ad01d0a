#pragma once

#include <memory>

#include <QMenu>

#include "CharacterKit/GhostDesktop.h"

namespace Platform {

// The ghost's quick menu: a QMenu that the ghost's panel pops up at the pointer. Its entries
// come from whoever builds it.
class QtQuickMenu final : public CharacterKit::QuickMenu {
public:
    QtQuickMenu()
        : menu_(std::make_unique<QMenu>())
    {
    }
    QMenu& menu() const { return *menu_; }

private:
    std::unique_ptr<QMenu> menu_;
};

} // namespace Platform
