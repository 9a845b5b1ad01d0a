import QtQuick
import QtQuick.Controls
import CorvelleUI

// The task sheet's assignee: the picker button with its menu of members.
Column {
    // The task sheet (ChannelTaskDetailSheet): its pane model, draft, palette and colours.
    required property QtObject sheet
    // The sheet's column of sections, whose width each section takes.
    required property Item sections
    width: sections.width
    spacing: GhostTheme.space6
    ChannelTaskCaption { colors: sheet.palette; text: "ASSIGNEE" }
    HubButton {
        id: assigneePicker
        objectName: "channel-task-detail-assignee"
        height: 30
        leftPadding: GhostTheme.space10
        rightPadding: GhostTheme.space10
        accessibleName: sheet.draft.assigneeAccessibleLabel || ""
        background: Rectangle {
            radius: GhostTheme.radius8
            color: sheet.boxFill
            border.width: 1
            border.color: sheet.palette.cardHairline
        }
        contentItem: Row {
            spacing: GhostTheme.space8
            ChannelAvatarBadge {
                visible: sheet.draft.hasAssignee || false
                anchors.verticalCenter: parent.verticalCenter
                palette: sheet.palette
                initials: sheet.draft.assigneeInitials || ""
                diameter: 22
            }
            SymbolGlyph {
                visible: !(sheet.draft.hasAssignee || false)
                anchors.verticalCenter: parent.verticalCenter
                symbol: "person.crop.circle.badge.plus"
                size: GhostTheme.type14
                color: sheet.palette.textTertiary
            }
            KitText {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, 300)
                text: sheet.draft.hasAssignee ? sheet.draft.assigneeName : "Pick an assignee"
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                color: sheet.draft.hasAssignee ? sheet.palette.textPrimary : sheet.palette.textTertiary
                font.pointSize: GhostTheme.type12_5
                font.weight: sheet.draft.hasAssignee ? Font.Medium : Font.Normal
            }
            SymbolGlyph {
                anchors.verticalCenter: parent.verticalCenter
                symbol: "chevron.up.chevron.down"
                size: GhostTheme.type9
                color: sheet.palette.textTertiary
            }
        }
        onClicked: assigneeMenu.popup(assigneePicker, 0, assigneePicker.height)
        Menu {
            id: assigneeMenu
            objectName: "channel-task-detail-assignee-menu"
            MenuItem {
                visible: sheet.pane.members.length === 0
                height: visible ? implicitHeight : 0
                enabled: false
                text: "No members yet"
            }
            Repeater {
                model: sheet.pane.members
                MenuItem {
                    required property var modelData
                    text: modelData.title
                    onTriggered: sheet.editor.setAssignee(modelData.userID)
                }
            }
        }
    }
}
