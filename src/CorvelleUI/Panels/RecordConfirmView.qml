import QtQuick
import CorvelleUI

// The question before a call recording starts or stops: its caption, title and body, then the
// primary button (Start or Stop) beside the secondary one. 280 px wide, growing downwards.
Item {
    id: root
    required property QtObject actions
    property string kind
    property string caption
    property string title
    property string body
    property string primaryText
    property string primaryName
    property string secondaryText
    property string secondaryName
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
            objectName: "record-confirm-caption"
            width: parent.width
            text: root.caption
            font.pointSize: GhostTheme.type10_5
            font.weight: Font.DemiBold
            font.letterSpacing: 1.5
            color: GhostTheme.shade(GhostTheme.ink, 0.55)
        }
        BalloonText {
            objectName: "record-confirm-title"
            width: parent.width
            text: root.title
            font.pointSize: GhostTheme.type15
            font.weight: Font.DemiBold
            // The question and what it means are read out before the choices.
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        BalloonText {
            objectName: "record-confirm-body"
            width: parent.width
            text: root.body
            color: GhostTheme.shade(GhostTheme.ink, 0.62)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Row {
            topPadding: GhostTheme.space4
            spacing: GhostTheme.space8
            Pill {
                objectName: "record-confirm-primary"
                text: root.primaryText
                Accessible.name: root.primaryName
                onActivated: root.actions.trigger("onPrimary")
            }
            Pill {
                objectName: "record-confirm-secondary"
                filled: false
                padding: GhostTheme.space12
                text: root.secondaryText
                Accessible.name: root.secondaryName
                onActivated: root.actions.trigger("onSecondary")
            }
        }
    }
}
