import QtQuick
import QtQuick.Controls
import CorvelleUI

// The Notes tab: "Note this moment" at the trailing edge, the live note (or the hint while it is
// empty), and the live transcript drawer at the bottom.
Item {
    id: tab
    required property LiveCallPanelInputs inputs
    property real panelHeight: 560
    readonly property LiveCallPanelState panelState: inputs.state
    readonly property LiveNoteModel note: inputs.insights
    readonly property LiveTranscriptListModel transcript: inputs.transcript

    LivePanelButton {
        id: noteNow
        objectName: "note-now"
        anchors.right: parent.right
        width: 22
        height: 20
        label: "Note this moment"
        enabled: !tab.panelState.noteNowRecent
        onActivated: tab.panelState.noteNow()
        ToolTip.visible: hovered.hovered
        ToolTip.text: "Note this moment"
        ToolTip.delay: 600
        HoverHandler { id: hovered }
        SymbolGlyph {
            anchors.centerIn: parent
            symbol: "sparkles"
            size: GhostTheme.type12
            weight: Font.DemiBold
            color: GhostTheme.shade(GhostTheme.accent, tab.panelState.noteNowRecent ? 0.3 : 0.9)
        }
    }

    Item {
        id: noteArea
        y: noteNow.height + 6
        width: tab.width
        height: drawer.y - y

        Row {
            objectName: "note-empty-hint"
            visible: !tab.note || tab.note.isEmpty
            y: 2
            spacing: GhostTheme.space7
            SymbolGlyph {
                anchors.verticalCenter: parent.verticalCenter
                symbol: "sparkles"
                size: GhostTheme.type12
                weight: Font.DemiBold
                color: GhostTheme.accent
            }
            KitText {
                anchors.verticalCenter: parent.verticalCenter
                text: "I'll build your note here as you talk."
                textFormat: Text.PlainText
                color: GhostTheme.shade(GhostTheme.ink, 0.4)
                font.pointSize: GhostTheme.type13
            }
        }
        Flickable {
            id: noteScroll
            objectName: "live-note"
            visible: tab.note && !tab.note.isEmpty
            anchors.fill: parent
            clip: true
            contentWidth: width
            contentHeight: noteView.height + 4
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { }
            Accessible.role: Accessible.Pane
            Accessible.name: "Live note"
            LiveNoteView {
                id: noteView
                width: noteScroll.width - 8
                note: tab.note
                shownTop: noteScroll.contentY
                shownBottom: noteScroll.contentY + noteScroll.height
            }
        }
    }

    LiveTranscriptDrawer {
        id: drawer
        objectName: "transcript-drawer"
        y: tab.height - height
        width: tab.width
        transcript: tab.transcript
        panelState: tab.panelState
        panelHeight: tab.panelHeight
    }
}
