import QtQuick
import CorvelleUI

// A text in the interface font: the base of the views' labels, which then set only their size
// (a step of `GhostTheme`'s type scale), weight and colour.
Text {
    font.family: GhostTheme.fontFamily
}
