import QtQuick
import CorvelleUI

// The live-call panel: on the companion's card, the recording bar (Notes, My notes and Ask; the
// lens picker, the clock, the screen-sharing eye, pause, Stop and collapse), the channel band,
// and the selected tab. Everything it shows comes from `inputs`: the call's transcript and note
// models, the selection it shares with the chip, the panel's own state and the callbacks.
Item {
    id: panel
    property LiveCallPanelInputs inputs
    readonly property LiveCallPanelSelection selection: inputs ? inputs.selection : null
    readonly property LiveCallPanelState panelState: inputs ? inputs.state : null
    readonly property string tab: selection ? selection.tab : "notes"
    readonly property bool paused: selection ? selection.paused : false
    readonly property int seconds: selection ? selection.recordingSeconds : 0
    readonly property real liveHeight: height
    // The Ask tab's pane, once made, stays made, so that an unsent question survives a tab switch.
    property bool askMade: false
    onTabChanged: if (tab === "ask") askMade = true
    Component.onCompleted: if (tab === "ask") askMade = true

    implicitWidth: 400
    implicitHeight: 560

    BalloonSurface {
        objectName: "live-call-card"
        anchors.fill: parent
        radius: GhostTheme.radius22
    }

    Item {
        id: column
        visible: panel.inputs !== null
        anchors.fill: parent
        anchors.margins: GhostTheme.space16

        LiveCallBar {
            id: bar
            width: column.width
            inputs: panel.inputs
        }
        LiveCallBand {
            id: band
            objectName: "live-call-band"
            y: bar.height
            width: column.width
            inputs: panel.inputs
        }
        Item {
            id: content
            y: band.y + (band.visible ? band.height : 0) + 12
            width: column.width
            height: column.height - y

            Loader {
                objectName: "notes-tab"
                anchors.fill: parent
                active: panel.tab === "notes"
                sourceComponent: LiveCallNotesTab {
                    inputs: panel.inputs
                    panelHeight: panel.liveHeight
                }
            }
            Loader {
                objectName: "mynotes-tab"
                anchors.fill: parent
                active: panel.tab === "mynotes"
                sourceComponent: LiveCallMyNotesTab {
                    panelState: panel.panelState
                }
            }
            Loader {
                objectName: "ask-tab"
                anchors.fill: parent
                active: panel.askMade && panel.inputs.askViewModel !== null
                visible: panel.tab === "ask"
                sourceComponent: ZibboChatPaneView {
                    palette: HubPalettes.day
                    viewModel: panel.inputs.askViewModel
                    skin: "compactOverlay"
                    autofocusComposer: false
                    quickAsks: panel.inputs.quickAsks
                }
            }
        }
    }
}
