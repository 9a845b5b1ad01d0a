import QtQuick
import CorvelleUI

// "New mode" or "New lens": a full-width gradient capsule with a plus.
HubButton {
    id: button
    property hubPalette palette: HubPalettes.day
    property string title

    accessibleName: title
    topPadding: GhostTheme.space9
    bottomPadding: GhostTheme.space9
    focusPolicy: Qt.TabFocus
    background: KitCtaCapsule { palette: button.palette }
    contentItem: Item {
        implicitHeight: label.implicitHeight
        KitCtaLabel {
            id: label
            anchors.centerIn: parent
            palette: button.palette
            symbol: "plus"
            title: button.title
        }
    }
}
