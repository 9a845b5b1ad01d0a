import QtQuick
import QtQuick.Controls
import CorvelleUI

// A menu field of the meeting editor: the shown value (with a type's dot when `dotColor` is set)
// and a chevron in the field chrome; a click opens the choices, each a record with `id` and
// `label`, and a pick reports the record's id through `chosen`.
HubButton {
    id: field
    property hubPalette palette: HubPalettes.day
    property string shown
    property bool placeholder: false
    property color dotColor: "transparent"
    property bool showsDot: false
    property var choices: []
    readonly property alias menu: menu
    signal chosen(var id)

    implicitHeight: 30
    onClicked: menu.open()

    contentItem: Item {
        Accessible.ignored: true
        Rectangle {
            anchors.fill: parent
            radius: GhostTheme.radius8
            antialiasing: true
            color: field.palette.isDark ? Qt.rgba(1, 1, 1, 0.08) : "white"
            border.width: 1
            border.color: field.palette.cardHairline
            opacity: field.enabled ? 1 : 0.6
        }
        Row {
            anchors.left: parent.left
            anchors.leftMargin: GhostTheme.space12
            anchors.verticalCenter: parent.verticalCenter
            spacing: GhostTheme.space8
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                visible: field.showsDot
                width: 10
                height: 10
                radius: GhostTheme.radius5
                antialiasing: true
                color: field.dotColor
            }
            KitText {
                objectName: "menu-field-text"
                anchors.verticalCenter: parent.verticalCenter
                text: field.shown
                textFormat: Text.PlainText
                color: field.placeholder ? field.palette.textTertiary : field.palette.textPrimary
                font.pointSize: GhostTheme.type12_5
                font.weight: field.placeholder ? Font.Normal : Font.Medium
            }
        }
        SymbolGlyph {
            anchors.right: parent.right
            anchors.rightMargin: GhostTheme.space12
            anchors.verticalCenter: parent.verticalCenter
            symbol: "chevron.down"
            size: GhostTheme.type10
            weight: Font.DemiBold
            color: field.palette.textSecondary
        }
    }

    Menu {
        id: menu
        objectName: field.objectName + "-menu"
        y: field.height
        Repeater {
            model: field.choices
            delegate: MenuItem {
                required property var modelData
                objectName: "menu-choice-" + modelData.id
                text: modelData.label
                onTriggered: field.chosen(modelData.id)
            }
        }
    }
}
