import QtQuick
import QtQuick.Controls
import CorvelleUI

// The meeting editor's footer: the delete with its confirmation, the line that tells a reader
// they can't edit, and Create or Save.
Item {
    // The meeting sheet (ChannelMeetingSheet): its agenda model, palette and colours.
    required property QtObject sheet
    objectName: "agenda-footer"
    width: parent.width
    height: 30
    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: GhostTheme.space8
        visible: sheet.agenda !== null && sheet.agenda.editor.saving.showsDeleteItem
        HubButton {
            objectName: "agenda-delete"
            visible: sheet.agenda !== null && !sheet.agenda.editor.saving.confirmingDelete
            accessibleName: "Delete meeting"
            contentItem: ChannelMeetingCapsule {
                title: "Delete meeting"
                capsuleHeight: 30
                textColor: sheet.royalRed
                fill: Qt.rgba(sheet.royalRed.r, sheet.royalRed.g, sheet.royalRed.b, 0.10)
                edge: Qt.rgba(sheet.royalRed.r, sheet.royalRed.g, sheet.royalRed.b, 0.35)
            }
            onClicked: sheet.agenda.editor.saving.requestDelete()
        }
        KitText {
            objectName: "agenda-delete-question"
            anchors.verticalCenter: parent.verticalCenter
            visible: sheet.agenda !== null && sheet.agenda.editor.saving.confirmingDelete
            text: "Delete this meeting?"
            textFormat: Text.PlainText
            color: sheet.palette.textSecondary
            font.pointSize: GhostTheme.type12
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        HubButton {
            objectName: "agenda-delete-cancel"
            anchors.verticalCenter: parent.verticalCenter
            visible: sheet.agenda !== null && sheet.agenda.editor.saving.confirmingDelete
            accessibleName: "Cancel"
            contentItem: ChannelMeetingCapsule {
                title: "Cancel"
                textColor: sheet.palette.royal
                fill: Qt.rgba(sheet.palette.royal.r, sheet.palette.royal.g, sheet.palette.royal.b, 0.12)
                edge: Qt.rgba(sheet.palette.royal.r, sheet.palette.royal.g, sheet.palette.royal.b, 0.35)
            }
            onClicked: sheet.agenda.editor.saving.cancelDelete()
        }
        HubButton {
            id: confirmDelete
            objectName: "agenda-delete-confirm"
            anchors.verticalCenter: parent.verticalCenter
            visible: sheet.agenda !== null && sheet.agenda.editor.saving.confirmingDelete
            enabled: sheet.agenda !== null && !sheet.agenda.editor.saving.isDeleting
            accessibleName: "Delete"
            contentItem: ChannelMeetingCapsule {
                title: "Delete"
                textColor: confirmDelete.enabled ? "white" : sheet.palette.textTertiary
                fill: confirmDelete.enabled ? sheet.royalRed
                    : sheet.palette.isDark ? Qt.rgba(1, 1, 1, 0.08)
                    : Qt.rgba(sheet.ink.r, sheet.ink.g, sheet.ink.b, 0.06)
            }
            onClicked: sheet.agenda.editor.saving.deleteMeeting()
        }
    }
    KitText {
        objectName: "agenda-read-only"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        visible: !sheet.editable
        text: "You can't edit this meeting."
        textFormat: Text.PlainText
        color: sheet.palette.textTertiary
        font.pointSize: GhostTheme.type11
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    HubButton {
        id: saveButton
        objectName: "agenda-save"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        visible: sheet.editable
        enabled: sheet.agenda !== null && sheet.agenda.editor.saving.canPressSave
        accessibleName: sheet.agenda ? sheet.agenda.editor.saving.saveTitle : "Create"
        contentItem: AgendaCapsuleLabel {
            palette: sheet.palette
            title: saveButton.accessibleName
            enabled: saveButton.enabled
        }
        onClicked: sheet.agenda.editor.saving.save()
    }
}
