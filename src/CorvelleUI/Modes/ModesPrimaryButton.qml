import QtQuick
import CorvelleUI

// The filled capsule of a header's main button ("Edit", "Duplicate & Edit", "Save"): the
// call-to-action gradient, white text on the night palette, dimmed to 0.4 without its shadow
// while disabled.
HubButton {
    id: button
    property hubPalette palette: HubPalettes.day
    property string symbol
    property string title

    accessibleName: title
    leftPadding: GhostTheme.space14
    rightPadding: GhostTheme.space14
    topPadding: GhostTheme.space8
    bottomPadding: GhostTheme.space8
    opacity: enabled ? 1 : 0.4
    focusPolicy: Qt.TabFocus

    background: KitCtaCapsule {
        palette: button.palette
        dropShown: button.enabled
    }
    contentItem: KitCtaLabel {
        palette: button.palette
        symbol: button.symbol
        title: button.title
    }
}
