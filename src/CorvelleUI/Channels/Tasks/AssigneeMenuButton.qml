import QtQuick
import QtQuick.Controls
import CorvelleUI

// Who a task is for, as a menu: the assignee's initials badge (the user's own highlighted), or
// the add-person symbol when nobody is assigned; the menu lists the channel's members by their
// address or initials, or only "No members yet". A member picked reaches `pickedMember`; no
// item removes the assignee.
HubButton {
    id: button
    property hubPalette palette: HubPalettes.day
    // Each { userID, title, initials } (the pane's members).
    property var members: []
    property int side: 20
    property real iconSize: GhostTheme.type14
    property bool hasAssignee: false
    property string initials
    property bool highlighted: false
    signal pickedMember(string userID)

    implicitWidth: side
    implicitHeight: side
    contentItem: Item {
        implicitWidth: button.side
        implicitHeight: button.side
        SymbolGlyph {
            visible: !button.hasAssignee
            anchors.centerIn: parent
            symbol: "person.crop.circle.badge.plus"
            size: button.iconSize
            color: button.palette.textTertiary
        }
        ChannelAvatarBadge {
            visible: button.hasAssignee
            anchors.centerIn: parent
            palette: button.palette
            initials: button.initials
            diameter: button.side
            emphasised: button.highlighted
        }
    }
    // The menu is made at the first click, so a long list of cards carries none.
    readonly property alias menu: menuLoader.item
    onClicked: {
        menuLoader.active = true
        menuLoader.item.popup(button, 0, button.height)
    }

    Loader {
        id: menuLoader
        active: false
        sourceComponent: Component {
            Menu {
                id: people
                objectName: button.objectName + "-menu"
                MenuItem {
                    visible: button.members.length === 0
                    height: visible ? implicitHeight : 0
                    enabled: false
                    text: "No members yet"
                }
                Repeater {
                    model: button.members
                    MenuItem {
                        required property var modelData
                        text: modelData.title
                        onTriggered: button.pickedMember(modelData.userID)
                    }
                }
            }
        }
    }
}
