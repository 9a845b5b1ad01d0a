import QtQuick
import QtQuick.Controls
import CorvelleUI

// The small menus of the live-call panel: rows of `entries` (maps of `title`, and optionally
// `checked`, `heading` for a group's title that cannot be chosen, `divider` and `indented`),
// drawn on the companion's surface; choosing a row tells its index and closes the menu.
Popup {
    id: menu
    property var entries: []
    signal chosen(int index)

    padding: GhostTheme.space5
    modal: false
    focus: false
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    background: BalloonSurface { radius: GhostTheme.radius10 }

    contentItem: Column {
        spacing: 0
        Repeater {
            model: menu.entries
            delegate: Item {
                id: entry
                required property int index
                required property var modelData
                readonly property bool divider: modelData.divider === true
                readonly property bool heading: modelData.heading === true
                width: Math.max(140, label.implicitWidth + label.x + 12)
                height: divider ? 9 : 24

                Rectangle {
                    visible: entry.divider
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    height: 1
                    color: GhostTheme.hairline
                }
                Rectangle {
                    anchors.fill: parent
                    radius: GhostTheme.radius5
                    visible: !entry.divider && !entry.heading && hover.hovered
                    color: GhostTheme.shade(GhostTheme.accent, 0.18)
                }
                SymbolGlyph {
                    visible: entry.modelData.checked === true
                    x: 6
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "checkmark"
                    size: GhostTheme.type10
                    color: GhostTheme.shade(GhostTheme.ink, 0.8)
                }
                KitText {
                    id: label
                    visible: !entry.divider
                    x: (entry.modelData.indented === true ? 30 : 22)
                    anchors.verticalCenter: parent.verticalCenter
                    text: entry.divider ? "" : entry.modelData.title
                    textFormat: Text.PlainText
                    color: GhostTheme.shade(GhostTheme.ink, entry.heading ? 0.5 : 0.85)
                    font.pointSize: GhostTheme.type12
                    font.weight: entry.heading ? Font.DemiBold : Font.Normal
                }
                HoverHandler { id: hover }
                TapHandler {
                    enabled: !entry.divider && !entry.heading
                    onTapped: {
                        menu.close()
                        menu.chosen(entry.index)
                    }
                }
                Accessible.role: entry.divider ? Accessible.Separator : Accessible.MenuItem
                Accessible.name: entry.divider ? "" : entry.modelData.title
                Accessible.checkable: entry.modelData.checked !== undefined
                Accessible.checked: entry.modelData.checked === true
                Accessible.onPressAction: if (!entry.divider && !entry.heading) { menu.close(); menu.chosen(entry.index) }
            }
        }
    }
}
