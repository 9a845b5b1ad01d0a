import QtQuick
import QtQuick.Controls
import CorvelleUI

// The My notes tab: "MY NOTES" with the Enhance button, and the user's own notes, written
// through to the panel's state at every change.
Item {
    id: tab
    required property LiveCallPanelState panelState
    readonly property bool running: panelState.enhanceState === "running"
    readonly property bool failed: panelState.enhanceState === "failed"

    KitText {
        id: caption
        y: enhance.y + (enhance.height - height) / 2
        text: "MY NOTES"
        textFormat: Text.PlainText
        color: GhostTheme.shade(GhostTheme.ink, 0.4)
        font.pointSize: GhostTheme.type9_5
        font.weight: Font.DemiBold
        font.letterSpacing: 1.2
    }
    LivePanelButton {
        id: enhance
        objectName: "enhance"
        anchors.right: parent.right
        width: enhanceRow.implicitWidth + 16
        height: enhanceRow.implicitHeight + 8
        label: tab.panelState.enhanceTitle
        enabled: !tab.running
        onActivated: tab.panelState.enhance()
        ToolTip.visible: enhanceHover.hovered
        ToolTip.text: "Enhance"
        ToolTip.delay: 600
        HoverHandler { id: enhanceHover }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: GhostTheme.shade(GhostTheme.accent, tab.failed ? 0 : 0.12)
        }
        Row {
            id: enhanceRow
            anchors.centerIn: parent
            spacing: GhostTheme.space4
            BusyIndicator {
                visible: tab.running
                running: tab.running
                width: 12
                height: 12
                anchors.verticalCenter: parent.verticalCenter
            }
            SymbolGlyph {
                visible: !tab.running
                anchors.verticalCenter: parent.verticalCenter
                symbol: tab.failed ? "exclamationmark.triangle" : "wand.and.stars"
                size: GhostTheme.type10
                weight: Font.DemiBold
                color: enhanceLabel.color
            }
            KitText {
                id: enhanceLabel
                objectName: "enhance-title"
                anchors.verticalCenter: parent.verticalCenter
                text: tab.panelState.enhanceTitle
                textFormat: Text.PlainText
                color: tab.failed ? GhostTheme.shade(GhostTheme.ink, 0.5) : GhostTheme.shade(GhostTheme.accent, 0.9)
                font.pointSize: GhostTheme.type11
                font.weight: Font.DemiBold
            }
        }
    }

    ScrollView {
        id: scroller
        y: enhance.height + 6
        width: tab.width
        height: tab.height - y
        clip: true
        KitTextArea {
            id: editor
            objectName: "my-notes-editor"
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            selectByMouse: true
            persistentSelection: true
            color: GhostTheme.ink
            font.pointSize: GhostTheme.type13
            background: null
            leftPadding: GhostTheme.space5
            topPadding: GhostTheme.space8
            // The state's text arrives once and again whenever the state changes it (an Enhance);
            // edits go back at once.
            Component.onCompleted: text = tab.panelState.notesText
            onTextChanged: if (text !== tab.panelState.notesText) tab.panelState.notesText = text
            Connections {
                target: tab.panelState
                function onNotesTextChanged() {
                    if (editor.text !== tab.panelState.notesText)
                        editor.text = tab.panelState.notesText
                }
            }
            Accessible.name: "My notes"
            TapHandler {
                // The panel does not take the keyboard until the user presses into its editor.
                onPressedChanged: if (pressed && editor.Window.window && editor.Window.window.takeFocus)
                    editor.Window.window.takeFocus()
            }
            Text {
                objectName: "my-notes-placeholder"
                visible: editor.text.length === 0
                x: 5
                y: 8
                text: "Jot your own notes while you talk…"
                textFormat: Text.PlainText
                color: GhostTheme.shade(GhostTheme.ink, 0.3)
                font: editor.font
                Accessible.ignored: true
            }
        }
    }
}
