import QtQuick
import CorvelleUI

// A multi-line text the user may select or edit, in the interface font; the placer sets its size
// (a step of `GhostTheme`'s type scale), weight and colour, as for `KitText`.
TextEdit {
    font.family: GhostTheme.fontFamily
}
