import QtQuick
import CorvelleUI

// The live transcript under the notes: a hairline, the toggle row, and while open both sides'
// lines, "YOU" and "THEM" with their stamps, markers dim, the interim text of each side without a
// stamp, and "Listening…" while nothing has been heard. At most 0.4 of the panel's height; it
// follows new lines and interim text to the bottom.
Column {
    id: drawer
    property LiveTranscriptListModel transcript
    required property LiveCallPanelState panelState
    property real panelHeight: 560
    readonly property bool open: panelState.transcriptOpen
    readonly property string interimYou: transcript ? transcript.interimYou : ""
    readonly property string interimThem: transcript ? transcript.interimThem : ""
    readonly property bool listening: (!transcript || transcript.count === 0) && interimYou === "" && interimThem === ""
    readonly property alias list: list

    spacing: 0

    // Eases to the end after a new line or an interim change, once the rows are laid out. An end
    // that did not move starts no motion: interim text that keeps the list's height draws one
    // frame, not a whole animation's worth at every word.
    function stickToBottom() {
        if (list.visible)
            Qt.callLater(drawer.easeToEnd)
    }
    function easeToEnd() {
        if (!list.visible)
            return
        list.forceLayout()
        if (!scrollDown.running && Math.abs(list.contentY - scrollDown.to) < 0.5)
            return
        scrollDown.restart()
    }
    // Interim text that wrapped onto a new line is followed at once (it changes several times a
    // second, so easing it would keep the panel drawing); a motion under way to a new final line
    // carries on to the new end by itself.
    function followInterim() {
        if (list.visible)
            Qt.callLater(drawer.jumpToEnd)
    }
    function jumpToEnd() {
        if (!list.visible || scrollDown.running)
            return
        list.forceLayout()
        if (Math.abs(list.contentY - scrollDown.to) >= 0.5)
            list.positionViewAtEnd()
    }

    Rectangle {
        width: drawer.width
        height: 1
        color: GhostTheme.hairline
    }
    LivePanelButton {
        objectName: "transcript-toggle"
        width: drawer.width
        height: toggleRow.height + 18
        label: drawer.open ? "Hide the live transcript" : "Show the live transcript"
        onActivated: drawer.panelState.toggleTranscript()
        Row {
            id: toggleRow
            y: 9
            spacing: GhostTheme.space6
            SymbolGlyph {
                anchors.verticalCenter: parent.verticalCenter
                symbol: "chevron.down"
                size: GhostTheme.type10
                weight: Font.Bold
                color: GhostTheme.shade(GhostTheme.ink, 0.5)
                rotation: drawer.open ? 180 : 0
            }
            KitText {
                anchors.verticalCenter: parent.verticalCenter
                text: "Live transcript"
                textFormat: Text.PlainText
                color: GhostTheme.shade(GhostTheme.ink, 0.55)
                font.pointSize: GhostTheme.type12
                font.weight: Font.DemiBold
            }
        }
    }
    KitText {
        objectName: "transcript-listening"
        visible: drawer.open && drawer.listening
        text: "Listening…"
        textFormat: Text.PlainText
        color: GhostTheme.shade(GhostTheme.ink, 0.4)
        font.pointSize: GhostTheme.type13
    }
    ListView {
        id: list
        objectName: "transcript-list"
        visible: drawer.open && !drawer.listening
        width: drawer.width
        height: visible ? Math.min(contentHeight, 0.4 * drawer.panelHeight) : 0
        clip: true
        spacing: GhostTheme.space10
        model: drawer.transcript
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: true

        delegate: LiveTranscriptRow {
            id: lineRow
            required property string speaker
            required property string stamp
            required property string text
            required property bool marker
            width: ListView.view.width
            speakerLabel: speaker
            stampText: stamp
            lineText: text
            isMarker: marker
            // A line kept for reuse is only culled from drawing: hidden, so that assistive
            // technology never reads a line the drawer has let go of.
            property bool kept: false
            ListView.onPooled: lineRow.kept = true
            ListView.onReused: lineRow.kept = false
            visible: !lineRow.kept
        }
        footer: Column {
            width: list.width
            topPadding: list.count > 0 && (drawer.interimYou !== "" || drawer.interimThem !== "") ? 10 : 0
            spacing: GhostTheme.space10
            LiveTranscriptRow {
                objectName: "transcript-interim-you"
                visible: drawer.interimYou !== ""
                width: parent.width
                speakerLabel: "You"
                lineText: drawer.interimYou
                interim: true
            }
            LiveTranscriptRow {
                objectName: "transcript-interim-them"
                visible: drawer.interimThem !== ""
                width: parent.width
                speakerLabel: "Them"
                lineText: drawer.interimThem
                interim: true
            }
        }

        // Eased to the bottom after each new line or interim change, not when the drawer opens.
        NumberAnimation {
            id: scrollDown
            target: list
            property: "contentY"
            to: Math.max(list.originY, list.originY + list.contentHeight - list.height)
            duration: 150
            easing.type: Easing.OutQuad
            // The list's height of rows not made yet is an estimate: the end is settled once
            // the motion is over.
            onStopped: list.positionViewAtEnd()
        }
        onCountChanged: drawer.stickToBottom()
    }
    Connections {
        target: drawer.transcript
        ignoreUnknownSignals: true
        function onInterimChanged() { drawer.followInterim() }
    }
    Item {
        width: 1
        height: drawer.open ? 4 : 0
    }
}
