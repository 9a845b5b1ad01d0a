import QtQuick
import CorvelleUI

// The chip's window content: the chip's view under the press tracking that turns presses into
// taps and drags of the window.
Item {
    id: root
    required property LiveCallPanelSelection selection
    signal tapped()
    signal moved()
    width: CollapsedChipText.chipWidth
    height: CollapsedChipText.chipHeight

    CollapsedChipView { selection: root.selection }
    ChipPressItem {
        objectName: "chip-press"
        anchors.fill: parent
        onTapped: root.tapped()
        onMoved: root.moved()
    }
}
