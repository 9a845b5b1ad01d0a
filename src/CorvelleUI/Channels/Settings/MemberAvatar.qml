import QtQuick
import CorvelleUI

// A member's initials in a circle: royal and white on the viewer's own row, else a faint
// accent. Hidden from assistive technology (the row says the name).
Rectangle {
    id: avatar
    property hubPalette colors: HubPalettes.day
    property string initials
    property bool highlighted: false
    property real size: 30
    objectName: highlighted ? "member-avatar-highlighted" : "member-avatar"
    width: size
    height: size
    radius: size / 2
    color: highlighted ? colors.royal : Qt.rgba(colors.accent.r, colors.accent.g, colors.accent.b, 0.18)
    border.width: 1
    border.color: Qt.rgba(colors.royal.r, colors.royal.g, colors.royal.b, highlighted ? 0.5 : 0.25)
    Accessible.ignored: true
    KitText {
        anchors.centerIn: parent
        text: avatar.initials
        textFormat: Text.PlainText
        color: avatar.highlighted ? "white" : avatar.colors.accentBright
        font.pointSize: GhostTheme.points(avatar.size * 0.4)
        font.weight: Font.DemiBold
    }
}
