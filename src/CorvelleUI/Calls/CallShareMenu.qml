import QtQuick
import QtQml.Models
import QtQuick.Controls as Controls
import CorvelleUI

// "Share to #channel": a menu of the channels the call can be shared to, each with its meeting
// types ("Share" for a channel without types). The names are the channels' own text.
CallPagePill {
    id: control
    required property QtObject page
    symbol: "number"
    symbolColor: palette.textPrimary
    text: "Share to #channel"
    textWeight: Font.Bold
    accessibleName: "Share to #channel"
    onClicked: {
        if (control.menu === null)
            control.menu = menuComponent.createObject(control)
        control.menu.popup(control, 0, control.height + 4)
    }

    // The menu, made the first time the pill opens it and kept: a call only read never builds it.
    property QtObject menu: null
    Component {
        id: menuComponent
        Controls.Menu {
            id: menu
            objectName: "share-menu"
            property var targets: []
            onAboutToShow: targets = control.page.shareMenu()
            // The items that open a channel's types: its name as the channel's own text.
            delegate: Controls.MenuItem {
                id: channelItem
                objectName: "share-channel-item"
                contentItem: Text {
                    text: channelItem.text
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    verticalAlignment: Text.AlignVCenter
                    color: channelItem.palette.windowText
                    font: channelItem.font
                }
            }
            Instantiator {
                model: menu.targets
                onObjectAdded: (index, item) => menu.insertMenu(index, item)
                onObjectRemoved: (index, item) => menu.removeMenu(item)
                delegate: Controls.Menu {
                    id: channelMenu
                    readonly property var target: modelData
                    title: target.title
                    Instantiator {
                        model: channelMenu.target.types.length > 0 ? channelMenu.target.types
                            : [{ typeID: "", title: "Share" }]
                        onObjectAdded: (index, item) => channelMenu.insertItem(index, item)
                        onObjectRemoved: (index, item) => channelMenu.removeItem(item)
                        delegate: Controls.MenuItem {
                            id: typeItem
                            text: modelData.title
                            contentItem: Text {
                                text: typeItem.text
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                verticalAlignment: Text.AlignVCenter
                                color: typeItem.palette.windowText
                                font: typeItem.font
                            }
                            onTriggered: control.page.share(channelMenu.target.channelID, modelData.typeID)
                        }
                    }
                }
            }
        }
    }
}
