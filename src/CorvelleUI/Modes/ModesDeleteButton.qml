import QtQuick
import CorvelleUI

// The "Delete…" of a delete row, at the row's leading edge: the trash symbol and the word, no
// background.
HubButton {
    id: button
    property hubPalette palette: HubPalettes.day
    topPadding: GhostTheme.space2
    focusPolicy: Qt.TabFocus
    contentItem: Row {
        spacing: GhostTheme.space5
        SymbolGlyph {
            anchors.verticalCenter: parent.verticalCenter
            symbol: "trash"
            size: GhostTheme.type10
            color: button.palette.textSecondary
        }
        KitText {
            anchors.verticalCenter: parent.verticalCenter
            text: "Delete\u2026"
            textFormat: Text.PlainText
            color: button.palette.textSecondary
            font.pointSize: GhostTheme.type12
            font.weight: Font.Medium
        }
    }
}
