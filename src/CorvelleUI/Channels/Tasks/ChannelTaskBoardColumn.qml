import QtQuick
import QtQuick.Controls
import CorvelleUI

// One status column of the board on the hub's card surface: the title in capitals with the
// count, the column's cards in a lazy list that scrolls on its own (the faded example card in an
// empty To do of a channel without tasks, else "Nothing here yet." when empty), and the column's
// composer at the foot. Its rows are the pane's, sorted once per change.
Item {
    id: column
    required property QtObject pane
    required property string status
    required property string columnTitle
    // The column's rows (a HubListModel of the pane).
    required property QtObject tasks
    property hubPalette palette: HubPalettes.day
    property color amber: Qt.rgba(0.85, 0.55, 0.28, 1)
    readonly property bool showsExample: status === "todo" && pane.hasNoTasks
    readonly property alias list: cards

    objectName: "channel-task-column-" + status
    implicitHeight: 320
    Accessible.role: Accessible.Grouping
    Accessible.name: columnTitle + " column, " + tasks.count + " tasks"

    HubCardBackground {
        anchors.fill: parent
        palette: column.palette
        radius: GhostTheme.radius15
    }

    Row {
        id: header
        x: 12
        y: 12
        height: 16
        spacing: GhostTheme.space6
        KitText {
            anchors.verticalCenter: parent.verticalCenter
            text: column.columnTitle.toUpperCase()
            textFormat: Text.PlainText
            color: column.palette.textSecondary
            font.pointSize: GhostTheme.type11
            font.weight: Font.DemiBold
            font.letterSpacing: 1.2
            Accessible.ignored: true
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: count.implicitWidth + 12
            height: 16
            radius: height / 2
            color: GhostTheme.shade(column.palette.royal, 0.12)
            Accessible.ignored: true
            KitText {
                id: count
                objectName: "channel-task-count-" + column.status
                anchors.centerIn: parent
                text: String(column.tasks.count)
                textFormat: Text.PlainText
                color: column.palette.textTertiary
                font.pointSize: GhostTheme.type10_5
                font.weight: Font.DemiBold
            }
        }
    }
    Rectangle {
        id: topRule
        y: header.y + header.height + 10
        width: column.width
        height: 1
        color: column.palette.cardHairline
    }

    ListView {
        id: cards
        objectName: "channel-task-list-" + column.status
        anchors.top: topRule.bottom
        anchors.bottom: bottomRule.top
        width: column.width
        clip: true
        spacing: GhostTheme.space10
        topMargin: GhostTheme.space12
        bottomMargin: GhostTheme.space12
        boundsBehavior: Flickable.StopAtBounds
        keyNavigationEnabled: true
        activeFocusOnTab: true
        // Up and Down step through the cards; Home and End reach the first and the last.
        Keys.onPressed: event => {
            if (cards.count > 0 && (event.key === Qt.Key_Home || event.key === Qt.Key_End)) {
                cards.currentIndex = event.key === Qt.Key_Home ? 0 : cards.count - 1
                cards.positionViewAtIndex(cards.currentIndex, event.key === Qt.Key_Home ? ListView.Beginning : ListView.End)
                event.accepted = true
            }
        }
        // Cards scrolled out are kept and given the rows scrolled in, rather than made anew.
        reuseItems: true
        model: column.tasks
        delegate: ChannelTaskCard {
            id: slot
            required property var model
            // A card kept for reuse is only culled from drawing: hidden, so that assistive
            // technology never reads a task that has left the list.
            property bool kept: false
            ListView.onPooled: slot.kept = true
            ListView.onReused: slot.kept = false
            visible: !slot.kept
            x: 12
            width: cards.width - 24
            pane: column.pane
            task: model
            palette: column.palette
            amber: column.amber
        }
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOff }
    }

    // The example card: a sample that cannot be touched. Only To do ever shows it, so only To do
    // makes it.
    Loader {
        active: column.status === "todo"
        visible: column.showsExample
        anchors.top: topRule.bottom
        anchors.topMargin: GhostTheme.space12
        x: 12
        width: column.width - 24
        sourceComponent: Rectangle {
            objectName: "channel-task-example"
            height: exampleRow.implicitHeight + 20
            opacity: 0.55
            radius: GhostTheme.radius10
            color: column.palette.isDark ? Qt.rgba(1, 1, 1, 0.05) : "white"
            border.width: 1
            border.color: column.palette.cardHairline
            Accessible.role: Accessible.StaticText
            Accessible.name: "Prepare the launch brief · Jul 30 · AN, example"
            Item {
                id: exampleRow
                x: 10
                y: 10
                width: parent.width - 20
                implicitHeight: Math.max(exampleText.implicitHeight, tag.implicitHeight)
                KitText {
                    id: exampleText
                    width: parent.width - tag.width - 6
                    text: "Prepare the launch brief · Jul 30 · AN"
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: column.palette.textPrimary
                    font.pointSize: GhostTheme.type13
                    font.weight: Font.Medium
                    Accessible.ignored: true
                }
                ExampleTag {
                    id: tag
                    anchors.right: parent.right
                    palette: column.palette
                }
            }
        }
    }
    KitText {
        objectName: "channel-task-empty-" + column.status
        visible: column.tasks.count === 0 && !column.showsExample
        anchors.top: topRule.bottom
        anchors.topMargin: GhostTheme.space18
        x: 12
        text: "Nothing here yet."
        textFormat: Text.PlainText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        color: column.palette.textTertiary
        font.pointSize: GhostTheme.type12
    }

    Rectangle {
        id: bottomRule
        anchors.bottom: composer.top
        anchors.bottomMargin: GhostTheme.space10
        width: column.width
        height: 1
        color: column.palette.cardHairline
    }
    ChannelTaskComposer {
        id: composer
        anchors.bottom: parent.bottom
        anchors.bottomMargin: GhostTheme.space10
        x: 10
        width: column.width - 20
        pane: column.pane
        status: column.status
        columnTitle: column.columnTitle
        palette: column.palette
        amber: column.amber
    }
}
