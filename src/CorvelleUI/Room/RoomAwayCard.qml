import QtQuick
import CorvelleUI

// What happened while the user was away: "WHILE YOU WERE AWAY" and one dotted line per entry,
// wrapped, never cut. One element for assistive technology.
KitCard {
    id: card
    property var lines: []
    Accessible.role: Accessible.StaticText
    Accessible.name: RoomCards.awaySummary(lines)

    spacing: GhostTheme.space8
    RoomCardCaption { palette: card.palette; text: "WHILE YOU WERE AWAY" }
    Repeater {
        model: card.lines
        Row {
            required property string modelData
            required property int index
            objectName: "away-line-" + index
            width: card.contentWidth
            spacing: GhostTheme.space7
            Rectangle {
                y: lineText.baselineOffset - 6
                width: 4
                height: 4
                radius: GhostTheme.radius2
                color: card.palette.accentBright
            }
            KitText {
                id: lineText
                width: parent.width - 11
                text: modelData
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: card.palette.textPrimary
                font.pointSize: GhostTheme.type12
                Accessible.ignored: true
            }
        }
    }
}
