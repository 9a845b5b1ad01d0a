#pragma once

#include <memory>

#include <QPointF>

#include "CorvelleUI/Panels/RecordForChannelViewModel.h"

class QMenu;

namespace CorvelleApp {

// The record-for-channel sheet's four menus as top-level menus: a menu drawn inside the sheet's
// small window would be cut at its edges. Each entry carries its identifier and enabled state,
// and picking it goes back to the sheet's model, held weakly (a menu outliving its sheet does
// nothing). UI thread only.
namespace ChannelCallMenus {

// The menu of `menu`'s entries, in the model's order; dark when the sheet is.
std::unique_ptr<QMenu> build(
    CorvelleUI::RecordForChannelViewModel& model, CorvelleUI::RecordForChannelMenu menu, bool dark);
// Builds it and pops it up at `globalPosition` without waiting; it deletes itself once closed.
void popup(CorvelleUI::RecordForChannelViewModel& model, CorvelleUI::RecordForChannelMenu menu, bool dark,
    QPointF globalPosition);

} // namespace ChannelCallMenus

} // namespace CorvelleApp
