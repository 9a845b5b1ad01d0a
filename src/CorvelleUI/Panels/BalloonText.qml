import QtQuick
import CorvelleUI

// A line of a balloon's column: plain text that wraps to the column's width and is never cut.
Text {
    property real pixelSize: 12.5
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    color: GhostTheme.ink
    font.family: GhostTheme.fontFamily
    font.pointSize: GhostTheme.points(pixelSize)
}
