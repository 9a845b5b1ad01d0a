import QtQuick
import CorvelleUI

// The notepad's "New note" pill, in the header and on the empty card.
HubButton {
    id: newButton
    objectName: "new-note"
    accessibleName: "Create a new note"
    implicitWidth: newLabel.implicitWidth + 28
    implicitHeight: 32
    background: Rectangle {
        radius: height / 2
        gradient: Gradient {
            GradientStop { position: 0; color: HubPalettes.royalGradient[0] }
            GradientStop { position: 1; color: HubPalettes.royalGradient[1] }
        }
    }
    contentItem: Item {
        Row {
            id: newLabel
            anchors.centerIn: parent
            spacing: GhostTheme.space6
            SymbolGlyph {
                symbol: "square.and.pencil"
                size: GhostTheme.type11
                color: "white"
                anchors.verticalCenter: parent.verticalCenter
            }
            KitText {
                text: "New note"
                textFormat: Text.PlainText
                color: "white"
                font.pointSize: GhostTheme.type12_5
                font.weight: Font.DemiBold
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
