import QtQuick
import CorvelleUI

// A single line the user types into, in the interface font; the placer sets its size (a step of
// `GhostTheme`'s type scale), weight and colour, as for `KitText`.
TextInput {
    font.family: GhostTheme.fontFamily
}
