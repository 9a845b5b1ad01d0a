import QtQuick
import CorvelleUI

// The hub's search capsule, 212 × 38. While `editable` it is a single-line field over `text`
// with a clear button ("Clear search") that shows while the text is not empty; otherwise it is
// a button named by its placeholder that emits `activated`. By day it casts the card shadow
// and has no border; by night a faint fill and border and no shadow.
Item {
    id: pill
    property hubPalette palette: HubPalettes.day
    property string placeholder
    property bool editable: false
    property string text
    // The user's edit; the owner writes it back into `text`.
    signal textEdited(string value)
    signal activated()
    // The single-line field while `editable`.
    readonly property alias field: field

    width: 212
    height: 38

    // The day shadow: stacked rings of low alpha, 4 points down, behind the surface only.
    Repeater {
        model: pill.palette.isDark ? 0 : 8
        Rectangle {
            required property int index
            readonly property real spread: index + 1
            x: -spread
            y: 4 - spread
            width: pill.width + 2 * spread
            height: pill.height + 2 * spread
            radius: height / 2
            color: Qt.rgba(pill.palette.cardShadow.r, pill.palette.cardShadow.g, pill.palette.cardShadow.b, 1)
            opacity: pill.palette.cardShadow.a / 8
        }
    }
    Rectangle {
        objectName: "pill-surface"
        anchors.fill: parent
        radius: height / 2
        antialiasing: true
        color: pill.palette.isDark ? Qt.rgba(1, 1, 1, 0.08) : "white"
        border.width: pill.palette.isDark ? 1 : 0
        border.color: Qt.rgba(1, 1, 1, 0.1)
    }

    Row {
        anchors.fill: parent
        anchors.leftMargin: 15
        anchors.rightMargin: 15
        spacing: GhostTheme.space9
        SymbolGlyph {
            id: glass
            anchors.verticalCenter: parent.verticalCenter
            symbol: "magnifyingglass"
            size: GhostTheme.type12
            weight: Font.DemiBold
            color: pill.palette.textTertiary
        }
        Item {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - glass.width - (clear.visible ? clear.width + 9 : 0) - 9
            height: 20
            KitTextInput {
                id: field
                // Tab reaches the field in reading order.
                activeFocusOnTab: true
                objectName: "search-field"
                visible: pill.editable
                anchors.fill: parent
                verticalAlignment: TextInput.AlignVCenter
                text: pill.text
                color: pill.palette.textPrimary
                selectionColor: pill.palette.royal
                font.pointSize: GhostTheme.type12_5
                clip: true
                onTextEdited: pill.textEdited(text)
                Accessible.role: Accessible.EditableText
                Accessible.name: pill.placeholder
            }
            KitText {
                objectName: "search-placeholder"
                visible: !pill.editable || field.text.length === 0
                anchors.fill: parent
                verticalAlignment: Text.AlignVCenter
                text: pill.placeholder
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: pill.palette.textTertiary
                font.pointSize: GhostTheme.type12_5
                Accessible.ignored: true
            }
        }
        HubButton {
            id: clear
            objectName: "search-clear"
            visible: pill.editable && pill.text.length > 0
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            accessibleName: "Clear search"
            contentItem: SymbolGlyph {
                symbol: "xmark.circle.fill"
                size: GhostTheme.type11
                color: pill.palette.textTertiary
                horizontalAlignment: Text.AlignHCenter
            }
            onClicked: pill.textEdited("")
        }
    }

    FocusRing {
        shown: field.activeFocus
        controlRadius: pill.height / 2
    }

    // The button form covers the whole capsule.
    HubButton {
        objectName: "search-button"
        visible: !pill.editable
        anchors.fill: parent
        accessibleName: pill.placeholder
        focusRadius: height / 2
        onClicked: pill.activated()
    }
}
