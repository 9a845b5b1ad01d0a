import QtQuick
import CorvelleUI

// The layout the empty-take and session-expired balloons share, 300 wide: the symbol, the title
// and the close cross on the first row, the body under them, and an optional button.
Item {
    id: card
    property bool shadowed: false
    property string symbol
    property real symbolSize: GhostTheme.type13
    property string title
    property string body
    property string identifier
    property string buttonText
    property string buttonIdentifier
    signal dismissed()
    signal buttonActivated()

    implicitWidth: 300
    implicitHeight: content.implicitHeight + 32

    BalloonSurface {
        anchors.fill: parent
        shadowed: card.shadowed
    }
    Column {
        id: content
        x: 16
        y: 16
        width: card.width - 32
        spacing: GhostTheme.space10

        Item {
            width: parent.width
            height: Math.max(titleText.implicitHeight, cross.implicitHeight)
            SymbolGlyph {
                id: glyph
                anchors.baseline: titleText.baseline
                symbol: card.symbol
                size: card.symbolSize
                weight: Font.DemiBold
            }
            KitText {
                id: titleText
                objectName: card.identifier + "-header"
                x: glyph.implicitWidth + 6
                width: parent.width - x - 8 - cross.implicitWidth
                text: card.title
                textFormat: Text.PlainText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                wrapMode: Text.Wrap
                color: GhostTheme.ink
                font.pointSize: GhostTheme.type13_5
                font.weight: Font.DemiBold
            }
            CloseCross {
                id: cross
                objectName: card.identifier + "-close"
                anchors.right: parent.right
                anchors.verticalCenter: titleText.verticalCenter
                onActivated: card.dismissed()
            }
        }
        KitText {
            objectName: card.identifier + "-body"
            width: parent.width
            text: card.body
            textFormat: Text.PlainText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            wrapMode: Text.Wrap
            color: GhostTheme.shade(GhostTheme.ink, GhostTheme.bodyInk)
            font.pointSize: GhostTheme.type12_5
        }
        Pill {
            objectName: card.buttonIdentifier
            visible: card.buttonText.length > 0
            text: card.buttonText
            onActivated: card.buttonActivated()
        }
    }
    Accessible.role: Accessible.Grouping
    Accessible.name: card.title
}
