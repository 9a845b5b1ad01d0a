import QtQuick
import CorvelleUI

// One application a mode is the default for: its id exactly as stored, and a cross that removes
// it ("Remove <id>").
Rectangle {
    id: chip
    property hubPalette palette: HubPalettes.day
    property string bundleID
    signal removeRequested()

    implicitWidth: content.implicitWidth + 16
    implicitHeight: 26
    width: implicitWidth
    height: implicitHeight
    radius: height / 2
    antialiasing: true
    color: GhostTheme.shade(palette.textPrimary, 0.05)
    border.width: 1
    border.color: palette.cardHairline

    Row {
        id: content
        x: 9
        anchors.verticalCenter: parent.verticalCenter
        spacing: GhostTheme.space6
        SymbolGlyph {
            anchors.verticalCenter: parent.verticalCenter
            symbol: "app.fill"
            size: GhostTheme.type9
            color: chip.palette.textTertiary
        }
        KitText {
            objectName: "app-chip-text"
            anchors.verticalCenter: parent.verticalCenter
            text: chip.bundleID
            textFormat: Text.PlainText
            maximumLineCount: 1
            color: chip.palette.textPrimary
            font.pointSize: GhostTheme.type11
            font.weight: Font.Medium
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        HubButton {
            objectName: "app-chip-remove"
            anchors.verticalCenter: parent.verticalCenter
            accessibleName: "Remove " + chip.bundleID
            focusPolicy: Qt.TabFocus
            contentItem: SymbolGlyph {
                symbol: "xmark"
                size: GhostTheme.type8
                weight: Font.Bold
                color: chip.palette.textTertiary
            }
            onClicked: chip.removeRequested()
        }
    }
}
