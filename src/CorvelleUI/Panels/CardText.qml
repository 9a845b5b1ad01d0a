import QtQuick
import CorvelleUI

// A card's text: one line of plain text, cut at its end only when the card is given less than
// its full width.
KitText {
    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    textFormat: Text.PlainText
    maximumLineCount: 1
    elide: Text.ElideRight
    color: GhostTheme.ink
    font.pointSize: GhostTheme.type12
    font.weight: Font.Medium
}
