import QtQuick
import CorvelleUI

// A line of a balloon's column: plain text that wraps to the column's width and is never cut.
KitText {
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    color: GhostTheme.ink
    font.pointSize: GhostTheme.type12_5
}
