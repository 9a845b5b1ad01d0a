import QtQuick
import CorvelleUI

// The word "Clear" as a royal pill: the label of the due date's Clear controls.
Rectangle {
    id: pill
    property hubPalette palette: HubPalettes.day

    implicitWidth: word.implicitWidth + 20
    implicitHeight: 26
    radius: height / 2
    color: GhostTheme.shade(pill.palette.royal, 0.12)
    border.width: 1
    border.color: GhostTheme.shade(pill.palette.royal, 0.35)

    KitText {
        id: word
        anchors.centerIn: parent
        text: "Clear"
        textFormat: Text.PlainText
        color: pill.palette.royal
        font.pointSize: GhostTheme.type11_5
        font.weight: Font.DemiBold
    }
}
