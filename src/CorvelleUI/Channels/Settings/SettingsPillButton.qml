import QtQuick
import CorvelleUI

// The settings' capsule buttons in their three looks: "outlined" (add buttons, Cancel and the
// row actions; `dimmed` while busy or not offered), "accent" (saves and Invite) and
// "destructive" (the confirming buttons of removals and deletions). A disabled accent or
// destructive button shows the faint capsule.
HubButton {
    id: pill
    property hubPalette colors: HubPalettes.day
    property string kind: "outlined"
    property bool dimmed: false
    readonly property bool large: kind === "accent"
    readonly property bool lit: kind === "outlined" ? !dimmed : enabled
    readonly property color faint: colors.isDark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0.16, 0.17, 0.25, 0.06)
    readonly property color royalRed: Qt.rgba(0.8, 0.22, 0.27, 1)

    implicitHeight: large ? 30 : 26
    implicitWidth: label.implicitWidth + (large ? 28 : 24)
    background: Rectangle {
        radius: height / 2
        color: !pill.lit ? pill.faint
             : pill.kind === "outlined" ? Qt.rgba(pill.colors.royal.r, pill.colors.royal.g, pill.colors.royal.b, 0.12)
             : pill.kind === "destructive" ? pill.royalRed : pill.colors.royal
        border.width: pill.kind === "outlined" && pill.lit ? 1 : 0
        border.color: Qt.rgba(pill.colors.royal.r, pill.colors.royal.g, pill.colors.royal.b, 0.35)
        opacity: pill.hovered && pill.enabled ? 0.9 : 1
    }
    contentItem: KitText {
        id: label
        text: pill.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: !pill.lit ? pill.colors.textTertiary : pill.kind === "outlined" ? pill.colors.royal : "white"
        font.pointSize: GhostTheme.points(pill.large ? 12 : 11.5)
        font.weight: Font.DemiBold
    }
}
