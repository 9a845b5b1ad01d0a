import QtQuick
import CorvelleUI

// The closet: "HIS CLOSET", the coat he wears ("on him now") and the next ones (owned ones in
// their look, the others as silhouettes), and "Open the closet". One button for assistive
// technology; a click anywhere runs `open`.
HubButton {
    id: card
    required property hubPalette palette
    property bool present: false
    property roomWardrobeCard wardrobe
    property QtObject styles: null
    signal open()

    accessibleName: RoomCards.wardrobeSummary(present, wardrobe)
    implicitHeight: content.implicitHeight + 32
    onClicked: card.open()
    background: HubCardBackground { palette: card.palette; radius: GhostTheme.radius16 }

    component SlotName: KitText {
        width: 78
        horizontalAlignment: Text.AlignHCenter
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        color: card.palette.textSecondary
        font.pointSize: GhostTheme.type9_5
        font.weight: Font.Medium
    }

    contentItem: Item {
        Column {
            id: content
            x: 16
            y: 16
            width: card.width - 32
            spacing: GhostTheme.space12
            RoomCardCaption { palette: card.palette; text: "HIS CLOSET" }
            Row {
                visible: card.present
                spacing: GhostTheme.space14
                Column {
                    objectName: "wardrobe-equipped"
                    width: 78
                    spacing: GhostTheme.space5
                    RoomMiniGhost {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 34
                        height: 38
                        palette: card.palette
                        styles: card.styles
                        skinID: card.wardrobe.equippedID
                    }
                    SlotName { text: card.wardrobe.equippedName }
                    KitText {
                        width: 78
                        horizontalAlignment: Text.AlignHCenter
                        text: "on him now"
                        textFormat: Text.PlainText
                        color: card.palette.royal
                        font.pointSize: GhostTheme.type8_5
                        font.weight: Font.DemiBold
                    }
                }
                Repeater {
                    model: card.wardrobe.next
                    Column {
                        required property var modelData
                        required property int index
                        objectName: "wardrobe-slot-" + index
                        width: 78
                        spacing: GhostTheme.space5
                        RoomMiniGhost {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 34
                            height: 38
                            palette: card.palette
                            styles: card.styles
                            skinID: modelData.owned ? modelData.id : ""
                        }
                        SlotName { text: modelData.name }
                    }
                }
            }
            RoomCardCTA {
                objectName: "wardrobe-cta"
                palette: card.palette
                label: "Open the closet"
                Accessible.ignored: true
                onClicked: card.open()
            }
        }
    }
}
