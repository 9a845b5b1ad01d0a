import QtQuick
import CorvelleUI

// One message of the channel chat, as the feed describes it: a companion reply on the left
// with its avatar and a bordered royal-tinted bubble; a member's message on the left with an
// initials badge, or the user's own on the right in solid royal; a message that mentions the
// user on a tinted band. A body with mentions is drawn by ChannelMessageText, any other as plain
// text. The row is one accessible element with the feed's label. Made lazily by the list.
Item {
    id: row
    required property int index
    required property string messageID
    required property string content
    required property bool isZibbo
    required property bool isMine
    required property bool mentionsMe
    required property string authorName
    required property string avatarInitials
    required property string timeLabel
    required property string accessibleLabel
    required property var bodyRuns
    required property bool hasMentionRuns

    property hubPalette palette: HubPalettes.day
    // The far edge no bubble comes closer to.
    readonly property real farGap: 56
    readonly property bool banded: !isZibbo && mentionsMe
    readonly property real bandX: banded ? 8 : 0
    readonly property real bandY: banded ? 6 : 0
    readonly property bool hasAvatar: !isMine
    readonly property real avatarSpace: hasAvatar ? 26 + 8 : 0
    readonly property real bubbleLimit: Math.max(40, width - 2 * bandX - farGap - avatarSpace)
    readonly property real textLimit: bubbleLimit - 24

    objectName: isZibbo ? "channel-zibbo-message-" + messageID : ""
    implicitHeight: column.height + 2 * bandY
    Accessible.role: Accessible.StaticText
    Accessible.name: accessibleLabel

    Rectangle {
        objectName: "mention-band"
        anchors.fill: parent
        visible: row.banded
        radius: GhostTheme.radius12
        color: GhostTheme.shade(row.palette.royal, row.palette.isDark ? 0.12 : 0.07)
        antialiasing: true
    }

    Loader {
        objectName: "zibbo-avatar"
        active: row.isZibbo
        x: row.bandX
        y: row.bandY
        sourceComponent: ChannelZibboAvatar { palette: row.palette; diameter: 26 }
    }
    Loader {
        objectName: "member-avatar"
        active: !row.isZibbo && !row.isMine
        x: row.bandX
        y: row.bandY
        sourceComponent: ChannelAvatarBadge {
            palette: row.palette
            initials: row.avatarInitials
            diameter: 26
            Accessible.ignored: true
        }
    }

    Column {
        id: column
        objectName: "message-column"
        spacing: GhostTheme.space3
        y: row.bandY
        x: row.isMine ? row.width - row.bandX - width : row.bandX + row.avatarSpace
        width: Math.max(header.width, bubble.width)

        Row {
            id: header
            objectName: "message-header"
            spacing: GhostTheme.space6
            anchors.right: row.isMine ? parent.right : undefined
            KitText {
                id: author
                objectName: "message-author"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, row.bubbleLimit - time.implicitWidth - 6)
                text: row.authorName
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                maximumLineCount: 1
                color: row.isZibbo ? row.palette.royal : row.palette.textSecondary
                font.pointSize: GhostTheme.type10_5
                font.weight: Font.DemiBold
                Accessible.ignored: true
            }
            KitText {
                id: time
                objectName: "message-time"
                anchors.verticalCenter: parent.verticalCenter
                text: row.timeLabel
                textFormat: Text.PlainText
                color: row.palette.textTertiary
                font.pointSize: GhostTheme.type10
                Accessible.ignored: true
            }
        }

        Rectangle {
            id: bubble
            objectName: "message-bubble"
            anchors.right: row.isMine ? parent.right : undefined
            width: body.item ? body.item.width + 24 : 24
            height: body.item ? body.item.height + 16 : 16
            radius: GhostTheme.radius12
            antialiasing: true
            color: row.isZibbo ? GhostTheme.shade(row.palette.royal, row.palette.isDark ? 0.16 : 0.09)
                 : row.isMine ? row.palette.royal
                 : row.palette.isDark ? Qt.rgba(1, 1, 1, 0.06) : GhostTheme.shade(GhostTheme.ink, 0.04)
            border.width: row.isZibbo ? 1 : 0
            border.color: GhostTheme.shade(row.palette.royal, 0.3)

            Loader {
                id: body
                objectName: "message-body"
                x: 12
                y: 8
                sourceComponent: row.hasMentionRuns && !row.isZibbo ? runsBody : plainBody
            }
        }
    }

    Component {
        id: plainBody
        KitText {
            objectName: "body-text"
            width: Math.min(implicitWidth, row.textLimit)
            text: row.content
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: row.isMine ? Text.AlignRight : Text.AlignLeft
            color: row.isMine ? "white" : row.palette.textPrimary
            font.pointSize: GhostTheme.type13
            Accessible.ignored: true
        }
    }
    Component {
        id: runsBody
        ChannelMessageText {
            objectName: "body-runs"
            width: implicitWidth
            height: implicitHeight
            runs: row.bodyRuns
            maximumWidth: row.textLimit
            alignRight: row.isMine
            color: row.isMine ? "white" : row.palette.textPrimary
            mentionColor: row.isMine ? "white" : row.palette.royal
            pixelSize: 13
            Accessible.ignored: true
        }
    }
}
