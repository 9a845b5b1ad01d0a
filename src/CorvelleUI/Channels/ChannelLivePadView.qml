import QtQuick
import QtQuick.Controls
import CorvelleUI

// The live agenda pad under a channel meeting's ribbon: the agenda as a checklist that ticks
// itself as the call covers each item (the user's own ticks win and live as long as the pad), a
// summary of next steps, decisions and coverage, and a dot for the health of the live signals.
Item {
    id: pad
    objectName: "channel-live-pad"
    property var agendaItems: []
    property var coveredFlags: []
    property int nextSteps: 0
    property int decisions: 0
    property bool degraded: false
    readonly property ChannelLivePadState padState: padState

    implicitHeight: column.implicitHeight + 14

    function coveredAt(index, revision) { return padState.isCovered(index) }
    function labelAt(index, revision) { return padState.itemLabel(index) }

    ChannelLivePadState {
        id: padState
        agendaItems: pad.agendaItems
        coveredFlags: pad.coveredFlags
        nextSteps: pad.nextSteps
        decisions: pad.decisions
        degraded: pad.degraded
    }

    Rectangle {
        anchors.fill: parent
        radius: GhostTheme.radius8
        color: GhostTheme.shade(GhostTheme.ink, 0.04)
    }
    Column {
        id: column
        x: 9
        y: 7
        width: pad.width - 18
        spacing: GhostTheme.space6

        Column {
            visible: pad.agendaItems.length > 0
            width: parent.width
            spacing: GhostTheme.space3
            KitText {
                text: "AGENDA"
                textFormat: Text.PlainText
                color: GhostTheme.shade(GhostTheme.ink, 0.4)
                font.pointSize: GhostTheme.type9
                font.weight: Font.DemiBold
                font.letterSpacing: 1.1
            }
            Repeater {
                model: pad.agendaItems
                delegate: LivePanelButton {
                    id: item
                    required property int index
                    required property string modelData
                    // The revision is handed in so that the bindings follow every tick and input.
                    readonly property bool covered: pad.coveredAt(index, padState.revision)
                    objectName: "channel-live-pad-agenda-item-" + index
                    width: column.width
                    height: Math.max(tick.implicitHeight, itemText.implicitHeight)
                    label: pad.labelAt(index, padState.revision)
                    onActivated: padState.toggle(index)
                    SymbolGlyph {
                        id: tick
                        objectName: "channel-live-pad-tick"
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: item.covered ? "checkmark.circle.fill" : "circle"
                        size: GhostTheme.type10
                        weight: Font.DemiBold
                        color: item.covered ? GhostTheme.shade(GhostTheme.accent, 0.85) : GhostTheme.shade(GhostTheme.ink, 0.3)
                    }
                    KitText {
                        id: itemText
                        x: tick.width + 5
                        width: parent.width - x
                        anchors.verticalCenter: parent.verticalCenter
                        text: item.modelData
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pointSize: GhostTheme.type10_5
                        font.strikeout: item.covered
                        color: GhostTheme.shade(GhostTheme.ink, item.covered ? 0.5 : 0.75)
                    }
                }
            }
        }
        Item {
            width: parent.width
            height: Math.max(summary.implicitHeight, 6)
            KitText {
                id: summary
                objectName: "channel-live-pad-effectiveness"
                width: parent.width - 10 - dot.width
                anchors.verticalCenter: parent.verticalCenter
                text: padState.effectivenessLine
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: GhostTheme.shade(GhostTheme.ink, 0.55)
                font.pointSize: GhostTheme.type10
                font.weight: Font.Medium
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Rectangle {
                id: dot
                objectName: "channel-live-pad-quality"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 6
                height: 6
                radius: GhostTheme.radius3
                color: padState.qualityColor
                Accessible.role: Accessible.Indicator
                Accessible.name: padState.qualityHelp
                ToolTip.visible: dotHover.hovered
                ToolTip.text: padState.qualityHelp
                HoverHandler { id: dotHover }
            }
        }
    }
}
