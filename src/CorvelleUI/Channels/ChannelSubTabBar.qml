import QtQuick
import CorvelleUI

// The channel page's sub-tabs: one capsule button per tab the user may open, the current one
// filled royal, Overview marked " •" while the shared page has unsaved edits. A click sets the
// page's sub-tab (the page marks the chat seen when it is entered from another tab).
Item {
    id: bar
    property hubPalette palette: HubPalettes.day
    property QtObject page: null
    property QtObject shell: null

    implicitWidth: row.implicitWidth + 4
    implicitHeight: row.implicitHeight + 4
    Accessible.role: Accessible.PageTabList
    Accessible.name: "Channel sub-tabs"

    Rectangle {
        objectName: "channel-subtabs-capsule"
        anchors.fill: parent
        radius: height / 2
        antialiasing: true
        color: bar.palette.isDark ? Qt.rgba(1, 1, 1, 0.06) : Qt.rgba(GhostTheme.ink.r, GhostTheme.ink.g, GhostTheme.ink.b, 0.05)
        border.width: 1
        border.color: bar.palette.cardHairline
    }
    Row {
        id: row
        objectName: "channel-subtabs"
        x: 2
        y: 2
        spacing: GhostTheme.space2
        Repeater {
            model: bar.shell ? bar.shell.subTabs : []
            HubButton {
                id: tabButton
                required property string modelData
                readonly property var button: {
                    var buttons = bar.shell.subTabButtons
                    for (var i = 0; i < buttons.length; ++i) {
                        if (buttons[i].tab === modelData)
                            return buttons[i]
                    }
                    return { text: "", accessibleName: "", selected: false }
                }
                objectName: "channel-subtab-" + modelData
                accessibleName: button.accessibleName
                selected: button.selected
                contentItem: SegmentPillLabel {
                    palette: bar.palette
                    title: tabButton.button.text
                    selected: tabButton.button.selected
                    fontSize: 12
                    sidePadding: GhostTheme.space18
                    labelHeight: 24
                }
                onClicked: if (bar.page) bar.page.subTab = modelData
            }
        }
    }
}
