import QtQuick
import CorvelleUI

// The modes section, laid out by the shell itself: "Your modes." with the ghost's line, over a
// card that holds the modes editor; until the editor lands the card holds the placeholder line.
Item {
    id: page
    required property QtObject model
    required property hubPalette palette
    required property string ghostName
    required property bool reduceMotion

    Column {
        anchors.fill: parent
        anchors.leftMargin: GhostTheme.space28
        anchors.rightMargin: GhostTheme.space28
        anchors.topMargin: GhostTheme.space24
        anchors.bottomMargin: GhostTheme.space24
        spacing: 0
        HubPageHeader {
            objectName: "modes-header"
            width: parent.width
            palette: page.palette
            title: "Your modes."
            subtitle: "How " + page.ghostName + " shapes what you say — " + "per app, per moment."
        }
        Item { width: 1; height: 18 }
        HubCardBackground {
            objectName: "modes-card"
            width: parent.width
            height: parent.height - y
            palette: page.palette
            radius: GhostTheme.radius15
            KitText {
                anchors.centerIn: parent
                text: "This page is on its way."
                textFormat: Text.PlainText
                color: page.palette.textSecondary
                font.pointSize: GhostTheme.type13_5
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
