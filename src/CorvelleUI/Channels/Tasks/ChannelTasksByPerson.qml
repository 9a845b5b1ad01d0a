import QtQuick
import QtQuick.Controls
import CorvelleUI

// The by-person layout: one card per assignee (their badge, address or initials, the open and
// done counts and a follow-up menu) holding their tasks as ordinary task cards, in one lazy list
// over the pane's flattened rows (a person's header, their cards, the card's end), so a long
// board makes only the cards in view. With nobody assigned it shows "Nothing here yet.".
ListView {
    id: layout
    required property QtObject pane
    property hubPalette palette: HubPalettes.day
    property color amber: Qt.rgba(0.85, 0.55, 0.28, 1)

    objectName: "channel-tasks-by-person"
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    keyNavigationEnabled: true
    activeFocusOnTab: true
    // Up and Down step through the rows; Home and End reach the first and the last.
    Keys.onPressed: event => {
        if (count > 0 && (event.key === Qt.Key_Home || event.key === Qt.Key_End)) {
            currentIndex = event.key === Qt.Key_Home ? 0 : count - 1
            positionViewAtIndex(currentIndex, event.key === Qt.Key_Home ? ListView.Beginning : ListView.End)
            event.accepted = true
        }
    }
    model: pane.personRows
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOff }

    // The slice of a person's card behind one row: the top of the rounded surface behind the
    // header, its sides behind a task, its bottom behind the end.
    component CardSlice: Item {
        id: slice
        property string kind
        clip: true
        readonly property real overhang: 30
        Rectangle {
            x: 0
            width: slice.width
            y: slice.kind === "header" ? 0 : -slice.overhang
            height: slice.height + (slice.kind === "card" ? 2 * slice.overhang : slice.overhang)
            radius: GhostTheme.radius15
            color: layout.palette.cardFill
            border.width: 1
            border.color: layout.palette.cardHairline
        }
    }

    delegate: Item {
        id: row
        required property var model
        required property int index
        width: layout.width
        height: model.kind === "header" ? 46 : model.kind === "card" ? taskCard.height + 10
              : model.kind === "end" ? 2 + 12 + (index === layout.count - 1 ? 0 : 12)
              : 52

        CardSlice {
            kind: row.model.kind
            visible: kind !== "empty"
            width: row.width
            height: row.model.kind === "end" ? 14 : row.height
        }
        // The header: badge, name, counts and the follow-up menu, then the card's rule.
        Item {
            objectName: "channel-person-card-" + row.model.personID
            visible: row.model.kind === "header"
            anchors.fill: parent
            Accessible.role: Accessible.Grouping
            Accessible.name: row.model.personLabel || ""
            ChannelAvatarBadge {
                id: badge
                x: 12
                y: 12
                palette: layout.palette
                initials: row.model.personInitials || ""
                diameter: 24
                emphasised: row.model.personIsMe || false
            }
            KitText {
                anchors.left: badge.right
                anchors.leftMargin: GhostTheme.space8
                anchors.right: chips.left
                anchors.rightMargin: GhostTheme.space8
                anchors.verticalCenter: badge.verticalCenter
                text: row.model.personName || ""
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                color: layout.palette.textPrimary
                font.pointSize: GhostTheme.type13
                font.weight: Font.DemiBold
                Accessible.ignored: true
            }
            Row {
                id: chips
                anchors.right: parent.right
                anchors.rightMargin: GhostTheme.space12
                anchors.verticalCenter: badge.verticalCenter
                spacing: GhostTheme.space8
                Repeater {
                    model: [{ text: (row.model.openCount || 0) + " open", tint: layout.palette.royal },
                            { text: (row.model.doneCount || 0) + " done", tint: layout.palette.textTertiary }]
                    Rectangle {
                        required property var modelData
                        anchors.verticalCenter: parent.verticalCenter
                        width: chipText.implicitWidth + 14
                        height: 18
                        radius: height / 2
                        color: GhostTheme.shade(modelData.tint, 0.12)
                        Accessible.ignored: true
                        KitText {
                            id: chipText
                            anchors.centerIn: parent
                            text: parent.modelData.text
                            textFormat: Text.PlainText
                            color: parent.modelData.tint
                            font.pointSize: GhostTheme.type10_5
                            font.weight: Font.DemiBold
                        }
                    }
                }
                HubButton {
                    id: followUp
                    objectName: "channel-person-followup-" + row.model.personID
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 18
                    accessibleName: row.model.followUpLabel || ""
                    contentItem: IconMenuLabel { palette: layout.palette }
                    onClicked: followUpMenu.popup(followUp, 0, followUp.height)
                    Menu {
                        id: followUpMenu
                        MenuItem {
                            objectName: "channel-followup-member-" + row.model.personID
                            text: "Send follow-up email"
                            onTriggered: layout.pane.sendMemberFollowUp(row.model.personID)
                        }
                    }
                }
            }
            Rectangle {
                y: parent.height - 1
                x: 1
                width: parent.width - 2
                height: 1
                color: layout.palette.cardHairline
            }
        }
        Loader {
            id: taskCard
            active: row.model.kind === "card"
            visible: active
            x: 12
            y: 10
            width: row.width - 24
            sourceComponent: ChannelTaskCard {
                pane: layout.pane
                task: row.model
                palette: layout.palette
                amber: layout.amber
            }
        }
        // Nobody has a task.
        Item {
            visible: row.model.kind === "empty"
            anchors.fill: parent
            HubCardBackground {
                anchors.fill: parent
                palette: layout.palette
                radius: GhostTheme.radius15
            }
            KitText {
                objectName: "channel-tasks-by-person-empty"
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                text: "Nothing here yet."
                textFormat: Text.PlainText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                color: layout.palette.textTertiary
                font.pointSize: GhostTheme.type12
            }
        }
    }
}
