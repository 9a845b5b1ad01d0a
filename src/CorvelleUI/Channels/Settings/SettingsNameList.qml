import QtQuick
import CorvelleUI

// A read-only list of a section's rows by name (meeting types, lenses, report types), with an
// optional detail on the right and the section's text when there are none.
Column {
    id: section
    property hubPalette colors: HubPalettes.day
    property var rows
    property string intro
    property string emptyText
    property string detailRole
    property string idPrefix
    property real listHeight: 300
    spacing: 10

    Text {
        visible: section.intro.length > 0
        width: section.width
        text: section.intro
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: section.colors.textSecondary
        font.family: GhostTheme.fontFamily
        font.pointSize: GhostTheme.points(12)
    }
    Text {
        visible: section.rows.count === 0 && section.emptyText.length > 0
        text: section.emptyText
        textFormat: Text.PlainText
        color: section.colors.textTertiary
        font.family: GhostTheme.fontFamily
        font.pointSize: GhostTheme.points(12)
    }
    ListView {
        id: list
        visible: count > 0
        width: section.width
        height: Math.min(contentHeight, section.listHeight)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: section.rows
        delegate: Column {
            id: row
            required property int index
            required property string rowId
            required property string name
            required property var model
            width: list.width
            objectName: section.idPrefix + rowId
            Accessible.role: Accessible.ListItem
            Accessible.name: name
            SettingsRowDivider { colors: section.colors; visible: row.index > 0 }
            Item {
                width: parent.width
                height: 36
                Text {
                    anchors.left: parent.left
                    anchors.right: detail.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.name
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    color: section.colors.textPrimary
                    font.family: GhostTheme.fontFamily
                    font.pointSize: GhostTheme.points(13)
                    font.weight: Font.Medium
                }
                Text {
                    id: detail
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: section.detailRole.length > 0 ? (row.model[section.detailRole] || "") : ""
                    textFormat: Text.PlainText
                    color: section.colors.textTertiary
                    font.family: GhostTheme.fontFamily
                    font.pointSize: GhostTheme.points(11)
                }
            }
        }
    }
}
