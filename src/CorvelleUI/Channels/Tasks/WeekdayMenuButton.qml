import QtQuick
import QtQuick.Controls
import CorvelleUI

// A task's weekday as a small capsule ("Wed", or "Day" without one) opening the seven days,
// Monday first; a day picked reaches `pickedWeekday` as 0 (Monday) to 6. No item removes it.
HubButton {
    id: button
    property hubPalette palette: HubPalettes.day
    property string weekdayLabel: "Day"
    // The task has a weekday with a name.
    property bool named: false
    signal pickedWeekday(int weekday)

    height: 18
    leftPadding: GhostTheme.space7
    rightPadding: GhostTheme.space7
    background: Rectangle {
        radius: height / 2
        color: GhostTheme.shade(button.palette.accent, button.named ? 0.16 : 0.10)
        border.width: 1
        border.color: GhostTheme.shade(button.palette.accent, 0.40)
    }
    contentItem: Row {
        spacing: GhostTheme.space4
        SymbolGlyph {
            anchors.verticalCenter: parent.verticalCenter
            symbol: "calendar"
            size: GhostTheme.type9
            color: button.named ? button.palette.accentBright : button.palette.textTertiary
        }
        KitText {
            anchors.verticalCenter: parent.verticalCenter
            text: button.weekdayLabel
            textFormat: Text.PlainText
            color: button.named ? button.palette.accentBright : button.palette.textTertiary
            font.pointSize: GhostTheme.type10
            font.weight: Font.DemiBold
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
                id: days
                objectName: button.objectName + "-menu"
                Repeater {
                    model: ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"]
                    MenuItem {
                        required property string modelData
                        required property int index
                        text: modelData
                        onTriggered: button.pickedWeekday(index)
                    }
                }
            }
        }
    }
}
