import QtQuick
import QtQuick.Controls
import CorvelleUI

// A header button of the assistant overlay: a 22 × 22 square clickable anywhere, its label a
// symbol or a short text, its tooltip the same text as its accessible name.
Item {
    id: button
    property hubPalette palette: HubPalettes.day
    property string symbol
    property string text
    property int weight: Font.Normal
    required property string name

    signal clicked()

    width: 22
    height: 22
    Accessible.role: Accessible.Button
    Accessible.name: name
    Accessible.onPressAction: button.clicked()

    SymbolGlyph {
        visible: button.symbol.length > 0
        anchors.centerIn: parent
        symbol: button.symbol.length > 0 ? button.symbol : "xmark"
        size: GhostTheme.type12
        color: button.palette.textSecondary
    }
    Text {
        visible: button.symbol.length === 0
        anchors.centerIn: parent
        text: button.text
        textFormat: Text.PlainText
        color: button.palette.textSecondary
        font.pointSize: GhostTheme.type12
        font.weight: button.weight
        Accessible.ignored: true
    }
    MouseArea {
        id: area
        objectName: "hit-area"
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
    ToolTip {
        objectName: "tooltip"
        visible: area.containsMouse
        delay: 500
        text: button.name
    }
}
