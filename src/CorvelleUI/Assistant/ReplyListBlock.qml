import QtQuick
import CorvelleUI

// A bullet or numbered list: one row per item, 3 px apart, the marker and the item 6 px apart.
// Numbers follow the position from 1, right-aligned in one column for the whole list. Only the
// last item takes the tail's fading words.
Column {
    id: list
    property hubPalette palette: HubPalettes.day
    property var items: []
    property bool numbered: false
    property int numberColumnWidth: 14
    property var tailAlphas: []
    property LinkOpener opener: null

    spacing: GhostTheme.space3

    Repeater {
        model: list.items
        delegate: Row {
            id: row
            required property int index
            required property string modelData
            objectName: "reply-list-row"
            width: list.width
            spacing: GhostTheme.space6
            Text {
                objectName: "reply-list-marker"
                width: list.numbered ? list.numberColumnWidth : implicitWidth
                text: list.numbered ? (row.index + 1) + "." : "•"
                textFormat: Text.PlainText
                horizontalAlignment: list.numbered ? Text.AlignRight : Text.AlignLeft
                color: list.palette.textBody
                font.pointSize: GhostTheme.type13
                Accessible.ignored: true
            }
            ZibboStyledText {
                objectName: "reply-text"
                width: row.width - x
                text: row.modelData
                wordAlphas: row.index === list.items.length - 1 ? list.tailAlphas : []
                color: list.palette.textBody
                linkColor: list.palette.accent
                pixelSize: 13
                opener: list.opener
                Accessible.role: Accessible.ListItem
                Accessible.name: displayText
            }
        }
    }
}
