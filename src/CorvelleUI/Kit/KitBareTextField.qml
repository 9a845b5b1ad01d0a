import QtQuick
import QtQuick.Templates as T
import CorvelleUI

// A single-line field with no style of its own (the templates' field), in the interface font:
// the placer draws its background and sets its size, padding and colours.
T.TextField {
    font.family: GhostTheme.fontFamily
}
