import QtQuick
import CorvelleUI

// The offer to add the shared call to a session the channel already has: "Add to <title>?",
// "Add" and "Create new".
Rectangle {
    id: card
    required property hubPalette palette
    required property QtObject viewModel
    height: 8 + Math.max(offerText.implicitHeight, 20) + 8
    radius: GhostTheme.radius10
    color: palette.shareFill
    border.width: 1
    border.color: palette.shareEdgeTop
    Accessible.role: Accessible.Grouping

    SymbolGlyph {
        id: mark
        anchors.left: parent.left
        anchors.leftMargin: GhostTheme.space12
        anchors.verticalCenter: parent.verticalCenter
        symbol: "arrow.triangle.merge"
        size: GhostTheme.type11
        weight: Font.DemiBold
        color: card.palette.accentBright
    }
    KitText {
        id: offerText
        objectName: "share-offer-text"
        anchors.left: mark.right
        anchors.leftMargin: GhostTheme.space8
        anchors.right: buttons.left
        anchors.rightMargin: GhostTheme.space8
        anchors.verticalCenter: parent.verticalCenter
        text: "Add to " + card.viewModel.shareOffer.title + "?"
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        color: card.palette.textPrimary
        font.pointSize: GhostTheme.type12
        font.weight: Font.Medium
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Row {
        id: buttons
        anchors.right: parent.right
        anchors.rightMargin: GhostTheme.space12
        anchors.verticalCenter: parent.verticalCenter
        spacing: GhostTheme.space8
        HubButton {
            objectName: "share-offer-add"
            text: "Add"
            accessibleName: "Add"
            onClicked: card.viewModel.shareOffer.accept()
            contentItem: KitText {
                text: "Add"
                textFormat: Text.PlainText
                color: card.palette.accentBright
                font.pointSize: GhostTheme.type11
                font.bold: true
            }
        }
        HubButton {
            objectName: "share-offer-create"
            text: "Create new"
            accessibleName: "Create new"
            onClicked: card.viewModel.shareOffer.decline()
            contentItem: KitText {
                text: "Create new"
                textFormat: Text.PlainText
                color: card.palette.textSecondary
                font.pointSize: GhostTheme.type11
                font.weight: Font.Medium
            }
        }
    }
}
