import QtQuick
import CorvelleUI

// One section of the record-for-channel sheet: its upper-cased title, the select field that pops
// its menu up below itself, and whatever the section adds under it (`extra`).
Column {
    id: section
    required property var palette
    required property string title
    required property string fieldTitle
    // What the field's accessible name says after the title (the field's title by default).
    property string accessibleValue: fieldTitle
    property string menuObjectName
    property bool dark: false
    default property alias extra: extras.data
    signal opened(point globalPosition)

    width: parent ? parent.width : 340
    spacing: GhostTheme.space6

    KitText {
        text: section.title.toUpperCase()
        textFormat: Text.PlainText
        color: section.palette.textTertiary
        font.pointSize: GhostTheme.type10
        font.weight: Font.DemiBold
        font.letterSpacing: 1.2
        Accessible.ignored: true
    }
    Rectangle {
        id: field
        objectName: section.menuObjectName
        width: section.width
        height: 30
        radius: height / 2
        color: section.dark ? Qt.rgba(1, 1, 1, 0.06) : GhostTheme.shade(GhostTheme.ink, 0.04)
        border.width: 1
        border.color: section.palette.cardHairline
        antialiasing: true

        KitText {
            id: fieldText
            objectName: section.menuObjectName + "-title"
            anchors.left: parent.left
            anchors.leftMargin: GhostTheme.space12
            anchors.right: chevron.left
            anchors.rightMargin: GhostTheme.space6
            anchors.verticalCenter: parent.verticalCenter
            text: section.fieldTitle
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideMiddle
            color: section.palette.textPrimary
            font.pointSize: GhostTheme.type12_5
            font.weight: Font.DemiBold
        }
        SymbolGlyph {
            id: chevron
            anchors.right: parent.right
            anchors.rightMargin: GhostTheme.space12
            anchors.verticalCenter: parent.verticalCenter
            symbol: "chevron.up.chevron.down"
            size: GhostTheme.type9
            color: section.palette.textTertiary
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: section.open()
        }
        Accessible.role: Accessible.ComboBox
        Accessible.name: section.title + ", " + section.accessibleValue
        Accessible.onPressAction: section.open()
    }
    Column {
        id: extras
        width: section.width
        spacing: GhostTheme.space6
        visible: children.length > 0
    }

    function open() {
        section.opened(field.mapToGlobal(0, field.height + 4))
    }
}
