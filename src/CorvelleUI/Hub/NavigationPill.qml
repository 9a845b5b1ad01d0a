import QtQuick
import CorvelleUI

// The capsule behind a selected navigation item (a chip, a sidebar row): `navPillFill` outlined
// by `navPillEdge`; nothing at all when not shown.
Rectangle {
    required property hubPalette palette
    property bool shown: true
    visible: shown
    radius: height / 2
    color: palette.navPillFill
    border.width: 1
    border.color: palette.navPillEdge
}
