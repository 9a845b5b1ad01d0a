import QtQuick
import CorvelleUI

// One meeting in its day column: the type's dot and emoji, the start and the title (two lines at
// most), up to three attendees' initials and "+r"; under it, when there is something to act on,
// "Join" to the Meet call and "Not synced yet" with its Retry. The card body opens the editor.
// `card` is one of the model's day cards.
Item {
    id: meetingCard
    property hubPalette palette: HubPalettes.day
    property QtObject agenda: null
    property var card: ({})
    // Where "Join" goes; the desktop's when unset.
    property LinkOpener opener: null
    readonly property bool hasSyncRow: card.meetURL !== "" || card.needsSyncRetry
    readonly property color faint: palette.isDark ? Qt.rgba(1, 1, 1, 0.06)
        : Qt.rgba(GhostTheme.ink.r, GhostTheme.ink.g, GhostTheme.ink.b, 0.05)

    objectName: "agenda-card-" + card.id
    implicitHeight: body.height + (hasSyncRow ? syncRow.height + 8 : 0)
    height: implicitHeight

    Rectangle {
        anchors.fill: parent
        radius: GhostTheme.radius10
        antialiasing: true
        color: meetingCard.palette.isDark ? Qt.rgba(1, 1, 1, 0.05) : "white"
        border.width: 1
        border.color: meetingCard.palette.cardHairline
    }

    HubButton {
        id: body
        objectName: "agenda-meeting-" + meetingCard.card.id
        width: parent.width
        height: bodyColumn.implicitHeight + 18
        accessibleName: meetingCard.card.accessibilityLabel
        onClicked: meetingCard.agenda.editor.editMeetingWithID(meetingCard.card.id)
        contentItem: Item {
            Accessible.ignored: true
            Column {
                id: bodyColumn
                x: 9
                y: 9
                width: parent.width - 18
                spacing: GhostTheme.space5
                Row {
                    spacing: GhostTheme.space5
                    Rectangle {
                        objectName: "agenda-type-dot"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 8
                        height: 8
                        radius: GhostTheme.radius4
                        antialiasing: true
                        color: meetingCard.palette.meetingTypeColor(meetingCard.card.color)
                    }
                    Text {
                        objectName: "agenda-type-emoji"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: meetingCard.card.emoji !== ""
                        text: meetingCard.card.emoji
                        textFormat: Text.PlainText
                        font.pointSize: GhostTheme.type10
                        Accessible.ignored: true
                    }
                    KitText {
                        objectName: "agenda-card-time"
                        anchors.verticalCenter: parent.verticalCenter
                        text: meetingCard.card.time
                        textFormat: Text.PlainText
                        color: meetingCard.palette.textSecondary
                        font.pointSize: GhostTheme.type10_5
                        font.weight: Font.DemiBold
                        Accessible.ignored: true
                    }
                }
                KitText {
                    objectName: "agenda-card-title"
                    width: parent.width
                    text: meetingCard.card.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: meetingCard.palette.textPrimary
                    font.pointSize: GhostTheme.type12
                    font.weight: Font.DemiBold
                    Accessible.ignored: true
                }
                Row {
                    objectName: "agenda-card-badges"
                    visible: meetingCard.card.badges.length > 0
                    spacing: -5
                    Repeater {
                        model: meetingCard.card.badges
                        delegate: Rectangle {
                            required property string modelData
                            objectName: "agenda-badge"
                            width: 18
                            height: 18
                            radius: GhostTheme.radius9
                            antialiasing: true
                            color: Qt.rgba(meetingCard.palette.accent.r, meetingCard.palette.accent.g,
                                           meetingCard.palette.accent.b, 0.18)
                            border.width: 1
                            border.color: Qt.rgba(meetingCard.palette.royal.r, meetingCard.palette.royal.g,
                                                  meetingCard.palette.royal.b, 0.25)
                            KitText {
                                anchors.centerIn: parent
                                text: parent.modelData
                                textFormat: Text.PlainText
                                color: meetingCard.palette.accentBright
                                font.pointSize: GhostTheme.type8
                                font.weight: Font.DemiBold
                            }
                        }
                    }
                    Item {
                        visible: meetingCard.card.more !== ""
                        width: 25
                        height: 18
                        Rectangle {
                            objectName: "agenda-badge-more"
                            x: 7
                            width: 18
                            height: 18
                            radius: GhostTheme.radius9
                            antialiasing: true
                            color: meetingCard.faint
                            KitText {
                                objectName: "agenda-badge-more-text"
                                anchors.centerIn: parent
                                text: meetingCard.card.more
                                textFormat: Text.PlainText
                                color: meetingCard.palette.textTertiary
                                font.pointSize: GhostTheme.type8
                                font.weight: Font.DemiBold
                            }
                        }
                    }
                }
            }
        }
    }

    Row {
        id: syncRow
        objectName: "agenda-sync-row"
        visible: meetingCard.hasSyncRow
        anchors.top: body.bottom
        x: 9
        width: parent.width - 18
        height: 20
        spacing: GhostTheme.space6

        HubButton {
            objectName: "agenda-join-" + meetingCard.card.id
            visible: meetingCard.card.meetURL !== ""
            anchors.verticalCenter: parent.verticalCenter
            accessibleName: "Join the Google Meet call"
            onClicked: {
                if (meetingCard.opener)
                    meetingCard.opener.open(meetingCard.card.meetURL)
                else
                    meetingCard.agenda.openMeetLink(meetingCard.card.id)
            }
            contentItem: Item {
                implicitWidth: joinRow.implicitWidth + 16
                implicitHeight: 20
                Accessible.ignored: true
                Rectangle {
                    anchors.fill: parent
                    radius: height / 2
                    antialiasing: true
                    color: meetingCard.palette.royal
                }
                Row {
                    id: joinRow
                    anchors.centerIn: parent
                    spacing: GhostTheme.space3
                    SymbolGlyph {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "video.fill"
                        size: GhostTheme.type8
                        weight: Font.DemiBold
                        color: "white"
                    }
                    KitText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Join"
                        textFormat: Text.PlainText
                        color: "white"
                        font.pointSize: GhostTheme.type10
                        font.weight: Font.DemiBold
                    }
                }
            }
        }
        KitText {
            objectName: "agenda-not-synced-" + meetingCard.card.id
            visible: meetingCard.card.needsSyncRetry
            anchors.verticalCenter: parent.verticalCenter
            text: "Not synced yet"
            textFormat: Text.PlainText
            color: meetingCard.palette.textTertiary
            font.pointSize: GhostTheme.type9_5
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        HubButton {
            objectName: "agenda-retry-sync-" + meetingCard.card.id
            visible: meetingCard.card.needsSyncRetry
            enabled: !meetingCard.card.retrying
            anchors.verticalCenter: parent.verticalCenter
            accessibleName: "Retry the Google sync"
            onClicked: meetingCard.agenda.sync.retrySync(meetingCard.card.id)
            contentItem: KitText {
                text: "Retry"
                textFormat: Text.PlainText
                color: meetingCard.palette.royal
                opacity: parent.enabled ? 1 : 0.5
                font.pointSize: GhostTheme.type9_5
                font.weight: Font.DemiBold
                Accessible.ignored: true
            }
        }
    }
}
