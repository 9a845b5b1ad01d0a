import QtQuick
import QtQuick.Controls
import CorvelleUI

// The card under a reply for a proposed email: `draft` holds the ZibboCore draft, whose id is
// `draftId`. A first version: it hands the draft as proposed to the view model, or dismisses it.
Item {
    id: card
    required property var palette
    required property QtObject viewModel
    required property string draftId
    required property var draft
    readonly property bool committed: card.viewModel.committedActionIDs.indexOf(card.draftId) >= 0

    implicitWidth: 360
    implicitHeight: column.implicitHeight + 28

    Column {
        id: column
        x: 14
        y: 14
        width: card.width - 28
        spacing: 9
        Text {
            text: "Send email"
            textFormat: Text.PlainText
            color: card.palette.textPrimary
        }
        Button {
            text: "Send email"
            enabled: !card.committed
            onClicked: card.viewModel.sendEmailDraft(card.draft)
        }
        Button {
            text: "Cancel"
            visible: !card.committed
            onClicked: card.viewModel.dismissAction(card.draftId)
        }
    }
}
