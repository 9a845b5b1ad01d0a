import QtQuick
import QtQuick.Controls
import CorvelleUI

// A channel's Calls tab on a hub card: "CALLS" with a refresh, then "Couldn't load calls." with
// Retry, the empty state with its faded example card and "Schedule one", or the type chips over
// the calls, one card each in a lazy list ("No calls of this type." when the chosen type has
// none). It loads when it comes on screen until a load has worked, and puts up the detail and
// merge sheets while the model has a call open or a merge under way.
Item {
    id: view
    // The calls model (ChannelCallsViewModel); nothing shows without one.
    property QtObject calls: null
    property hubPalette palette: HubPalettes.day
    readonly property color amber: Qt.rgba(0.85, 0.55, 0.28, 1)
    readonly property color calmGreen: Qt.rgba(0.36, 0.66, 0.47, 1)
    // The card list, once there is one on screen.
    readonly property Item list: body.item && body.item.list ? body.item.list : null

    objectName: "channel-calls-view"

    // Set once the view is made, so that the model given at creation loads once.
    property bool made: false
    function appeared() {
        if (view.made && view.calls && view.visible)
            view.calls.appear()
    }
    onVisibleChanged: appeared()
    onCallsChanged: {
        if (view.made) {
            makeSheets()
            appeared()
        }
    }
    Component.onCompleted: {
        view.made = true
        makeSheets()
        appeared()
    }

    HubCardBackground {
        anchors.fill: parent
        palette: view.palette
        radius: GhostTheme.radius15
    }

    Item {
        id: header
        width: parent.width
        height: 14 + 24 + 10

        KitText {
            x: 18
            y: 14
            height: 24
            verticalAlignment: Text.AlignVCenter
            text: "CALLS"
            textFormat: Text.PlainText
            color: view.palette.textSecondary
            font.pointSize: GhostTheme.type11
            font.weight: Font.DemiBold
            font.letterSpacing: 1.6
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        HubButton {
            objectName: "channel-calls-refresh"
            anchors.right: parent.right
            anchors.rightMargin: GhostTheme.space18
            y: 14
            width: 24
            height: 24
            accessibleName: "Refresh calls"
            contentItem: Item {
                SymbolGlyph {
                    anchors.centerIn: parent
                    symbol: "arrow.clockwise"
                    size: GhostTheme.type12
                    weight: Font.DemiBold
                    color: view.palette.textSecondary
                }
            }
            onClicked: if (view.calls) view.calls.refresh()
        }
    }
    Rectangle {
        id: divider
        anchors.top: header.bottom
        width: parent.width
        height: 1
        color: view.palette.cardHairline
    }

    Loader {
        id: body
        anchors.top: divider.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        active: view.calls !== null
        sourceComponent: view.calls === null ? null
            : view.calls.failed ? failedState
            : view.calls.isEmpty ? emptyState : listState
    }

    Component {
        id: failedState
        Item {
            Column {
                anchors.centerIn: parent
                spacing: GhostTheme.space10
                KitText {
                    objectName: "channel-calls-failed"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Couldn't load calls."
                    textFormat: Text.PlainText
                    color: view.palette.textSecondary
                    font.pointSize: GhostTheme.type13
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                HubButton {
                    anchors.horizontalCenter: parent.horizontalCenter
                    accessibleName: "Retry loading calls"
                    contentItem: RetryCapsuleLabel { palette: view.palette }
                    onClicked: view.calls.refresh()
                }
            }
        }
    }

    Component {
        id: emptyState
        Item {
            objectName: "channel-calls-empty"

            Column {
                id: emptyColumn
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 420)
                spacing: GhostTheme.space12

                KitText {
                    width: emptyColumn.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: "Calls shared here become the team's memory."
                    textFormat: Text.PlainText
                    color: view.palette.textSecondary
                    font.pointSize: GhostTheme.type13
                }
                Item {
                    id: example
                    readonly property string title: "1:1 with Sam \u00b7 \ud83e\udd1d \u00b7 2 sides"
                    objectName: "channel-call-example"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(320, exampleTitle.implicitWidth + tag.implicitWidth + 4 + 6 + 20)
                    height: Math.max(exampleTitle.implicitHeight, tag.height) + 20
                    opacity: 0.55
                    Accessible.role: Accessible.StaticText
                    Accessible.name: example.title + ", " + "example"

                    Rectangle {
                        anchors.fill: parent
                        radius: GhostTheme.radius10
                        antialiasing: true
                        color: view.palette.isDark ? Qt.rgba(1, 1, 1, 0.05) : "white"
                        border.width: 1
                        border.color: view.palette.cardHairline
                    }
                    KitText {
                        id: exampleTitle
                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, example.width - 20 - tag.implicitWidth - 10)
                        elide: Text.ElideRight
                        text: example.title
                        textFormat: Text.PlainText
                        color: view.palette.textPrimary
                        font.pointSize: GhostTheme.type12_5
                        font.weight: Font.Medium
                        Accessible.ignored: true
                    }
                    ExampleTag {
                        id: tag
                        anchors.right: parent.right
                        anchors.rightMargin: GhostTheme.space10
                        anchors.verticalCenter: parent.verticalCenter
                        palette: view.palette
                    }
                }
                KitText {
                    width: emptyColumn.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: "Record during a scheduled meeting \u2014 the call lands here, woven."
                    textFormat: Text.PlainText
                    color: view.palette.textTertiary
                    font.pointSize: GhostTheme.type12
                }
                HubButton {
                    objectName: "channel-calls-schedule-one"
                    anchors.horizontalCenter: parent.horizontalCenter
                    accessibleName: "Schedule one"
                    contentItem: CapsuleButtonLabel {
                        palette: view.palette
                        title: "Schedule one"
                        sidePadding: GhostTheme.space18
                        labelHeight: 32
                    }
                    onClicked: view.calls.schedule()
                }
            }
        }
    }

    Component {
        id: listState
        Item {
            readonly property alias list: cards

            ListView {
                id: chipRow
                objectName: "channel-calls-filter"
                visible: view.calls.filter.shown
                y: visible ? 10 : 0
                width: parent.width
                height: visible ? 24 : 0
                orientation: ListView.Horizontal
                spacing: GhostTheme.space6
                leftMargin: GhostTheme.space16
                rightMargin: GhostTheme.space16
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                Accessible.role: Accessible.Grouping
                Accessible.name: "Filter calls by type"
                ScrollBar.horizontal: ScrollBar { policy: ScrollBar.AlwaysOff }
                model: view.calls.filter.chips
                header: Item {
                    width: allChip.width + 6
                    height: 24
                    ChannelCallsFilterChip {
                        id: allChip
                        objectName: "channel-calls-filter-all"
                        palette: view.palette
                        title: "All"
                        selected: view.calls.filter.typeID === ""
                        onClicked: view.calls.filter.choose("")
                    }
                }
                delegate: ChannelCallsFilterChip {
                    required property var model
                    objectName: "channel-calls-filter-" + model.typeID
                    palette: view.palette
                    title: model.name
                    dotColor: view.palette.meetingTypeColor(model.color)
                    showsDot: true
                    selected: view.calls.filter.typeID === model.typeID
                    onClicked: view.calls.filter.choose(model.typeID)
                }
            }

            KitText {
                objectName: "channel-calls-filtered-empty"
                visible: view.calls.filter.filteredEmpty
                x: 16
                y: chipRow.y + chipRow.height + 16 + 6
                text: "No calls of this type."
                textFormat: Text.PlainText
                color: view.palette.textTertiary
                font.pointSize: GhostTheme.type12
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            ListView {
                id: cards
                objectName: "channel-calls-list"
                anchors.top: chipRow.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                visible: !view.calls.filter.filteredEmpty
                clip: true
                spacing: GhostTheme.space10
                topMargin: GhostTheme.space16
                bottomMargin: GhostTheme.space16
                boundsBehavior: Flickable.StopAtBounds
                keyNavigationEnabled: true
                activeFocusOnTab: true
                focus: true
                highlightMoveDuration: 0
                reuseItems: true
                model: view.calls.cards
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOff }
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_End) {
                        cards.currentIndex = cards.count - 1
                        event.accepted = true
                    } else if (event.key === Qt.Key_Home) {
                        cards.currentIndex = 0
                        event.accepted = true
                    }
                }
                delegate: Item {
                    id: slot
                    required property var model
                    // A card kept for reuse is only culled from drawing: hidden, so that
                    // assistive technology never reads a call that has left the list.
                    property bool kept: false
                    ListView.onPooled: slot.kept = true
                    ListView.onReused: slot.kept = false
                    visible: !slot.kept
                    width: cards.width
                    height: card.implicitHeight
                    ChannelCallCard {
                        id: card
                        x: 16
                        width: slot.width - 32
                        calls: view.calls
                        call: slot.model
                        palette: view.palette
                        amber: view.amber
                        calmGreen: view.calmGreen
                    }
                }
            }
        }
    }

    // The two sheets over the hub window, made for the model the tab shows.
    property QtObject detailSheet: null
    property QtObject mergeSheet: null
    function makeSheets() {
        if (view.detailSheet) {
            view.detailSheet.destroy()
            view.mergeSheet.destroy()
            view.detailSheet = null
            view.mergeSheet = null
        }
        if (view.calls) {
            view.detailSheet = detailSheetComponent.createObject(view, { calls: view.calls })
            view.mergeSheet = mergeSheetComponent.createObject(view, { calls: view.calls })
        }
    }
    Component {
        id: detailSheetComponent
        ChannelCallSessionDetailSheet {
            palette: view.palette
            amber: view.amber
        }
    }
    Component {
        id: mergeSheetComponent
        ChannelCallMergeSheet {
            palette: view.palette
            amber: view.amber
        }
    }
}
