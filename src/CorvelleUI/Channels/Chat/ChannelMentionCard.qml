import QtQuick
import CorvelleUI

// The suggestion card above the chat composer: six rows at a time of the companion and the
// matching members, scrolled so that the highlighted row stays in view. A click inserts the
// row's mention; the keys are the composer's.
Item {
    id: card
    property hubPalette palette: HubPalettes.day
    // The tab's ChannelChatViewModel.
    property QtObject chat: null
    readonly property real rowHeight: 30
    readonly property alias list: rows

    objectName: "channel-mention-autocomplete"
    implicitHeight: (chat ? chat.mentions.shownRows : 0) * rowHeight + 8
    Accessible.role: Accessible.List
    Accessible.name: chat ? chat.mentions.label : ""

    Rectangle {
        anchors.fill: parent
        radius: GhostTheme.radius10
        antialiasing: true
        color: card.palette.isDark ? GhostTheme.ink : "white"
        border.width: 1
        border.color: card.palette.cardHairline
    }

    ListView {
        id: rows
        objectName: "mention-rows"
        anchors.fill: parent
        anchors.margins: GhostTheme.space4
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: card.chat ? card.chat.mentions.rows : null
        delegate: HubButton {
            id: suggestion
            required property int index
            required property string identifier
            required property bool isZibbo
            required property string handle
            required property string detail
            required property string initials
            required property string accessibleLabel
            required property bool highlighted

            objectName: identifier
            width: ListView.view.width
            height: card.rowHeight
            accessibleName: accessibleLabel
            selected: highlighted
            focusPolicy: Qt.NoFocus
            onClicked: card.chat.mentions.accept(index)

            background: Rectangle {
                radius: GhostTheme.radius7
                antialiasing: true
                color: suggestion.isZibbo
                    ? GhostTheme.shade(card.palette.royal, suggestion.highlighted ? 0.18 : 0.06)
                    : suggestion.highlighted ? GhostTheme.shade(card.palette.royal, 0.14) : "transparent"
            }
            contentItem: Item {
                Row {
                    x: 10
                    width: parent.width - 20
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: GhostTheme.space8
                    Loader {
                        anchors.verticalCenter: parent.verticalCenter
                        sourceComponent: suggestion.isZibbo ? zibboBadge : memberBadge
                    }
                    KitText {
                        id: handleText
                        objectName: "mention-handle"
                        anchors.verticalCenter: parent.verticalCenter
                        text: suggestion.handle
                        textFormat: Text.PlainText
                        color: suggestion.isZibbo || suggestion.highlighted ? card.palette.royal : card.palette.textPrimary
                        font.pointSize: GhostTheme.type12_5
                        font.weight: suggestion.isZibbo ? Font.DemiBold : Font.Medium
                        Accessible.ignored: true
                    }
                    KitText {
                        objectName: "mention-detail"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: text.length > 0
                        width: Math.max(0, Math.min(implicitWidth, parent.width - 28 - handleText.width - 16))
                        text: suggestion.detail
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                        color: card.palette.textTertiary
                        font.pointSize: GhostTheme.type11
                        Accessible.ignored: true
                    }
                }
                Component {
                    id: zibboBadge
                    ChannelZibboAvatar { palette: card.palette; diameter: 20 }
                }
                Component {
                    id: memberBadge
                    ChannelAvatarBadge {
                        palette: card.palette
                        initials: suggestion.initials
                        diameter: 20
                        Accessible.ignored: true
                    }
                }
            }
        }
    }

    // The highlight stays in view as the arrows move it past the shown rows.
    function showHighlight() {
        if (chat && chat.mentions.highlightIndex >= 0 && chat.mentions.highlightIndex < rows.count)
            rows.positionViewAtIndex(chat.mentions.highlightIndex, ListView.Contain)
    }
    Connections {
        target: card.chat ? card.chat.mentions : null
        function onChanged() { Qt.callLater(card.showHighlight) }
    }
}
