import QtQuick
import QtQuick.Controls
import CorvelleUI

// The channel page's header: "#" and the channel's name on one line, then the members as
// overlapping avatars (at most eight; the user's own emphasised) or "Just you so far.", and at
// the row's end the field and button that add a member by e-mail, with the error under them.
Column {
    id: header
    property hubPalette palette: HubPalettes.day
    property QtObject page: null
    property QtObject shell: null
    property color amber: Qt.rgba(0.85, 0.55, 0.28, 1)

    spacing: GhostTheme.space12

    Item {
        id: titleRow
        objectName: "channel-title-row"
        width: parent.width
        height: name.implicitHeight
        Accessible.role: Accessible.Heading
        Accessible.name: header.shell ? header.shell.channelLabel : ""

        SymbolGlyph {
            id: hash
            anchors.baseline: name.baseline
            symbol: "number"
            size: GhostTheme.type26
            weight: Font.DemiBold
            color: header.palette.royal
        }
        KitText {
            id: name
            objectName: "channel-title"
            anchors.left: hash.right
            anchors.leftMargin: GhostTheme.space8
            anchors.right: parent.right
            text: header.page ? header.page.channelName : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: header.palette.textPrimary
            font.pointSize: GhostTheme.points(38)
            font.weight: Font.Bold
            font.letterSpacing: -1.2
            Accessible.ignored: true
        }
    }

    Item {
        id: memberRow
        width: parent.width
        height: Math.max(26, addControls.height)

        KitText {
            objectName: "channel-members-empty"
            anchors.verticalCenter: parent.verticalCenter
            visible: !header.shell || header.shell.memberCount === 0
            text: "Just you so far."
            textFormat: Text.PlainText
            color: header.palette.textTertiary
            font.pointSize: GhostTheme.type12
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Row {
            objectName: "channel-members"
            anchors.verticalCenter: parent.verticalCenter
            visible: header.shell !== null && header.shell.memberCount > 0
            spacing: -6
            Accessible.role: Accessible.Grouping
            Accessible.name: header.shell ? header.shell.membersLabel : ""
            Repeater {
                model: header.shell ? header.shell.avatars : []
                ChannelAvatarBadge {
                    required property var modelData
                    // The member's address, or the user id without one.
                    readonly property string tooltip: modelData.tooltip
                    objectName: "channel-member-" + modelData.userID
                    palette: header.palette
                    initials: modelData.initials
                    emphasised: modelData.emphasised
                    diameter: 26
                    ToolTip.visible: avatarHover.hovered
                    ToolTip.text: tooltip
                    HoverHandler { id: avatarHover }
                }
            }
        }

        Column {
            id: addControls
            anchors.right: parent.right
            anchors.top: parent.top
            spacing: GhostTheme.space4
            Row {
                anchors.right: parent.right
                spacing: GhostTheme.space8
                ChannelTextField {
                    id: addField
                    objectName: "channel-add-member-field"
                    width: 190
                    anchors.verticalCenter: parent.verticalCenter
                    palette: header.palette
                    placeholder: "Add member by email"
                    text: header.page ? header.page.memberForm.email : ""
                    onTextEdited: if (header.page) header.page.memberForm.email = text
                    onAccepted: if (header.page) header.page.memberForm.add()
                }
                HubButton {
                    objectName: "channel-add-member"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Add member"
                    enabled: header.page !== null && !header.page.memberForm.isAdding
                    contentItem: CapsuleButtonLabel {
                        palette: header.palette
                        title: "Add member"
                        busy: header.page !== null && header.page.memberForm.isAdding
                    }
                    onClicked: header.page.memberForm.add()
                }
            }
            KitText {
                objectName: "channel-add-member-error"
                anchors.right: parent.right
                visible: text.length > 0
                text: header.page ? header.page.memberForm.error : ""
                textFormat: Text.PlainText
                color: header.amber
                font.pointSize: GhostTheme.type11
                Accessible.role: Accessible.StaticText
                Accessible.name: "Add member error: " + text
            }
        }
    }
}
