import QtQuick
import QtQuick.Templates as T
import CorvelleUI

// One permission row: its disc, title and reason (or the refusal's words), and "Allow" until it
// is granted, then "Granted". The disc turns once about its vertical axis when granted.
Item {
    id: chip
    required property string kind
    required property string title
    required property string reason
    required property string deniedText
    property string state_: "pending"
    property bool isRequesting: false
    property bool reduced: false
    signal grant()
    readonly property bool granted: state_ === "granted"
    objectName: "onboarding-permission-" + kind
    implicitWidth: 420
    implicitHeight: 64
    Accessible.role: Accessible.Grouping
    Accessible.name: title

    Rectangle {
        anchors.fill: parent
        radius: GhostTheme.radius16
        border.width: 1
        border.color: chip.granted ? Qt.rgba(0.3, 0.7, 0.45, 0.6) : GhostTheme.hairline
        gradient: Gradient {
            GradientStop { position: 0; color: GhostTheme.surfaceTop }
            GradientStop { position: 1; color: GhostTheme.surfaceBottom }
        }
    }
    Rectangle {
        id: disc
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        width: 32
        height: 32
        radius: GhostTheme.radius16
        color: chip.granted ? Qt.rgba(0.3, 0.7, 0.45, 1) : GhostTheme.ink
        transform: Rotation {
            origin.x: 16
            origin.y: 16
            axis { x: 0; y: 1; z: 0 }
            angle: turn.value
        }
        OnboardingSpring {
            id: turn
            objectName: "onboarding-disc-turn-" + chip.kind
            response: 0.4
            dampingFraction: 0.7
            reduced: chip.reduced
            target: chip.granted && !chip.reduced ? 360 : 0
        }
        Text {
            anchors.centerIn: parent
            text: chip.granted ? "\u2713" : (chip.state_ === "denied" ? "\u2013" : "")
            color: "white"
            font.pointSize: GhostTheme.type16
        }
    }
    Column {
        x: 58
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - 58 - action.width - 24
        spacing: GhostTheme.space2
        Text {
            text: chip.title
            textFormat: Text.PlainText
            color: GhostTheme.ink
            font.pointSize: GhostTheme.type14
            font.weight: Font.DemiBold
        }
        Text {
            objectName: "onboarding-permission-subtitle-" + chip.kind
            width: parent.width
            text: chip.state_ === "denied" ? chip.deniedText : chip.reason
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: GhostTheme.ink
            opacity: 0.7
            font.pointSize: GhostTheme.type12
        }
    }
    Item {
        id: action
        anchors.right: parent.right
        anchors.rightMargin: GhostTheme.space14
        anchors.verticalCenter: parent.verticalCenter
        width: 86
        height: 30
        Text {
            visible: chip.granted
            anchors.centerIn: parent
            text: "Granted"
            textFormat: Text.PlainText
            color: Qt.rgba(0.2, 0.55, 0.35, 1)
            font.pointSize: GhostTheme.type13
            font.weight: Font.DemiBold
        }
        T.AbstractButton {
            objectName: "onboarding-allow-" + chip.kind
            visible: !chip.granted
            anchors.fill: parent
            padding: 0
            opacity: chip.isRequesting ? 0.55 : 1
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.Button
            Accessible.name: "Allow " + chip.title
            Accessible.onPressAction: chip.grant()
            onClicked: chip.grant()
            background: Rectangle {
                radius: height / 2
                color: GhostTheme.ink
            }
            contentItem: Text {
                text: "Allow"
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: "white"
                font.pointSize: GhostTheme.type13
            }
        }
    }
}
