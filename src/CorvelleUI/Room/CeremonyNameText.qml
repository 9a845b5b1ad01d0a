import QtQuick
import CorvelleUI

// The new name written out letter by letter in a large serif face (CeremonyReveal's schedule),
// or under reduced motion faded in whole over 0.8 s. Read as the whole name from the start.
Item {
    id: reveal
    required property hubPalette palette
    property string name
    property bool reduced: false
    implicitWidth: Math.max(10, label.implicitWidth)
    implicitHeight: label.implicitHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: name

    CeremonyReveal {
        id: schedule
        name: reveal.name
        reduced: reveal.reduced
    }
    Text {
        id: label
        objectName: "ceremony-name"
        anchors.centerIn: parent
        text: schedule.visibleText
        textFormat: Text.PlainText
        color: reveal.palette.textPrimary
        font.family: "serif"
        font.pointSize: GhostTheme.type30
        font.weight: Font.DemiBold
        opacity: reveal.reduced ? (faded ? 1 : 0) : 1
        property bool faded: false
        Behavior on opacity {
            enabled: reveal.reduced
            NumberAnimation { duration: 800; easing.type: Easing.InQuad }
        }
        Accessible.ignored: true
    }
    Component.onCompleted: {
        if (reduced)
            label.faded = true
        else
            schedule.start()
    }
}
