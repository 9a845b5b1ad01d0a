import QtQuick
import QtQuick.Layouts
import CorvelleUI

// The compact assistant beside the ghost: "Zibbo" with "Open in Hub" and "Close Zibbo" over a
// hairline, then the chat pane in its compact skin without quick asks, on the hub's card of
// 420 × 600 with rounded corners of 16, moved by its header. It decides nothing: the three
// actions go to its host.
Item {
    id: overlay
    required property hubPalette palette
    required property ZibboViewModel viewModel
    // close(), openInHub() and typingChanged(bool) of the host.
    required property QtObject actions
    property var reduceMotionOverride: undefined
    property bool autofocusComposer: true
    readonly property alias pane: pane

    width: 420
    height: 600

    HubCardBackground {
        anchors.fill: parent
        palette: overlay.palette
        radius: GhostTheme.radius16
        shadowed: false
    }
    // A press on the card where nothing else takes it (the header and the margins) drags the
    // window along with the pointer, as the live call's chip is dragged.
    ChipPressItem {
        objectName: "overlay-move-area"
        anchors.fill: parent
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: GhostTheme.space14
            Layout.rightMargin: GhostTheme.space14
            Layout.topMargin: GhostTheme.space10
            Layout.bottomMargin: GhostTheme.space8
            spacing: GhostTheme.space6
            Text {
                objectName: "overlay-title"
                text: qsTr("Zibbo")
                textFormat: Text.PlainText
                color: overlay.palette.textPrimary
                font.pointSize: GhostTheme.type13
                font.weight: Font.DemiBold
            }
            Item {
                Layout.fillWidth: true
                Layout.minimumWidth: 8
            }
            OverlayHeaderButton {
                objectName: "open-in-hub"
                palette: overlay.palette
                symbol: "arrow.up.forward.app"
                name: qsTr("Open in Hub")
                onClicked: overlay.actions.openInHub()
            }
            OverlayHeaderButton {
                objectName: "close-overlay"
                palette: overlay.palette
                text: "✕"
                weight: Font.DemiBold
                name: qsTr("Close Zibbo")
                onClicked: overlay.actions.close()
            }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: overlay.palette.cardHairline
        }
        ZibboChatPaneView {
            id: pane
            Layout.fillWidth: true
            Layout.fillHeight: true
            palette: overlay.palette
            viewModel: overlay.viewModel
            skin: "compactOverlay"
            reduceMotionOverride: overlay.reduceMotionOverride
            autofocusComposer: overlay.autofocusComposer
            quickAsks: []
            onTypingChanged: typing => overlay.actions.typingChanged(typing)
        }
    }
}
