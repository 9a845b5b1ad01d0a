import QtQuick
import QtQuick.Controls
import CorvelleUI

// A settings row: its label, then the switch at the right edge, tinted royal. The switch shows
// `checked` as the model has it and reports each flip through `toggledTo`; the model decides
// what shows afterwards.
Item {
    id: row
    property hubPalette palette: HubPalettes.day
    property string label
    property real labelSize: 13
    property bool labelBold: false
    property bool checked: false
    signal toggledTo(bool value)

    width: parent ? parent.width : 300
    height: Math.max(labelText.implicitHeight, toggle.implicitHeight)

    KitText {
        id: labelText
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        text: row.label
        textFormat: Text.PlainText
        color: row.palette.textPrimary
        font.pointSize: GhostTheme.points(row.labelSize)
        font.weight: row.labelBold ? Font.DemiBold : Font.Normal
        Accessible.ignored: true
    }
    Switch {
        id: toggle
        objectName: row.objectName + "-switch"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        checked: row.checked
        padding: 0
        width: 36
        height: 20
        indicator: Rectangle {
            implicitWidth: 36
            implicitHeight: 20
            radius: height / 2
            antialiasing: true
            color: toggle.checked ? row.palette.royal
                                  : (row.palette.isDark ? Qt.rgba(1, 1, 1, 0.14) : Qt.rgba(0.16, 0.17, 0.25, 0.12))
            border.width: 1
            border.color: toggle.checked ? row.palette.royal : row.palette.cardHairline
            Rectangle {
                width: 16
                height: 16
                radius: GhostTheme.radius8
                antialiasing: true
                y: 2
                x: toggle.checked ? parent.width - width - 2 : 2
                color: "white"
            }
        }
        contentItem: Item { }
        FocusRing {
            shown: toggle.visualFocus
            controlRadius: toggle.height / 2
        }
        onToggled: {
            const value = checked
            // What shows follows the model, also when it keeps the old state.
            checked = Qt.binding(function() { return row.checked })
            row.toggledTo(value)
        }
        Accessible.name: row.label
    }
}
