import QtQuick
import CorvelleUI

// The offer to learn a correction: who noticed, the sentence with the dictated form in italics
// and the user's form in bold (the one styled text of the balloons, built escaped in C++), then
// Learn and Not now. 280 px wide, growing downwards. Read out as one element named by the plain
// sentence.
Item {
    id: root
    required property QtObject actions
    property string header
    // "You corrected <i>wrong</i> → <b>right</b>. Learn it?", both forms escaped.
    property string styledPrompt
    property string prompt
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
            objectName: "dict-offer-header"
            width: parent.width
            text: root.header
            font.pointSize: GhostTheme.type10_5
            font.weight: Font.DemiBold
            font.letterSpacing: 1.5
            color: GhostTheme.shade(GhostTheme.ink, 0.55)
        }
        BalloonText {
            objectName: "dict-offer-prompt"
            width: parent.width
            text: root.styledPrompt
            textFormat: Text.StyledText
            font.pointSize: GhostTheme.type13_5
        }
        Row {
            topPadding: GhostTheme.space4
            spacing: GhostTheme.space8
            Pill {
                objectName: "dict-offer-learn"
                text: "Learn"
                onActivated: root.actions.trigger("onLearn")
            }
            Pill {
                objectName: "dict-offer-not-now"
                filled: false
                padding: GhostTheme.space12
                text: "Not now"
                onActivated: root.actions.trigger("onNotNow")
            }
        }
    }
    Accessible.role: Accessible.Grouping
    Accessible.name: root.prompt
}
