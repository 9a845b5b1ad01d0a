import QtQuick
import QtQuick.Controls as Controls
import CorvelleUI

// A picker over `options` (maps of "value" and "label"): its label shows the chosen option's
// text and a chevron; pressing it opens a menu of the options, the chosen one ticked. The
// menu scrolls inside the window when it is taller. Read out as the chosen label and
// ", picker".
HubButton {
    id: picker
    property hubPalette colors: HubPalettes.day
    property var options: []
    property string selected
    // Shown in place of the chosen option's label when set (the lens picker shows the name
    // alone where its menu shows the emoji too).
    property string shownText
    // Whether the menu ticks the chosen option.
    property bool marksCurrent: true
    signal chosen(string value)

    function labelOf(value) {
        for (let i = 0; i < options.length; ++i) {
            if (options[i].value === value)
                return options[i].label
        }
        return options.length > 0 ? options[0].label : ""
    }
    readonly property string shownLabel: shownText.length > 0 ? shownText : labelOf(selected)
    accessibleName: shownLabel + ", picker"
    implicitHeight: 26
    implicitWidth: pickerRow.implicitWidth + 20
    onClicked: menu.open()
    Keys.onReturnPressed: menu.open()
    background: Rectangle {
        radius: GhostTheme.radius8
        color: picker.colors.isDark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0.16, 0.17, 0.25, 0.06)
        border.width: 1
        border.color: picker.activeFocus ? picker.colors.royal : picker.colors.cardHairline
        opacity: picker.enabled ? 1 : 0.5
    }
    contentItem: Row {
        id: pickerRow
        spacing: GhostTheme.space6
        leftPadding: GhostTheme.space10
        KitText {
            anchors.verticalCenter: parent.verticalCenter
            text: picker.shownLabel
            textFormat: Text.PlainText
            color: picker.enabled ? picker.colors.textPrimary : picker.colors.textTertiary
            font.pointSize: GhostTheme.type12
        }
        SymbolGlyph {
            anchors.verticalCenter: parent.verticalCenter
            symbol: "chevron.up.chevron.down"
            size: GhostTheme.type9
            color: picker.colors.textSecondary
        }
    }
    // A choice made gives the keyboard back to the picker once its menu has closed, so that Tab
    // goes on from here rather than from the window's first control.
    property bool refocusOnClose: false
    Controls.Menu {
        id: menu
        objectName: picker.objectName + "-menu"
        y: picker.height
        onClosed: {
            if (picker.refocusOnClose && picker.visible && picker.enabled)
                picker.forceActiveFocus(Qt.PopupFocusReason)
            picker.refocusOnClose = false
        }
        Instantiator {
            model: picker.options
            onObjectAdded: (index, item) => menu.insertItem(index, item)
            onObjectRemoved: (index, item) => menu.removeItem(item)
            delegate: Controls.MenuItem {
                id: entry
                required property var modelData
                objectName: modelData.objectName !== undefined ? modelData.objectName
                                                               : picker.objectName + "-" + modelData.value
                text: modelData.label
                checkable: picker.marksCurrent
                checked: picker.marksCurrent && modelData.value === picker.selected
                Accessible.name: modelData.label
                contentItem: Text {
                    leftPadding: entry.checkable && entry.indicator ? entry.indicator.width + entry.spacing : 0
                    text: entry.text
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    verticalAlignment: Text.AlignVCenter
                    color: entry.palette.windowText
                    font: entry.font
                }
                onTriggered: {
                    picker.refocusOnClose = true
                    picker.chosen(modelData.value)
                }
            }
        }
    }
}
