import QtQuick
import CorvelleUI

// The row the chat shows while a reply is pending: the avatar beside the typing indicator on
// the assistant's bubble.
Row {
    id: row
    required property hubPalette palette
    required property string status
    required property bool reduceMotion

    spacing: GhostTheme.space8

    ZibboAvatar {
        y: 3
        typing: true
        reduceMotion: row.reduceMotion
    }
    Rectangle {
        objectName: "thinking-bubble"
        width: indicator.implicitWidth + 26
        height: indicator.implicitHeight + 18
        radius: GhostTheme.radius14
        color: row.palette.cardFill
        border.width: 1
        border.color: row.palette.cardHairline
        ZibboTypingIndicator {
            id: indicator
            x: 13
            y: 9
            palette: row.palette
            status: row.status
            reduceMotion: row.reduceMotion
        }
    }
}
