import QtQuick
import CorvelleUI

// A lock and one word in the page's amber on an amber capsule: "Restricted" on a task bound to
// a recording, "Private" on a private call. It tells; it hides and disables nothing.
Rectangle {
    id: badge
    property color amber: Qt.rgba(0.85, 0.55, 0.28, 1)
    property string word: "Restricted"

    implicitWidth: row.implicitWidth + 12
    implicitHeight: 18
    radius: height / 2
    color: GhostTheme.shade(badge.amber, 0.14)
    border.width: 1
    border.color: GhostTheme.shade(badge.amber, 0.35)
    Accessible.role: Accessible.StaticText
    Accessible.name: badge.word

    Row {
        id: row
        anchors.centerIn: parent
        spacing: GhostTheme.space3
        SymbolGlyph {
            anchors.verticalCenter: parent.verticalCenter
            symbol: "lock.fill"
            size: GhostTheme.type8
            color: badge.amber
        }
        KitText {
            anchors.verticalCenter: parent.verticalCenter
            text: badge.word
            textFormat: Text.PlainText
            color: badge.amber
            font.pointSize: GhostTheme.type9_5
            font.weight: Font.DemiBold
        }
    }
}
