import QtQuick
import CorvelleUI

// One policy: its title and description on the left, its picker on the right.
Item {
    id: policy
    property hubPalette colors: HubPalettes.day
    property string title
    property string description
    property alias picker: menuPicker
    width: parent ? parent.width : 0
    height: Math.max(texts.implicitHeight, menuPicker.height)
    Column {
        id: texts
        anchors.left: parent.left
        anchors.right: menuPicker.left
        anchors.rightMargin: GhostTheme.space12
        spacing: GhostTheme.space2
        KitText {
            width: parent.width
            text: policy.title
            textFormat: Text.PlainText
            color: policy.colors.textPrimary
            font.pointSize: GhostTheme.type13
            font.weight: Font.Medium
        }
        KitText {
            width: parent.width
            text: policy.description
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: policy.colors.textTertiary
            font.pointSize: GhostTheme.type11
        }
    }
    MenuPicker {
        id: menuPicker
        anchors.right: parent.right
        anchors.top: parent.top
        colors: policy.colors
    }
}
