import QtQuick
import CorvelleUI

// The microphone delivered silence: the message with Open Settings and Dismiss, 280 wide.
Item {
    id: root
    required property QtObject actions
    property bool shadowed: false
    readonly property real plateRadius: GhostTheme.cornerRadius
    readonly property string message: "I couldn't hear anything — is your microphone working?"

    implicitWidth: 280
    implicitHeight: content.implicitHeight + 32

    BalloonSurface {
        anchors.fill: parent
        shadowed: root.shadowed
    }
    Column {
        id: content
        x: 16
        y: 16
        width: root.width - 32
        spacing: GhostTheme.space10

        Item {
            width: parent.width
            height: messageText.implicitHeight
            SymbolGlyph {
                id: glyph
                anchors.baseline: messageText.baseline
                symbol: "mic.slash"
                size: GhostTheme.type12
                weight: Font.DemiBold
            }
            KitText {
                id: messageText
                objectName: "deaf-mic-message"
                x: glyph.implicitWidth + 6
                width: parent.width - x
                text: root.message
                textFormat: Text.PlainText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                wrapMode: Text.Wrap
                color: GhostTheme.ink
                font.pointSize: GhostTheme.type13_5
            }
        }
        Row {
            spacing: GhostTheme.space8
            Pill {
                objectName: "deaf-mic-open-settings"
                text: "Open Settings"
                onActivated: root.actions.trigger("onOpenSettings")
            }
            Pill {
                objectName: "deaf-mic-dismiss"
                text: "Dismiss"
                filled: false
                    padding: GhostTheme.space12
                onActivated: root.actions.trigger("onDismiss")
            }
        }
    }
    Accessible.role: Accessible.Grouping
    Accessible.name: root.message
}
