import QtQuick
import CorvelleUI

// The page of one call, shown by the calls page in place of its list: the back control, the
// copy and delete controls (or the delete confirmation), the title with its date, duration
// and lens, the retry banner, the topic tabs and the active topic's card. The calls page
// makes a fresh page for each call it opens.
Item {
    id: detail
    required property hubPalette palette
    required property QtObject viewModel
    required property string callID
    signal back()

    // View state, for this call only.
    property bool confirmingDelete: false
    property string selectedTopicID

    readonly property var phase: viewModel ? viewModel.status.phase : null
    // The running time while this call records ("Recording 0:52"), else empty.
    readonly property string recordingLabel: viewModel && viewModel.status.recordingCallID === callID
        ? viewModel.status.recordingLabel : ""
    readonly property color danger: Qt.rgba(0.90, 0.36, 0.36, 1)
    readonly property bool showsRetry: callPage.needsRetry && !callPage.isLive && phase !== null
        && !phase.isRecording && !phase.isProcessing
    // The active tab: the one chosen while it still exists, else the first.
    readonly property int activeRow: {
        var topics = callPage.topics
        var chosen = selectedTopicID.length > 0 ? topics.rowOf(selectedTopicID) : -1
        return chosen >= 0 ? chosen : (topics.count > 0 ? 0 : -1)
    }

    CallPageModel {
        id: callPage
        calls: detail.viewModel
        callID: detail.callID
    }
    property alias pageModel: callPage

    function topicAt(row) {
        if (row < 0)
            return null
        var topics = callPage.topics
        var names = ["kind", "label", "symbol", "tint", "title", "body", "bulleted", "hero", "checkbox", "items"]
        var topic = { id: topics.valueAt(row, "rowId") }
        for (var i = 0; i < names.length; ++i)
            topic[names[i]] = topics.valueAt(row, names[i])
        return topic
    }

    Column {
        id: top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: GhostTheme.space28
        anchors.rightMargin: GhostTheme.space28
        anchors.topMargin: GhostTheme.space22
        spacing: 0

        // The header row.
        Item {
            width: parent.width
            height: 30
            CallPagePill {
                objectName: "back-to-calls"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                palette: detail.palette
                symbol: "chevron.left"
                text: "Calls"
                accessibleName: "Back to calls"
                textSize: 12.5
                textColor: detail.palette.accentBright
                onClicked: detail.back()
            }
            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: GhostTheme.space10
                visible: !detail.confirmingDelete
                // Made once the call can be e-mailed: without Google it never is.
                KeptLoader {
                    anchors.verticalCenter: parent.verticalCenter
                    shown: callPage.recapMail.available
                    sourceComponent: CallPagePill {
                        objectName: "email-recap"
                        palette: detail.palette
                        symbol: "envelope"
                        symbolColor: detail.palette.textPrimary
                        text: "Email recap"
                        textWeight: Font.Bold
                        accessibleName: "Email recap"
                        onClicked: callPage.recapMail.open()
                    }
                }
                CallsRecordButton {
                    objectName: "follow-up-email"
                    anchors.verticalCenter: parent.verticalCenter
                    palette: detail.palette
                    text: "Follow-up email"
                    accessibleName: "Follow-up email"
                    leftPadding: GhostTheme.space12
                    rightPadding: GhostTheme.space12
                    topPadding: 0
                    bottomPadding: 0
                    height: 30
                    onClicked: callPage.followUp.toggle()
                    contentItem: Row {
                        spacing: GhostTheme.space6
                        SymbolGlyph {
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: "envelope"
                            size: GhostTheme.type11
                            weight: Font.DemiBold
                            color: "white"
                        }
                        KitText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Follow-up email"
                            textFormat: Text.PlainText
                            color: "white"
                            font.pointSize: GhostTheme.type11
                            font.bold: true
                        }
                    }
                }
                // Made once there is a channel to share the call to.
                KeptLoader {
                    anchors.verticalCenter: parent.verticalCenter
                    shown: callPage.hasShareTargets
                    sourceComponent: CallShareMenu {
                        objectName: "share-call"
                        palette: detail.palette
                        page: callPage
                    }
                }
                CallPagePill {
                    objectName: "copy-recap"
                    anchors.verticalCenter: parent.verticalCenter
                    palette: detail.palette
                    symbol: "doc.on.doc"
                    symbolColor: detail.palette.textPrimary
                    text: "Copy"
                    textWeight: Font.Bold
                    accessibleName: "Copy call recap"
                    onClicked: callPage.copyRecap()
                }
                HubButton {
                    objectName: "delete-call"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 30
                    height: 30
                    accessibleName: "Delete call"
                    onClicked: detail.confirmingDelete = true
                    background: Rectangle {
                        radius: width / 2
                        color: GhostTheme.shade(detail.palette.hairline, 0.06)
                    }
                    contentItem: SymbolGlyph {
                        horizontalAlignment: Text.AlignHCenter
                        symbol: "trash"
                        size: GhostTheme.type12
                        color: detail.palette.textSecondary
                    }
                }
            }
            // The delete confirmation, made the first time Delete is pressed.
            KeptLoader {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                shown: detail.confirmingDelete
                sourceComponent: Row {
                    spacing: GhostTheme.space10
                    KitText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Delete forever?"
                        textFormat: Text.PlainText
                        color: detail.palette.textSecondary
                        font.pointSize: GhostTheme.type12
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    HubButton {
                        objectName: "confirm-delete"
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Delete"
                        accessibleName: "Confirm delete"
                        onClicked: callPage.deleteCall()
                        contentItem: KitText {
                            text: "Delete"
                            textFormat: Text.PlainText
                            color: detail.danger
                            font.pointSize: GhostTheme.type12
                            font.weight: Font.DemiBold
                        }
                    }
                    HubButton {
                        objectName: "keep-call"
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Keep"
                        accessibleName: "Keep call"
                        onClicked: detail.confirmingDelete = false
                        contentItem: KitText {
                            text: "Keep"
                            textFormat: Text.PlainText
                            color: detail.palette.accentBright
                            font.pointSize: GhostTheme.type12
                            font.weight: Font.Medium
                        }
                    }
                }
            }
        }
        Item { width: 1; height: 16 }

        // The title block.
        Column {
            width: parent.width
            spacing: GhostTheme.space6
            KitText {
                objectName: "call-title"
                width: parent.width
                text: callPage.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: detail.palette.textPrimary
                font.pointSize: GhostTheme.points(24)
                font.bold: true
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Row {
                spacing: GhostTheme.space8
                Repeater {
                    model: [callPage.dateLabel, "\u00b7",
                        detail.recordingLabel.length > 0 ? detail.recordingLabel : callPage.durationLabel]
                    KitText {
                        required property string modelData
                        objectName: "call-meta"
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData
                        textFormat: Text.PlainText
                        color: detail.palette.textSecondary
                        font.pointSize: GhostTheme.type12_5
                    }
                }
                CallLensControl {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: callPage.hasSummary
                    palette: detail.palette
                    page: callPage
                    phase: detail.phase
                }
            }
        }

        // The retry banner.
        Item { width: 1; height: detail.showsRetry ? 12 : 0 }
        // Made the first time the call's processing can be tried again.
        KeptLoader {
            shown: detail.showsRetry
            sourceComponent: CallsRecordButton {
                objectName: "retry-processing"
                palette: detail.palette
                text: "Retry processing"
                accessibleName: "Retry processing"
                topPadding: GhostTheme.space9
                bottomPadding: GhostTheme.space9
                onClicked: callPage.retry()
                contentItem: Row {
                    spacing: GhostTheme.space6
                    SymbolGlyph {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "arrow.clockwise"
                        size: GhostTheme.type11
                        weight: Font.DemiBold
                        color: "white"
                    }
                    KitText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Retry processing"
                        textFormat: Text.PlainText
                        color: "white"
                        font.pointSize: GhostTheme.type12_5
                        font.weight: Font.DemiBold
                    }
                }
            }
        }

        // The follow-up e-mail's card, edited and sent through the page's own assistant model.
        Item { width: 1; height: callPage.followUp.shows ? 14 : 0 }
        Loader {
            objectName: "follow-up-card"
            width: Math.min(parent.width, 560)
            active: callPage.followUp.shows
            visible: active
            sourceComponent: Component {
                EmailActionCard {
                    palette: detail.palette
                    viewModel: callPage.followUp.host
                    draftId: callPage.followUp.draftID
                    draft: callPage.followUp.draft
                }
            }
        }

        // The offer to add the shared call to a session its channel already has.
        Item { width: 1; height: detail.viewModel && detail.viewModel.shareOffer.hasOffer ? 14 : 0 }
        // Made the first time a share finds such a session.
        KeptLoader {
            objectName: "share-offer"
            width: parent.width
            shown: detail.viewModel !== null && detail.viewModel.shareOffer.hasOffer
            sourceComponent: CallShareOfferCard {
                palette: detail.palette
                viewModel: detail.viewModel
            }
        }
        Item { width: 1; height: 16 }

        // The topic tabs.
        Flickable {
            objectName: "topic-strip"
            width: parent.width
            height: 34
            contentWidth: tabs.implicitWidth
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Row {
                id: tabs
                spacing: GhostTheme.space6
                Repeater {
                    model: callPage.topics
                    CallTopicTab {
                        required property string rowId
                        required property int index
                        objectName: "topic-" + rowId
                        required property string tint
                        palette: detail.palette
                        tintColor: topicContent.tint(tint)
                        active: index === detail.activeRow
                        onClicked: detail.selectedTopicID = rowId
                    }
                }
            }
        }
        Item { width: 1; height: 12 }
    }

    // The active topic's card.
    HubCardBackground {
        objectName: "topic-card"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: top.bottom
        anchors.bottom: parent.bottom
        anchors.leftMargin: GhostTheme.space28
        anchors.rightMargin: GhostTheme.space28
        anchors.bottomMargin: GhostTheme.space22
        palette: detail.palette
        radius: GhostTheme.radius18
        CallTopicContent {
            id: topicContent
            anchors.fill: parent
            palette: detail.palette
            page: callPage
            recording: detail.recordingLabel.length > 0
            topic: {
                callPage.topics.count
                callPage.derivations
                return detail.topicAt(detail.activeRow)
            }
        }
    }

    // The recap sheet, made the first time the page holds a recap model and kept from then on:
    // a call only read never builds it.
    Loader {
        readonly property bool wanted: callPage.recapMail.sheet !== null
        active: false
        onWantedChanged: if (wanted) active = true
        Component.onCompleted: if (wanted) active = true
        sourceComponent: Component {
            Item {
                EmailRecapSheet {
                    palette: detail.palette
                    model: callPage.recapMail.sheet
                }
            }
        }
    }
}
