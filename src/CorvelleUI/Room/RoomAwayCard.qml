import QtQuick
import CorvelleUI

// What happened while the user was away: "WHILE YOU WERE AWAY" and one dotted line per entry,
// wrapped, never cut. One element for assistive technology.
Item {
    id: card
    required property hubPalette palette
    property var lines: []
    implicitHeight: content.implicitHeight + 32
    Accessible.role: Accessible.StaticText
    Accessible.name: RoomCards.awaySummary(lines)

    HubCardBackground { anchors.fill: parent; palette: card.palette; radius: 16 }
    Column {
        id: content
        x: 16
        y: 16
        width: card.width - 32
        spacing: 8
        RoomCardCaption { palette: card.palette; text: "WHILE YOU WERE AWAY" }
        Repeater {
            model: card.lines
            Row {
                required property string modelData
                required property int index
                objectName: "away-line-" + index
                width: content.width
                spacing: 7
                Rectangle {
                    y: lineText.baselineOffset - 6
                    width: 4
                    height: 4
                    radius: 2
                    color: card.palette.accentBright
                }
                Text {
                    id: lineText
                    width: parent.width - 11
                    text: modelData
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: card.palette.textPrimary
                    font.family: GhostTheme.fontFamily
                    font.pointSize: GhostTheme.points(12)
                    Accessible.ignored: true
                }
            }
        }
    }
}
