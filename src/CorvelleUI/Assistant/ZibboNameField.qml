import QtQuick
import CorvelleUI

// A one-line name field of the assistant page (a folder's name, a conversation's title): it
// takes the keyboard when it shows, Return or the loss of the keyboard commits once, Escape
// cancels (and a later loss of the keyboard stays a cancel). It only reports; the page decides.
Rectangle {
    id: field
    required property hubPalette palette
    property alias text: input.text
    property string placeholder
    // The folder tile before the text (the folder field), or none (a conversation's title).
    property string symbol: ""
    property bool open: true
    signal committed(string text)
    signal cancelled()

    readonly property alias input: input

    implicitHeight: Math.max(symbol.length > 0 ? 28 : 0, input.implicitHeight) + (symbol.length > 0 ? 14 : 16)
    radius: symbol.length > 0 ? 11 : 8
    color: symbol.length > 0 ? palette.cardFill : palette.navPillFill
    border.width: 1
    border.color: Qt.rgba(palette.accent.r, palette.accent.g, palette.accent.b, 0.55)

    function commit() {
        if (!field.open)
            return
        field.open = false
        field.committed(input.text)
    }
    function cancel() {
        if (!field.open)
            return
        field.open = false
        field.cancelled()
    }

    Row {
        anchors.fill: parent
        anchors.leftMargin: field.symbol.length > 0 ? 9 : 10
        anchors.rightMargin: field.symbol.length > 0 ? 9 : 10
        spacing: GhostTheme.space9

        Rectangle {
            visible: field.symbol.length > 0
            width: 28
            height: 28
            radius: GhostTheme.radius7
            anchors.verticalCenter: parent.verticalCenter
            color: Qt.rgba(field.palette.accent.r, field.palette.accent.g, field.palette.accent.b,
                field.palette.isDark ? 0.22 : 0.14)
            SymbolGlyph {
                anchors.centerIn: parent
                symbol: field.symbol.length > 0 ? field.symbol : "folder.badge.plus"
                size: GhostTheme.type11
                weight: Font.DemiBold
                color: field.palette.accent
            }
        }
        KitTextInput {
            id: input
            width: parent.width - (field.symbol.length > 0 ? 37 : 0)
            anchors.verticalCenter: parent.verticalCenter
            clip: true
            focus: true
            selectByMouse: true
            color: field.palette.textPrimary
            selectionColor: Qt.rgba(field.palette.accent.r, field.palette.accent.g, field.palette.accent.b, 0.35)
            font.pointSize: GhostTheme.type12_5
            font.weight: Font.DemiBold
            Accessible.role: Accessible.EditableText
            Accessible.name: field.placeholder
            Component.onCompleted: forceActiveFocus()
            Keys.onReturnPressed: field.commit()
            Keys.onEnterPressed: field.commit()
            Keys.onEscapePressed: field.cancel()
            onActiveFocusChanged: if (!activeFocus) field.commit()

            Text {
                objectName: "placeholder"
                anchors.fill: parent
                visible: input.text.length === 0 && !input.inputMethodComposing
                text: field.placeholder
                textFormat: Text.PlainText
                color: field.palette.textTertiary
                font: input.font
                elide: Text.ElideRight
                Accessible.ignored: true
            }
        }
    }
}
