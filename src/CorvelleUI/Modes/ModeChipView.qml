import QtQuick
import CorvelleUI

// A mode's name in a small capsule, after a dot that tells its weight: ink for a heavy mode,
// periwinkle for a light or verbatim one. The chip takes the whole width it is offered and sits
// at its leading edge; the capsule hugs the name, and a name longer than the offered width stays
// on one line and ends in an ellipsis.
Item {
    id: chip
    property string modeName
    // "light", "heavy" or "raw".
    property string weight: "light"

    readonly property real naturalCapsuleWidth: 12 + dot.width + 6 + label.implicitWidth + 12
    readonly property alias capsule: capsule

    implicitWidth: naturalCapsuleWidth
    implicitHeight: label.implicitHeight + 14
    Accessible.role: Accessible.StaticText
    Accessible.name: modeName

    // The capsule's shadow: the same shape a little lower, tinted.
    Rectangle {
        objectName: "mode-chip-shadow"
        x: capsule.x
        y: capsule.y + GhostTheme.shadowY
        width: capsule.width
        height: capsule.height
        radius: height / 2
        antialiasing: true
        color: GhostTheme.shadow
    }
    Rectangle {
        id: capsule
        objectName: "mode-chip-capsule"
        width: Math.min(chip.naturalCapsuleWidth, chip.width)
        height: chip.height
        radius: height / 2
        antialiasing: true
        border.width: 1
        border.color: GhostTheme.hairline
        gradient: Gradient {
            GradientStop { position: 0; color: GhostTheme.surfaceTop }
            GradientStop { position: 1; color: GhostTheme.surfaceBottom }
        }

        Row {
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: GhostTheme.space6
            Rectangle {
                id: dot
                objectName: "mode-chip-dot"
                anchors.verticalCenter: parent.verticalCenter
                width: 6
                height: 6
                radius: GhostTheme.radius3
                antialiasing: true
                color: chip.weight === "heavy" ? GhostTheme.ink : GhostTheme.accent
            }
            KitText {
                id: label
                objectName: "mode-chip-name"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, capsule.width - 12 - dot.width - 6 - 12)
                text: chip.modeName
                textFormat: Text.PlainText
                maximumLineCount: 1
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
                color: GhostTheme.ink
                font.pointSize: GhostTheme.type11
                font.weight: Font.DemiBold
                Accessible.ignored: true
            }
        }
    }
}
