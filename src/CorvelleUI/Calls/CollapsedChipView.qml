import QtQuick
import CorvelleUI

// The chip that stands in for the collapsed live-call panel: a red dot and "REC 1:05" while
// recording, a faint dot and "PAUSED" while paused, and a chevron back to the panel. It draws
// what `selection` holds and has no action of its own: its window turns presses into taps and
// drags.
Item {
    id: chip
    required property LiveCallPanelSelection selection
    readonly property bool paused: selection ? selection.paused : false
    readonly property int seconds: selection ? selection.recordingSeconds : 0
    readonly property color recordingRed: Qt.rgba(0.93, 0.19, 0.20, 1)

    width: CollapsedChipText.chipWidth
    height: CollapsedChipText.chipHeight
    implicitWidth: width
    implicitHeight: height

    Accessible.role: Accessible.Button
    Accessible.name: CollapsedChipText.accessibilityText(paused, seconds)

    // The balloon's fill and edge; the window draws no shadow without a compositor.
    Rectangle {
        id: plate
        anchors.fill: parent
        radius: GhostTheme.radius12
        border.width: 1
        border.color: GhostTheme.hairline
        gradient: Gradient {
            GradientStop { position: 0; color: GhostTheme.surfaceTop }
            GradientStop { position: 1; color: GhostTheme.surfaceBottom }
        }
    }

    Row {
        anchors.left: parent.left
        anchors.leftMargin: GhostTheme.space11
        anchors.verticalCenter: parent.verticalCenter
        spacing: GhostTheme.space6
        Accessible.ignored: true

        Rectangle {
            objectName: "chip-dot"
            width: 7
            height: 7
            radius: GhostTheme.radius3_5
            anchors.verticalCenter: parent.verticalCenter
            color: chip.paused ? GhostTheme.shade(GhostTheme.ink, 0.35) : chip.recordingRed
        }
        KitText {
            objectName: "chip-label"
            anchors.verticalCenter: parent.verticalCenter
            text: CollapsedChipText.labelText(chip.paused, chip.seconds)
            textFormat: Text.PlainText
            color: GhostTheme.shade(GhostTheme.ink, 0.78)
            font.pointSize: GhostTheme.type12
            font.weight: Font.DemiBold
            wrapMode: Text.NoWrap
            Accessible.ignored: true
        }
    }
    SymbolGlyph {
        objectName: "chip-chevron"
        symbol: "chevron.up"
        size: GhostTheme.type10
        weight: Font.Bold
        color: GhostTheme.shade(GhostTheme.ink, 0.5)
        anchors.right: parent.right
        anchors.rightMargin: GhostTheme.space11
        anchors.verticalCenter: parent.verticalCenter
    }
}
