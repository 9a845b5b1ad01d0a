import QtQuick
import CorvelleUI

// One call of the calls page: its title and when, its duration on a tinted label, "Processing
// failed" when its processing can be tried again (never for the call being recorded), and its
// preview in two lines at most. While the call records, its running time ("Recording 0:52")
// stands for the duration and the preview says so. The whole card is one button named after
// the title.
HubButton {
    id: card
    required property hubPalette palette
    required property string rowId
    required property string title
    required property string dateLabel
    required property string durationLabel
    required property string tldrPreview
    required property bool needsRetry
    required property bool isLive
    // "Recording 0:52" while this call records; empty otherwise.
    property string recordingLabel: ""
    readonly property bool recordingNow: recordingLabel.length > 0
    readonly property color danger: Qt.rgba(0.86, 0.34, 0.34, 1)

    accessibleName: title
    padding: GhostTheme.space16
    background: HubCardBackground {
        palette: card.palette
        radius: GhostTheme.radius15
    }
    contentItem: Column {
        spacing: GhostTheme.space8
        Item {
            width: parent.width
            height: Math.max(titleText.height, dateText.height)
            KitText {
                id: titleText
                objectName: "card-title"
                anchors.left: parent.left
                anchors.right: dateText.left
                anchors.rightMargin: GhostTheme.space8
                text: card.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: card.palette.textPrimary
                font.pointSize: GhostTheme.type15
                font.weight: Font.DemiBold
            }
            KitText {
                id: dateText
                objectName: "card-date"
                anchors.right: parent.right
                anchors.baseline: titleText.baseline
                text: card.dateLabel
                textFormat: Text.PlainText
                color: card.palette.textTertiary
                font.pointSize: GhostTheme.type11_5
            }
        }
        Row {
            spacing: GhostTheme.space8
            HubModeChip {
                objectName: "card-duration"
                anchors.verticalCenter: parent.verticalCenter
                palette: card.palette
                name: card.recordingNow ? card.recordingLabel : card.durationLabel
                Accessible.role: Accessible.StaticText
                Accessible.name: name
            }
            KitText {
                objectName: "card-failed"
                anchors.verticalCenter: parent.verticalCenter
                visible: card.needsRetry && !card.isLive && !card.recordingNow
                text: "Processing failed"
                textFormat: Text.PlainText
                color: card.danger
                font.pointSize: GhostTheme.type11
            }
        }
        KitText {
            objectName: "card-preview"
            width: parent.width
            text: card.recordingNow ? "Recording \u2014 the recap comes when the call ends." : card.tldrPreview
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: card.palette.textSecondary
            font.pointSize: GhostTheme.type12_5
        }
    }
}
