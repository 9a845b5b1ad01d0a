import QtQuick
import CorvelleUI

// One entry of the dictionary page: its star, its right word over the form it was heard as,
// the LEARNED badge of a word learned from a correction, and its edit and remove buttons at the
// right end. Assistive technology sees the row as a group named by its word, holding the three
// buttons by their names. A long dictionary shows many rows at once, so a row is kept light:
// its buttons are plain glyphs that take the keyboard and assistive technology's press, one
// pointer area serves the whole row, and the words and buttons are placed by anchors.
Item {
    id: row
    required property string rowId
    required property string rightWord
    required property string wrongWord
    required property bool starred
    required property bool learned
    property hubPalette palette: HubPalettes.day
    signal starClicked(string id)
    signal editClicked(string id)
    signal removeClicked(string id)

    // A glyph that acts as a button: focused by Tab or a click, pressed by Space (the row's
    // keys) or by assistive technology's press.
    component EntryGlyphButton: SymbolGlyph {
        id: glyph
        property string accessibleName
        signal activated()
        width: 20
        height: 28
        size: GhostTheme.type12
        weight: Font.DemiBold
        horizontalAlignment: Text.AlignHCenter
        activeFocusOnTab: true
        Accessible.ignored: false
        Accessible.role: Accessible.Button
        Accessible.name: glyph.accessibleName
        Accessible.focusable: true
        Accessible.selectable: true
        Accessible.selected: false
        Accessible.onPressAction: glyph.activated()
    }

    // The button Space went down on, pressed when it comes up there, as a button is. The
    // buttons leave their keys to the row, so that a row holds one handler, not three.
    property Item spaceButton: null
    readonly property Item focusedButton: star.activeFocus ? star : edit.activeFocus ? edit
        : remove.activeFocus ? remove : null
    onFocusedButtonChanged: if (spaceButton !== focusedButton) spaceButton = null
    Keys.onPressed: function(event) {
        if (event.key === Qt.Key_Space && row.focusedButton !== null) {
            if (!event.isAutoRepeat)
                row.spaceButton = row.focusedButton
            event.accepted = true
        }
    }
    Keys.onReleased: function(event) {
        if (event.key === Qt.Key_Space && !event.isAutoRepeat && row.spaceButton !== null) {
            const button = row.spaceButton
            row.spaceButton = null
            event.accepted = true
            button.activated()
        }
    }

    implicitHeight: Math.max(wordsHeight, 28)
    readonly property real wordsHeight: right.implicitHeight + (heard.visible ? 1 + heard.implicitHeight : 0)
    // What the words may take: the row less the star, the badge, the buttons and the gaps.
    readonly property real wordsRoom: Math.max(0, edit.x - star.width - 10 - 8 - (badge.visible ? badge.width + 10 : 0))

    Accessible.role: Accessible.Grouping
    Accessible.name: row.rightWord

    // The whole row takes the pointer; a click acts on the button under the press, when the
    // release comes over that same button.
    MouseArea {
        anchors.fill: parent
        property Item pressedButton: null
        function buttonAt(x, y) {
            for (const button of [star, edit, remove]) {
                const at = mapToItem(button, x, y)
                if (button.contains(at))
                    return button
            }
            return null
        }
        onPressed: function(mouse) {
            pressedButton = buttonAt(mouse.x, mouse.y)
            mouse.accepted = pressedButton !== null
            if (pressedButton)
                pressedButton.forceActiveFocus(Qt.MouseFocusReason)
        }
        onReleased: function(mouse) {
            const button = pressedButton
            pressedButton = null
            if (button && buttonAt(mouse.x, mouse.y) === button)
                button.activated()
        }
        onCanceled: pressedButton = null
    }

    EntryGlyphButton {
        id: star
        objectName: "entry-star"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        accessibleName: (row.starred ? "Unstar " : "Star ") + row.rightWord
        symbol: row.starred ? "star.fill" : "star"
        size: GhostTheme.type12_5
        color: row.starred ? row.palette.royal : row.palette.textTertiary
        onActivated: row.starClicked(row.rowId)
    }

    KitText {
        id: right
        objectName: "entry-right"
        x: star.width + 10
        // Centred as an anchor centres it: an odd height leaves the spare pixel below.
        y: Math.floor((row.height - row.wordsHeight) / 2)
        width: Math.min(implicitWidth, row.wordsRoom)
        text: row.rightWord
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: row.palette.textPrimary
        font.pointSize: GhostTheme.type14
        font.weight: Font.DemiBold
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    KitText {
        id: heard
        objectName: "entry-heard-as"
        visible: row.wrongWord.length > 0
        x: right.x
        y: right.y + right.implicitHeight + 1
        width: Math.min(implicitWidth, row.wordsRoom)
        text: visible ? "heard as \u201C" + row.wrongWord + "\u201D" : ""
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: row.palette.textTertiary
        font.pointSize: GhostTheme.type11_5
        Accessible.role: Accessible.StaticText
        Accessible.name: visible ? text : ""
        Accessible.ignored: !visible
    }

    Item {
        id: badge
        objectName: "entry-learned"
        visible: row.learned
        x: right.x + Math.max(right.width, heard.visible ? heard.width : 0) + 10
        anchors.verticalCenter: parent.verticalCenter
        width: badgeLook.implicitWidth
        height: 16
        Accessible.role: Accessible.StaticText
        Accessible.name: "Learned from a correction"
        Accessible.ignored: !visible
        // Drawn only for a learned word: most rows have no badge to lay out.
        Loader {
            id: badgeLook
            objectName: "entry-learned-look"
            anchors.fill: parent
            active: row.learned
            sourceComponent: Item {
                implicitWidth: badgeText.implicitWidth + 14
                Rectangle {
                    anchors.fill: parent
                    radius: height / 2
                    antialiasing: true
                    color: GhostTheme.shade(row.palette.accent, 0.16)
                    border.width: 1
                    border.color: GhostTheme.shade(row.palette.accent, 0.5)
                }
                KitText {
                    id: badgeText
                    objectName: "entry-learned-text"
                    anchors.centerIn: parent
                    text: "LEARNED"
                    textFormat: Text.PlainText
                    color: row.palette.accentBright
                    font.pointSize: GhostTheme.type9_5
                    font.weight: Font.DemiBold
                    font.letterSpacing: 0.8
                    Accessible.ignored: true
                }
            }
        }
    }

    EntryGlyphButton {
        id: edit
        objectName: "entry-edit"
        anchors.right: remove.left
        anchors.rightMargin: GhostTheme.space10
        anchors.verticalCenter: parent.verticalCenter
        accessibleName: "Edit " + row.rightWord
        symbol: "pencil"
        color: row.palette.textSecondary
        onActivated: row.editClicked(row.rowId)
    }
    EntryGlyphButton {
        id: remove
        objectName: "entry-remove"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        accessibleName: "Remove " + row.rightWord
        symbol: "trash"
        color: row.palette.textSecondary
        onActivated: row.removeClicked(row.rowId)
    }
}
