import QtQuick
import CorvelleUI

// The calls page's record control: "Record call" on the call-to-action gradient, or, while a
// call is recorded, "Stop · mm:ss" on the danger red. Both are white on a capsule with a soft
// shadow of their colour; the whole capsule takes the pointer.
HubButton {
    id: control
    required property hubPalette palette
    // Recording: the stop form with `seconds` elapsed; else the record form.
    property bool recording: false
    property int seconds: 0
    readonly property color danger: Qt.rgba(0.86, 0.34, 0.34, 1)

    function clock(total) {
        var minutes = Math.floor(total / 60)
        var rest = total % 60
        return (minutes < 10 ? "0" : "") + minutes + ":" + (rest < 10 ? "0" : "") + rest
    }

    text: recording ? "Stop \u00b7 " + clock(seconds) : "Record call"
    accessibleName: recording ? "Stop recording" : "Record call"
    leftPadding: GhostTheme.space14
    rightPadding: GhostTheme.space14
    topPadding: GhostTheme.space8
    bottomPadding: GhostTheme.space8

    background: Item {
        // The shadow: the capsule's colour, 3 px down, blurred as stacked rings.
        Repeater {
            model: 8
            Rectangle {
                required property int index
                readonly property real spread: index + 1
                x: -spread
                y: 3 - spread
                width: parent.width + 2 * spread
                height: parent.height + 2 * spread
                radius: height / 2
                color: control.recording ? control.danger : control.palette.royal
                opacity: (control.recording ? 0.45 : 0.35) / 8 * 0.6
            }
        }
        Rectangle {
            objectName: "capsule"
            anchors.fill: parent
            radius: height / 2
            color: control.danger
            gradient: control.recording ? null : ctaGradient
            Gradient {
                id: ctaGradient
                GradientStop { position: 0; color: Qt.rgba(0.357, 0.553, 0.937, 1) }
                GradientStop { position: 1; color: Qt.rgba(0.173, 0.373, 0.816, 1) }
            }
        }
    }
    contentItem: Row {
        spacing: GhostTheme.space6
        SymbolGlyph {
            anchors.verticalCenter: parent.verticalCenter
            symbol: control.recording ? "stop.fill" : "mic.badge.plus"
            size: GhostTheme.type11
            weight: Font.DemiBold
            color: "white"
        }
        KitText {
            objectName: "record-label"
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            textFormat: Text.PlainText
            color: "white"
            font.pointSize: GhostTheme.type12_5
            font.weight: Font.DemiBold
        }
    }
}
