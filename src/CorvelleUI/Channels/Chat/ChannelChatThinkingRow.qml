import QtQuick
import CorvelleUI

// "Zibbo is thinking…" under the feed while the companion works on an answer: its avatar and
// the line, still (no animation).
Item {
    id: row
    property hubPalette palette: HubPalettes.day
    property string text

    objectName: "channel-zibbo-thinking"
    implicitHeight: line.implicitHeight + 20
    Accessible.role: Accessible.StaticText
    Accessible.name: row.text

    Row {
        x: 18
        anchors.verticalCenter: parent.verticalCenter
        spacing: GhostTheme.space8
        ChannelZibboAvatar {
            palette: row.palette
            diameter: 22
            anchors.verticalCenter: parent.verticalCenter
        }
        KitText {
            id: line
            objectName: "thinking-text"
            anchors.verticalCenter: parent.verticalCenter
            text: row.text
            textFormat: Text.PlainText
            color: row.palette.textSecondary
            font.pointSize: GhostTheme.type12
            Accessible.ignored: true
        }
    }
}
