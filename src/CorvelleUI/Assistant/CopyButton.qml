import QtQuick
import CorvelleUI

// "Copy" with its symbol, "Copied" with a checkmark for the second after a copy; clickable only
// while `shown`. As a pill it sits on a small capsule of the card's colours.
Rectangle {
    id: button
    property hubPalette palette: HubPalettes.day
    property bool copied: false
    property bool shown: true
    property bool pill: false

    signal clicked()

    width: label.implicitWidth + (pill ? 14 : 0)
    height: label.implicitHeight + (pill ? 8 : 0)
    radius: height / 2
    color: pill ? palette.cardFill : "transparent"
    border.width: pill ? 1 : 0
    border.color: palette.cardHairline
    opacity: shown ? 1 : 0
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Copy message")
    Accessible.onPressAction: button.clicked()

    Row {
        id: label
        anchors.centerIn: parent
        spacing: GhostTheme.space3
        SymbolGlyph {
            symbol: button.copied ? "checkmark" : "doc.on.doc"
            size: GhostTheme.type10
            color: button.palette.textTertiary
        }
        Text {
            objectName: "copy-label"
            text: button.copied ? qsTr("Copied") : qsTr("Copy")
            textFormat: Text.PlainText
            color: button.palette.textTertiary
            font.pointSize: GhostTheme.type10
            font.weight: Font.Medium
        }
    }
    MouseArea {
        anchors.fill: parent
        enabled: button.shown
        onClicked: button.clicked()
    }
}
