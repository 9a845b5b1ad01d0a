import QtQuick
import CorvelleUI

// A one-line notice with its symbol, on the capsule surface; a click anywhere on it runs `onTap`.
// The chip is as wide as its symbol and its line.
Item {
    id: root
    required property QtObject actions
    property string text
    property string symbol
    property bool shadowed: false
    readonly property real plateRadius: height / 2

    implicitWidth: glyph.implicitWidth + 6 + label.implicitWidth + 24
    implicitHeight: Math.max(glyph.implicitHeight, label.implicitHeight) + 14

    BalloonSurface {
        anchors.fill: parent
        radius: root.plateRadius
        shadowed: root.shadowed
    }
    Row {
        id: row
        x: 12
        y: 7
        spacing: GhostTheme.space6
        SymbolGlyph {
            id: glyph
            anchors.verticalCenter: parent.verticalCenter
            symbol: root.symbol
            size: GhostTheme.type11
            weight: Font.DemiBold
        }
        KitText {
            id: label
            objectName: "guardian-text"
            anchors.verticalCenter: parent.verticalCenter
            // Cut short only when the chip is given less than its full width.
            width: Math.min(implicitWidth, root.width - 24 - glyph.implicitWidth - row.spacing)
            text: root.text
            textFormat: Text.PlainText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            maximumLineCount: 1
            elide: Text.ElideRight
            color: GhostTheme.ink
            font.pointSize: GhostTheme.type12
            font.weight: Font.Medium
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: root.actions.trigger("onTap")
    }
    Accessible.role: Accessible.Button
    Accessible.name: root.text
    Accessible.onPressAction: root.actions.trigger("onTap")
}
