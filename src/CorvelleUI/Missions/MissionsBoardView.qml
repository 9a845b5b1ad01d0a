import QtQuick
import QtQuick.Controls
import CorvelleUI

// The missions board: a header, then one block per trail (a caption over a card of mission
// rows threaded on a line through their nodes), side quests last and dimmed. Each row shows its
// title and description, a pin control while pinned or under the pointer, its progress ring or
// completion date, and the coat it earns. Pins and unpins through the model; nothing animates.
Item {
    id: board
    property hubPalette palette: HubPalettes.day
    // What the room's drill-in hands over: the model, the companion's name and the room's own
    // reduce-motion flag (used when no override is set here).
    property QtObject model: null
    property string ghostName
    property var reduceMotion: null
    property MissionsViewModel viewModel: model
    // Where earned coats get their look; without it they draw in the classic one.
    property SkinStyles styles: null
    // The mission row under the pointer, or "".
    property string hoveredID: ""

    readonly property real lineOpacity: palette.isDark ? 0.12 : 0.10

    function togglePin(missionID, pinned) {
        if (pinned)
            board.viewModel.unpin()
        else
            board.viewModel.pin(missionID)
    }

    Column {
        id: page
        x: 28
        y: 24
        width: board.width - 56
        height: board.height - 48
        spacing: 0

        HubPageHeader {
            width: parent.width
            palette: board.palette
            title: "Little adventures."
            subtitle: "Short trails at your own pace — nothing here ever expires."
        }
        Item {
            width: 1
            height: 18
        }

        Flickable {
            id: scroller
            objectName: "missions-scroller"
            width: parent.width
            height: parent.height - y
            contentWidth: width
            contentHeight: trails.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: trails
                width: scroller.width
                spacing: GhostTheme.space16
                Repeater {
                    model: board.viewModel.trails
                    delegate: trailBlock
                }
            }
        }
    }

    Component {
        id: trailBlock
        Column {
            id: block
            required property var modelData
            readonly property string trailID: modelData.id
            objectName: "trail-" + trailID
            width: trails.width
            spacing: GhostTheme.space6
            Accessible.role: Accessible.Grouping
            Accessible.name: modelData.title

            Row {
                spacing: GhostTheme.space8
                KitText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: block.modelData.title.toUpperCase()
                    textFormat: Text.PlainText
                    color: board.palette.textSecondary
                    font.pointSize: GhostTheme.type10_5
                    font.weight: Font.DemiBold
                    font.letterSpacing: 1.5
                    Accessible.ignored: true
                }
                Rectangle {
                    objectName: "side-quest-badge"
                    visible: block.modelData.isSideQuest
                    anchors.verticalCenter: parent.verticalCenter
                    width: badgeText.implicitWidth + 14
                    height: badgeText.implicitHeight + 6
                    radius: height / 2
                    color: GhostTheme.shade(board.palette.hairline, board.palette.isDark ? 0.08 : 0.06)
                    KitText {
                        id: badgeText
                        anchors.centerIn: parent
                        text: "SIDE QUEST"
                        textFormat: Text.PlainText
                        color: board.palette.textTertiary
                        font.pointSize: GhostTheme.type8_5
                        font.weight: Font.DemiBold
                        font.letterSpacing: 0.8
                    }
                }
            }

            Item {
                objectName: "trail-card"
                width: parent.width
                height: rows.implicitHeight + 16
                opacity: block.modelData.isSideQuest ? 0.82 : 1
                HubCardBackground {
                    anchors.fill: parent
                    palette: board.palette
                    radius: GhostTheme.radius16
                }
                // Every mission row is made here; only this trail's take space.
                Column {
                    id: rows
                    readonly property string trailID: block.trailID
                    y: 8
                    width: parent.width
                    Repeater {
                        model: board.viewModel.missions
                        delegate: missionRow
                    }
                }
            }
        }
    }

    Component {
        id: missionRow
        Item {
            id: row
            required property string rowId
            readonly property string missionID: rowId
            required property string trail
            required property bool isSideQuest
            required property string title
            required property string detail
            required property string progressLabel
            required property real ringFraction
            required property bool complete
            required property string completedLabel
            required property bool pinned
            required property bool hasReward
            required property string rewardSkinID
            required property string rewardName
            required property bool rewardEarned
            required property bool firstInTrail
            required property bool lastInTrail
            required property string accessibleLabel
            readonly property bool inTrail: parent !== null && trail === parent.trailID
            readonly property bool hovered: board.hoveredID === missionID
            readonly property bool showsPin: !complete && (pinned || hovered)

            objectName: "mission-" + missionID
            visible: inTrail
            width: parent ? parent.width : 0
            height: inTrail ? 56 : 0
            Accessible.role: Accessible.ListItem
            Accessible.name: accessibleLabel

            MouseArea {
                objectName: "mission-hover"
                anchors.fill: parent
                hoverEnabled: true
                acceptedButtons: Qt.RightButton
                onEntered: board.hoveredID = row.missionID
                onExited: if (board.hoveredID === row.missionID) board.hoveredID = ""
                onClicked: if (!row.complete) menu.popup()
            }
            Menu {
                id: menu
                objectName: "mission-menu"
                MenuItem {
                    text: row.pinned ? "Unpin" : "Pin this mission"
                    onTriggered: board.togglePin(row.missionID, row.pinned)
                }
            }

            // The node on the trail line.
            Item {
                id: node
                x: 14
                width: 16
                height: parent.height
                Rectangle {
                    objectName: "trail-line-up"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 1.5
                    height: parent.height / 2
                    color: GhostTheme.shade(board.palette.hairline, board.lineOpacity)
                    opacity: row.firstInTrail ? 0 : 1
                }
                Rectangle {
                    objectName: "trail-line-down"
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: parent.height / 2
                    width: 1.5
                    height: parent.height / 2
                    color: GhostTheme.shade(board.palette.hairline, board.lineOpacity)
                    opacity: row.lastInTrail ? 0 : 1
                }
                Rectangle {
                    objectName: row.complete ? "node-complete" : row.ringFraction > 0 ? "node-started" : "node-fresh"
                    anchors.centerIn: parent
                    readonly property real size: row.complete ? 12 : row.ringFraction > 0 ? 11 : 9
                    width: size
                    height: size
                    radius: size / 2
                    color: row.complete ? GhostTheme.shade(board.palette.royal, 0.9) : board.palette.cardFill
                    border.width: row.complete ? 0 : row.ringFraction > 0 ? 1.5 : 1.2
                    border.color: row.ringFraction > 0 ? board.palette.royal
                        : GhostTheme.shade(board.palette.hairline, 0.25)
                    Text {
                        visible: row.complete
                        anchors.centerIn: parent
                        text: GhostTheme.glyph("checkmark")
                        font.family: GhostTheme.symbolFontFamily
                        font.pointSize: GhostTheme.type8
                        font.bold: true
                        color: board.palette.isDark ? Qt.rgba(0, 0, 0, 0.65) : "white"
                    }
                }
            }

            Column {
                id: texts
                anchors.left: node.right
                anchors.leftMargin: GhostTheme.space12
                anchors.right: trailing.left
                anchors.rightMargin: GhostTheme.space8
                anchors.verticalCenter: parent.verticalCenter
                spacing: GhostTheme.space3
                KitText {
                    objectName: "mission-title"
                    width: parent.width
                    text: row.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: row.isSideQuest ? board.palette.textSecondary : board.palette.textPrimary
                    font.pointSize: GhostTheme.type12_5
                    font.weight: Font.DemiBold
                }
                KitText {
                    objectName: "mission-detail"
                    width: parent.width
                    text: row.detail
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: board.palette.textSecondary
                    font.pointSize: GhostTheme.type11
                }
            }

            Row {
                id: trailing
                anchors.right: parent.right
                anchors.rightMargin: GhostTheme.space14
                anchors.verticalCenter: parent.verticalCenter
                spacing: GhostTheme.space12

                AbstractButton {
                    id: pinButton
                    objectName: "mission-pin"
                    visible: row.showsPin
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    Accessible.role: Accessible.Button
                    Accessible.name: (row.pinned ? "Unpin " : "Pin ") + row.title
                    onClicked: board.togglePin(row.missionID, row.pinned)
                    contentItem: Text {
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        text: GhostTheme.glyph(row.pinned ? "pin.fill" : "pin")
                        font.family: GhostTheme.symbolFontFamily
                        font.pointSize: GhostTheme.type12
                        color: row.pinned ? board.palette.accentBright : board.palette.textTertiary
                    }
                }

                Row {
                    objectName: "mission-completed"
                    visible: row.complete
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: GhostTheme.space5
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: GhostTheme.glyph("checkmark.circle.fill")
                        font.family: GhostTheme.symbolFontFamily
                        font.pointSize: GhostTheme.type12
                        color: GhostTheme.shade(board.palette.royal, 0.8)
                    }
                    KitText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.completedLabel
                        textFormat: Text.PlainText
                        color: board.palette.textTime
                        font.pointSize: GhostTheme.type11
                    }
                }

                Row {
                    objectName: "mission-progress"
                    visible: !row.complete && row.progressLabel.length > 0
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: GhostTheme.space7
                    ProgressRingPainter {
                        objectName: "mission-ring"
                        width: 18
                        height: 18
                        anchors.verticalCenter: parent.verticalCenter
                        fraction: row.ringFraction
                        track: GhostTheme.shade(board.palette.hairline, 0.12)
                        fill: board.palette.royal
                    }
                    KitText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.progressLabel
                        textFormat: Text.PlainText
                        color: board.palette.textSecondary
                        font.pointSize: GhostTheme.type11
                    }
                }

                Rectangle {
                    objectName: "mission-reward"
                    visible: row.hasReward
                    anchors.verticalCenter: parent.verticalCenter
                    width: chipRow.implicitWidth + 18
                    height: chipRow.implicitHeight + 10
                    radius: height / 2
                    color: GhostTheme.shade(board.palette.hairline, board.palette.isDark ? 0.07 : 0.05)
                    Row {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: GhostTheme.space6
                        Item {
                            width: 17
                            height: 19
                            anchors.verticalCenter: parent.verticalCenter
                            SkinMiniBody {
                                objectName: "reward-figure"
                                visible: row.rewardEarned
                                anchors.fill: parent
                                skinID: row.rewardSkinID
                                styles: board.styles
                            }
                            ZibGlyphBody {
                                objectName: "reward-silhouette"
                                visible: !row.rewardEarned
                                anchors.fill: parent
                                fill: GhostTheme.shade(board.palette.textPrimary, 0.14)
                            }
                        }
                        KitText {
                            objectName: "reward-name"
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.rewardName
                            textFormat: Text.PlainText
                            color: row.rewardEarned ? board.palette.textSecondary : board.palette.textTertiary
                            font.pointSize: GhostTheme.type10
                            font.weight: Font.Medium
                        }
                    }
                }
            }
        }
    }
}
