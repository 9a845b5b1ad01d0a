import QtQuick
import CorvelleUI

// The prompt to record a call the radar noticed: who noticed, which call, what a recap does,
// then Record and Not now, and below them the link that mutes the prompt for this application.
// 280 px wide; long names wrap and the balloon grows downwards.
Item {
    id: root
    required property QtObject actions
    property string kicker
    property string title
    property string subtitle
    property string dontAsk
    property bool shadowed: false
    readonly property real plateRadius: GhostTheme.cornerRadius

    implicitWidth: 280
    implicitHeight: column.implicitHeight + 32

    BalloonSurface {
        anchors.fill: parent
        shadowed: root.shadowed
    }
    Column {
        id: column
        x: 16
        y: 16
        width: root.width - 32
        spacing: GhostTheme.space8

        BalloonText {
            objectName: "call-prompt-kicker"
            width: parent.width
            text: root.kicker
            font.pointSize: GhostTheme.type10_5
            font.weight: Font.DemiBold
            font.letterSpacing: 1.5
            color: GhostTheme.shade(GhostTheme.ink, 0.55)
        }
        BalloonText {
            objectName: "call-prompt-title"
            width: parent.width
            text: root.title
            font.pointSize: GhostTheme.type15
            font.weight: Font.DemiBold
        }
        BalloonText {
            objectName: "call-prompt-subtitle"
            width: parent.width
            text: root.subtitle
            color: GhostTheme.shade(GhostTheme.ink, 0.62)
        }
        Column {
            topPadding: GhostTheme.space4
            spacing: GhostTheme.space8
            Row {
                spacing: GhostTheme.space8
                Pill {
                    objectName: "call-prompt-record"
                    text: "Record"
                    Accessible.name: "Record this call"
                    onActivated: root.actions.trigger("onRecord")
                }
                Pill {
                    objectName: "call-prompt-not-now"
                    filled: false
                    padding: GhostTheme.space12
                    text: "Not now"
                    onActivated: root.actions.trigger("onNotNow")
                }
            }
            TextButton {
                objectName: "call-prompt-dont-ask"
                width: Math.min(implicitWidth, column.width)
                text: root.dontAsk
                elide: Text.ElideNone
                wrapMode: Text.Wrap
                maximumLineCount: 100
                font.pointSize: GhostTheme.type11
                font.underline: true
                color: GhostTheme.accent
                onActivated: root.actions.trigger("onDontAsk")
            }
        }
    }
}
