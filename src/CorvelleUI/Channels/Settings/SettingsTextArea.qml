import QtQuick
import QtQuick.Controls as Controls
import CorvelleUI

// A multi-line plain-text editor on a rounded white (by night faint) fill edged with the
// card's hairline. `edited(text)` follows each change the user makes; a text set from the
// model while the user types keeps the cursor where it can. Tab moves on to the next control.
Rectangle {
    id: box
    property hubPalette colors: HubPalettes.day
    property string text
    property string accessibleName
    property alias area: area
    signal edited(string text)
    width: parent ? parent.width : 0
    height: 84
    radius: GhostTheme.radius8
    color: colors.isDark ? Qt.rgba(1, 1, 1, 0.06) : "white"
    border.width: 1
    border.color: area.activeFocus ? colors.royal : colors.cardHairline

    onTextChanged: if (area.text !== text) {
        const at = area.cursorPosition
        area.text = text
        area.cursorPosition = Math.min(at, area.length)
    }
    Component.onCompleted: area.text = text

    Controls.ScrollView {
        anchors.fill: parent
        anchors.margins: GhostTheme.space1
        clip: true
        KitTextArea {
            id: area
            objectName: box.objectName + "-area"
            padding: GhostTheme.space8
            background: null
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            selectByMouse: true
            color: box.colors.textPrimary
            font.pointSize: GhostTheme.type12_5
            onTextChanged: if (text !== box.text) box.edited(text)
            Keys.onTabPressed: (event) => {
                const next = nextItemInFocusChain(true)
                if (next)
                    next.forceActiveFocus(Qt.TabFocusReason)
            }
            Keys.onBacktabPressed: (event) => {
                const previous = nextItemInFocusChain(false)
                if (previous)
                    previous.forceActiveFocus(Qt.BacktabFocusReason)
            }
            Accessible.name: box.accessibleName
        }
    }
}
