import QtQuick
import CorvelleUI

// Text that could not be pasted, with Copy: 300 wide, the text in a scrolling area of 18 to
// 108 px. Pressing into the text makes the panel the active window, so that a selection made by
// hand can be copied with the keyboard.
Item {
    id: root
    required property QtObject actions
    required property DictationRecoveryViewModel model
    property bool shadowed: false
    readonly property real plateRadius: GhostTheme.cornerRadius

    implicitWidth: 300
    implicitHeight: content.implicitHeight + 28

    BalloonSurface {
        anchors.fill: parent
        shadowed: root.shadowed
    }
    Column {
        id: content
        x: 14
        y: 14
        width: root.width - 28
        spacing: GhostTheme.space10

        Item {
            width: parent.width
            height: Math.max(title.implicitHeight, cross.implicitHeight)
            KitText {
                id: title
                objectName: "recovery-header"
                width: parent.width - 8 - cross.implicitWidth
                text: root.model.header
                textFormat: Text.PlainText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                wrapMode: Text.Wrap
                color: GhostTheme.ink
                font.pointSize: GhostTheme.type13
                font.weight: Font.DemiBold
            }
            CloseCross {
                id: cross
                objectName: "recovery-close"
                anchors.right: parent.right
                anchors.verticalCenter: title.verticalCenter
                onActivated: root.model.close()
            }
        }

        Flickable {
            id: area
            objectName: "recovery-text"
            width: parent.width
            height: root.model.textAreaHeight(root.model.text.length === 0 ? 0 : body.contentHeight)
            contentWidth: width
            contentHeight: body.contentHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            flickableDirection: Flickable.VerticalFlick
            Accessible.role: Accessible.EditableText
            Accessible.name: root.model.text
            Accessible.readOnly: true

            KitTextEdit {
                id: body
                objectName: "recovery-text-body"
                width: area.width
                text: root.model.text
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                persistentSelection: true
                wrapMode: TextEdit.Wrap
                color: GhostTheme.shade(GhostTheme.ink, GhostTheme.bodyInk)
                selectionColor: GhostTheme.accent
                font.pointSize: GhostTheme.type12
                Accessible.ignored: true
                onActiveFocusChanged: if (activeFocus) root.actions.takeFocus()
                TapHandler {
                    onPressedChanged: if (pressed) {
                        root.actions.takeFocus()
                        body.forceActiveFocus()
                    }
                }
            }
            // The scroll indicator, while the text is longer than the area.
            Rectangle {
                visible: area.contentHeight > area.height
                x: area.width - 3
                y: area.contentY + area.visibleArea.yPosition * area.height
                width: 3
                height: Math.max(12, area.visibleArea.heightRatio * area.height)
                radius: GhostTheme.radius1_5
                color: GhostTheme.shade(GhostTheme.ink, 0.3)
            }
        }

        Item {
            id: copyButton
            objectName: "recovery-copy"
            width: parent.width
            height: copyLabel.implicitHeight + 16
            readonly property string label: root.model.copied ? "Copied" : "Copy"
            Rectangle {
                objectName: "recovery-copy-fill"
                anchors.fill: parent
                radius: GhostTheme.radius10
                antialiasing: true
                // Deep enough under the white label to read at a glance (4.5:1 and more).
                color: root.model.copied ? GhostTheme.shade(GhostTheme.ink, 0.72) : HubPalettes.day.royal
            }
            KitText {
                id: copyLabel
                anchors.centerIn: parent
                text: copyButton.label
                textFormat: Text.PlainText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                color: "white"
                font.pointSize: GhostTheme.type13
                font.weight: Font.DemiBold
            }
            MouseArea {
                anchors.fill: parent
                enabled: !root.model.copied
                onClicked: root.model.copy()
            }
            Accessible.role: Accessible.Button
            Accessible.name: copyButton.label
            Accessible.onPressAction: if (!root.model.copied) root.model.copy()
        }

        KitText {
            objectName: "recovery-error"
            visible: root.model.copyFailed
            width: parent.width
            text: "Couldn't copy — try again."
            textFormat: Text.PlainText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            wrapMode: Text.Wrap
            color: GhostTheme.shade(GhostTheme.ink, GhostTheme.softInk)
            font.pointSize: GhostTheme.type11
        }
    }
}
