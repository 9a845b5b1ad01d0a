import QtQuick
import CorvelleUI

// The look of an action card: its content inset by 14 on a rounded (14) fill of the accent, at
// 12% by night and 8% by day, with a 1 px border inside the edge in the accent at 35%. The card
// fades in when it appears and out before `leave` reports `gone`; with `reduceMotion` it shows and
// goes at once.
Item {
    id: frame
    required property var palette
    property bool reduceMotion: false
    property alias spacing: column.spacing
    default property alias content: column.data
    readonly property int inset: 14
    property bool leaving: false
    signal gone()

    // Fades out, then reports `gone`; at once with reduce motion.
    function leave() {
        if (frame.reduceMotion) {
            frame.gone()
            return
        }
        frame.leaving = true
        fadeOut.start()
    }

    implicitWidth: column.implicitWidth + 2 * frame.inset
    implicitHeight: column.implicitHeight + 2 * frame.inset
    opacity: frame.reduceMotion ? 1 : 0
    Component.onCompleted: if (!frame.reduceMotion) fadeIn.start()

    NumberAnimation { id: fadeIn; target: frame; property: "opacity"; to: 1; duration: 180; easing.type: Easing.OutCubic }
    SequentialAnimation {
        id: fadeOut
        NumberAnimation { target: frame; property: "opacity"; to: 0; duration: 150; easing.type: Easing.InCubic }
        ScriptAction { script: frame.gone() }
    }

    Rectangle {
        objectName: "card-fill"
        anchors.fill: parent
        radius: GhostTheme.radius14
        antialiasing: true
        color: ActionCardLook.cardFill(frame.palette)
        border.width: 1
        border.color: ActionCardLook.cardBorder(frame.palette)
    }
    Column {
        id: column
        x: frame.inset
        y: frame.inset
        width: frame.width - 2 * frame.inset
        spacing: GhostTheme.space9
    }
}
