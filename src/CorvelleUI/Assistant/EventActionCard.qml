import QtQuick
import CorvelleUI

// The card under a reply for a proposed meeting. Its state lives in the view model's card model
// for `draftId`, made from `draft` the first time and kept for the view model's life, so edits
// outlive this view. `citedSources` (the reply's cited recordings) feeds the grounded-invitee
// check.
ActionCardFrame {
    id: card
    required property QtObject viewModel
    required property string draftId
    required property var draft
    property var citedSources: []
    readonly property QtObject model: card.viewModel.eventCard(card.draft)

    objectName: "event-card"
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
    ActionField {
        objectName: "title-field"
        width: parent.width
        palette: card.palette
        label: qsTr("Title")
        text: card.model.title
        amberOn: card.model.titleMarked
        onEdited: text => card.model.title = text
    }
    WhenField {
        objectName: "when-field"
        width: parent.width
        palette: card.palette
        caption: card.model.whenCaption
        shownText: card.model.startText
        value: card.model.start
        needsTime: card.model.setTimeVisible
        needsTimeText: card.model.setTimeNote
        reduceMotion: card.reduceMotion
        onPicked: value => card.model.start = value
    }
    Column {
        width: parent.width
        spacing: GhostTheme.space3
        ActionField {
            objectName: "invitees-field"
            width: parent.width
            palette: card.palette
            label: qsTr("Invitees")
            text: card.model.invitees
            hint: card.model.inviteesHint
            amberOn: card.model.inviteesMarked
            onEdited: text => card.model.invitees = text
        }
        ActionNote {
            objectName: "address-warning"
            width: parent.width
            visible: card.model.addressWarningVisible
            text: card.model.checkAddressNote
        }
    }
    ActionEditor {
        objectName: "notes-editor"
        width: parent.width
        palette: card.palette
        label: qsTr("Notes")
        text: card.model.notes
        onEdited: text => card.model.notes = text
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
                onActivated: card.model.addToCalendar()
            }
            ActionCancelButton {
                anchors.verticalCenter: parent.verticalCenter
                visible: card.model.cancelVisible
                palette: card.palette
                onCancel: card.leave()
            }
        }
        KitText {
            objectName: "invites-note"
            width: parent.width
            visible: card.model.invitesNoteVisible
            text: card.model.invitesNote
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: card.palette.textTertiary
            font.pointSize: GhostTheme.type10_5
        }
        ActionNote {
            objectName: "error-line"
            width: parent.width
            size: 11
            visible: card.model.errorText.length > 0
            text: card.model.errorText
        }
    }
}
