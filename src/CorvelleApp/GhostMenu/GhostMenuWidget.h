#pragma once

#include <QMenu>

namespace CorvelleApp {

// The ghost menu's QMenu: a column of its own left of the titles, where a checked entry shows a
// check mark, the entry with the mixed mark (property `mixedMarkProperty` true) a dash, and an
// entry's icon sits beside the mark. The column is drawn the same under every widget style,
// which would otherwise draw an icon and a check mark in one place, and Qt's entries have no
// mixed state to draw. UI thread only.
class GhostMenuWidget : public QMenu {
public:
    static constexpr const char* mixedMarkProperty = "ghostMenuMixed";
    // The marks' and icons' side, in logical pixels.
    static constexpr int markSize = 16;

    explicit GhostMenuWidget(QWidget* parent = nullptr);

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
};

} // namespace CorvelleApp
