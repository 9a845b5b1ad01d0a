import QtQuick
import CorvelleUI

// The live-call panel's recording bar: the three tabs on the left; on the right the lens picker,
// "REC m:ss" or "PAUSED", the screen-sharing eye, pause or resume, Stop and collapse.
Item {
    id: bar
    required property LiveCallPanelInputs inputs
    readonly property LiveCallPanelSelection selection: inputs.selection
    readonly property LiveCallPanelState panelState: inputs.state
    readonly property bool paused: selection.paused
    readonly property int seconds: selection.recordingSeconds
    // Read again after each toggle, whose tick makes every reader redraw (the tick is handed in so
    // that the binding depends on it).
    readonly property color ink: GhostTheme.ink

    height: Math.max(tabs.height, controls.height)

    // A wide desktop font does not fit the three tabs beside the controls at the minimum width:
    // then the tabs' titles are drawn smaller, as much as they must.
    TextMetrics { id: notesWidth; font.family: GhostTheme.fontFamily; font.pointSize: GhostTheme.type13; font.weight: Font.DemiBold; text: "Notes" }
    TextMetrics { id: myNotesWidth; font: notesWidth.font; text: "My notes" }
    TextMetrics { id: askWidth; font: notesWidth.font; text: "Ask" }
    readonly property real tabScale: Math.min(1, Math.max(0.7, (width - controls.width - 8 - 14)
                                      / (notesWidth.advanceWidth + myNotesWidth.advanceWidth + askWidth.advanceWidth)))
    readonly property bool shareVisible: readShareVisible(selection.shareRenderTick)
    function readShareVisible(tick) { return inputs.shareVisible() }

    Row {
        id: tabs
        anchors.verticalCenter: parent.verticalCenter
        spacing: GhostTheme.space7
        Repeater {
            model: [{ tab: "notes", title: "Notes" }, { tab: "mynotes", title: "My notes" }, { tab: "ask", title: "Ask" }]
            delegate: LivePanelButton {
                id: tabButton
                required property var modelData
                readonly property bool selected: bar.selection.tab === modelData.tab
                objectName: "tab-" + modelData.tab
                width: tabTitle.implicitWidth
                height: tabTitle.implicitHeight + 5
                label: modelData.title
                Accessible.role: Accessible.PageTab
                Accessible.selected: selected
                onActivated: bar.selection.tab = modelData.tab
                KitText {
                    id: tabTitle
                    text: tabButton.modelData.title
                    textFormat: Text.PlainText
                    color: tabButton.selected ? bar.ink : GhostTheme.shade(bar.ink, 0.4)
                    font.pointSize: GhostTheme.points(13 * bar.tabScale)
                    font.weight: tabButton.selected ? Font.DemiBold : Font.Normal
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: tabTitle.implicitWidth
                    height: 2
                    color: tabButton.selected ? bar.ink : "transparent"
                }
            }
        }
    }

    Row {
        id: controls
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: GhostTheme.space4

        LivePanelButton {
            id: lens
            objectName: "lens-picker"
            anchors.verticalCenter: parent.verticalCenter
            width: lensRow.implicitWidth + 12
            height: lensRow.implicitHeight + 8
            label: "Analysis lens"
            onActivated: lensMenu.open()
            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: bar.panelState.lensSet ? GhostTheme.shade(GhostTheme.accent, 0.16) : GhostTheme.shade(bar.ink, 0.07)
            }
            Row {
                id: lensRow
                anchors.centerIn: parent
                spacing: GhostTheme.space3
                SymbolGlyph {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "magnifyingglass"
                    size: GhostTheme.type9
                    weight: Font.DemiBold
                    color: lensTitle.color
                }
                KitText {
                    id: lensTitle
                    objectName: "lens-title"
                    anchors.verticalCenter: parent.verticalCenter
                    text: bar.panelState.lensTitle
                    textFormat: Text.PlainText
                    color: GhostTheme.shade(bar.ink, bar.panelState.lensSet ? 0.8 : 0.6)
                    font.pointSize: GhostTheme.type10
                    font.weight: Font.DemiBold
                }
                SymbolGlyph {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "chevron.down"
                    size: GhostTheme.type7
                    weight: Font.Bold
                    color: lensTitle.color
                }
            }
            LivePanelMenu {
                id: lensMenu
                objectName: "lens-menu"
                y: parent.height + 4
                x: parent.width - width
                entries: {
                    var items = bar.panelState.lensItems
                    var list = []
                    for (var i = 0; i < items.length; ++i)
                        list.push({ title: items[i].name, checked: items[i].checked, id: items[i].id })
                    return list
                }
                onChosen: function(index) { bar.panelState.pickLens(entries[index].id) }
            }
        }

        Item {
            objectName: "recording-clock"
            anchors.verticalCenter: parent.verticalCenter
            width: clockRow.implicitWidth
            height: clockRow.implicitHeight
            Accessible.role: Accessible.StaticText
            Accessible.name: CollapsedChipText.panelAccessibilityText(bar.paused, bar.seconds)
            Row {
                id: clockRow
                spacing: GhostTheme.space5
                Accessible.ignored: true
                Rectangle {
                    objectName: "recording-dot"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 7
                    height: 7
                    radius: GhostTheme.radius3_5
                    color: bar.paused ? GhostTheme.shade(bar.ink, 0.35) : Qt.rgba(0.93, 0.19, 0.2, 1)
                }
                KitText {
                    objectName: "recording-label"
                    anchors.verticalCenter: parent.verticalCenter
                    text: CollapsedChipText.labelText(bar.paused, bar.seconds)
                    textFormat: Text.PlainText
                    color: GhostTheme.shade(bar.ink, 0.75)
                    font.pointSize: GhostTheme.type11
                    font.weight: Font.DemiBold
                }
            }
        }

        LivePanelButton {
            objectName: "share-visibility"
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 20
            label: bar.shareVisible ? "Visible in screen sharing" : "Hidden from screen sharing"
            onActivated: bar.inputs.toggleShareVisibility()
            SymbolGlyph {
                anchors.centerIn: parent
                symbol: bar.shareVisible ? "eye" : "eye.slash"
                size: GhostTheme.type11
                weight: Font.DemiBold
                color: GhostTheme.shade(bar.ink, 0.55)
            }
        }
        LivePanelButton {
            objectName: "pause"
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 20
            label: bar.paused ? "Resume recording" : "Pause recording"
            onActivated: bar.inputs.pauseToggle()
            SymbolGlyph {
                anchors.centerIn: parent
                symbol: bar.paused ? "play.fill" : "pause.fill"
                size: GhostTheme.type11
                weight: Font.DemiBold
                color: GhostTheme.shade(bar.ink, 0.55)
            }
        }
        LivePanelButton {
            objectName: "stop"
            anchors.verticalCenter: parent.verticalCenter
            width: stopRow.implicitWidth + 12
            height: stopRow.implicitHeight + 8
            label: "Stop recording"
            onActivated: bar.inputs.stop()
            Rectangle {
                anchors.fill: parent
                radius: height / 2
                color: GhostTheme.shade(bar.ink, 0.07)
            }
            Row {
                id: stopRow
                anchors.centerIn: parent
                spacing: GhostTheme.space4
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 8
                    height: 8
                    radius: GhostTheme.radius1_5
                    color: GhostTheme.shade(bar.ink, 0.75)
                }
                KitText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Stop"
                    textFormat: Text.PlainText
                    color: GhostTheme.shade(bar.ink, 0.75)
                    font.pointSize: GhostTheme.type11
                    font.weight: Font.DemiBold
                }
            }
        }
        LivePanelButton {
            objectName: "collapse"
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 20
            label: "Collapse to the recording bar"
            onActivated: bar.inputs.collapse()
            SymbolGlyph {
                anchors.centerIn: parent
                symbol: "chevron.down"
                size: GhostTheme.type11
                weight: Font.DemiBold
                color: GhostTheme.shade(bar.ink, 0.55)
            }
        }
    }
}
