import QtQuick
import CorvelleUI

// The card under a reply for a proposed e-mail. Its state lives in the view model's card model
// for `draftId`, made from `draft` the first time and kept for the view model's life, so edits
// outlive this view. `citedSources` (the reply's cited recordings) feeds the grounded-recipient
// check.
ActionCardFrame {
    id: card
    required property QtObject viewModel
    required property string draftId
    required property var draft
    property var citedSources: []
    readonly property QtObject model: card.viewModel.emailCard(card.draft)

    objectName: "email-card"
    reduceMotion: card.viewModel.reduceMotion
    implicitWidth: 360
    onGone: card.model.dismiss()

    Binding {
        target: card.model
        property: "citedSources"
        value: card.citedSources
    }

    ActionHeader {
        width: parent.width
        palette: card.palette
        icon: card.model.headerSymbol
        title: card.model.headerTitle
        onCancel: card.leave()
    }
    Column {
        width: parent.width
        spacing: GhostTheme.space3
        ActionField {
            objectName: "to-field"
            width: parent.width
            palette: card.palette
            label: qsTr("To")
            text: card.model.to
            amberOn: card.model.toMarked
            onEdited: text => card.model.to = text
        }
        ActionNote {
            objectName: "to-note"
            width: parent.width
            visible: card.model.toNote.length > 0
            text: card.model.toNote
        }
    }
    ActionField {
        objectName: "subject-field"
        width: parent.width
        palette: card.palette
        label: qsTr("Subject")
        text: card.model.subject
        amberOn: card.model.subjectMarked
        onEdited: text => card.model.subject = text
    }
    ActionEditor {
        objectName: "body-editor"
        width: parent.width
        palette: card.palette
        label: qsTr("Body")
        text: card.model.bodyText
        onEdited: text => card.model.bodyText = text
    }
    Column {
        width: parent.width
        spacing: GhostTheme.space6
        Row {
            spacing: GhostTheme.space10
            CommitButton {
                anchors.verticalCenter: parent.verticalCenter
                palette: card.palette
                text: card.model.commitText
                system: card.model.commitSymbol
                done: card.model.committed
                reduceMotion: card.reduceMotion
                enabled: card.model.commitEnabled
                onActivated: card.model.send()
            }
            ActionCancelButton {
                anchors.verticalCenter: parent.verticalCenter
                visible: card.model.cancelVisible
                palette: card.palette
                onCancel: card.leave()
            }
        }
        ActionNote {
            objectName: "error-line"
            width: parent.width
            size: 11
            visible: card.model.errorText.length > 0
            text: card.model.errorText
        }
        ActionNote {
            objectName: "confirm-line"
            width: parent.width
            size: 11
            visible: card.model.confirmRecipientVisible
            text: card.model.confirmRecipientNote
        }
    }
}
