import QtQuick
import QtQuick.Controls
import CorvelleUI

// The naming card, 340 wide: the invitation, the name field with the dice, "That's his name"
// (enabled for a name the rules accept) and "He can wait". It reports and stores nothing
// itself: `confirm(name, viaDice)` and `skip()` go to the room.
Item {
    id: card
    required property hubPalette palette
    property var diceSeed: undefined
    signal confirm(string name, bool viaDice)
    signal skip()
    readonly property alias cardModel: model

    width: 340
    implicitHeight: content.implicitHeight + 36
    Accessible.role: Accessible.Grouping
    Accessible.name: "Name him"

    BaptismCardModel {
        id: model
        diceSeed: card.diceSeed
        onConfirmed: function(name, viaDice) { card.confirm(name, viaDice) }
    }

    HubCardBackground { anchors.fill: parent; palette: card.palette; radius: GhostTheme.radius18 }
    Column {
        id: content
        x: 18
        y: 18
        width: card.width - 36
        spacing: 0
        Text {
            width: parent.width
            text: "He just did his first work for you."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: card.palette.textPrimary
            font.family: "serif"
            font.pointSize: GhostTheme.type17
            font.weight: Font.DemiBold
        }
        Item { width: 1; height: 6 }
        KitText {
            width: parent.width
            text: "He needs a name. (He'll answer to anything — he's a ghost, not a snob.)"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: card.palette.textSecondary
            font.pointSize: GhostTheme.type12
        }
        Item { width: 1; height: 14 }
        Row {
            width: parent.width
            spacing: GhostTheme.space8
            Rectangle {
                width: parent.width - 34 - 8
                height: 34
                radius: GhostTheme.radius9
                color: card.palette.cardFill
                border.width: 1
                border.color: card.palette.cardHairline
                antialiasing: true
                KitTextField {
                    id: field
                    objectName: "baptism-name"
                    anchors.fill: parent
                    leftPadding: GhostTheme.space12
                    rightPadding: GhostTheme.space12
                    background: Item {}
                    text: model.name
                    onTextEdited: model.name = text
                    placeholderText: model.placeholder
                    placeholderTextColor: card.palette.textTertiary
                    color: card.palette.textPrimary
                    font.pointSize: GhostTheme.type13
                    selectByMouse: true
                    Accessible.name: "His name"
                    onAccepted: model.confirm()
                }
            }
            HubButton {
                objectName: "baptism-dice"
                width: 34
                height: 34
                accessibleName: "Roll a name"
                onClicked: model.roll()
                background: Rectangle {
                    radius: GhostTheme.radius9
                    color: Qt.rgba(card.palette.accent.r, card.palette.accent.g, card.palette.accent.b,
                                   card.palette.isDark ? 0.2 : 0.14)
                    antialiasing: true
                }
                contentItem: SymbolGlyph {
                    horizontalAlignment: Text.AlignHCenter
                    symbol: "dice"
                    size: GhostTheme.type14
                    weight: Font.Medium
                    color: card.palette.accentBright
                }
            }
        }
        Item { width: 1; height: 14 }
        Row {
            spacing: GhostTheme.space14
            HubButton {
                id: confirmButton
                objectName: "baptism-confirm"
                height: 32
                leftPadding: GhostTheme.space16
                rightPadding: GhostTheme.space16
                enabled: model.valid
                accessibleName: "That's his name"
                onClicked: model.confirm()
                background: Rectangle {
                    radius: height / 2
                    antialiasing: true
                    color: !model.valid ? Qt.rgba(card.palette.accent.r, card.palette.accent.g, card.palette.accent.b, 0.35)
                         : card.palette.isDark ? "white" : card.palette.accentBright
                }
                contentItem: KitText {
                    text: "That's his name"
                    textFormat: Text.PlainText
                    verticalAlignment: Text.AlignVCenter
                    color: !model.valid ? card.palette.textSecondary : card.palette.isDark ? GhostTheme.ink : "white"
                    font.pointSize: GhostTheme.type12_5
                    font.weight: Font.DemiBold
                }
            }
            HubButton {
                objectName: "baptism-skip"
                anchors.verticalCenter: confirmButton.verticalCenter
                accessibleName: "He can wait"
                onClicked: card.skip()
                background: Item {}
                contentItem: KitText {
                    text: "He can wait"
                    textFormat: Text.PlainText
                    color: card.palette.textTertiary
                    font.pointSize: GhostTheme.type11_5
                    font.underline: true
                }
            }
        }
    }
}
