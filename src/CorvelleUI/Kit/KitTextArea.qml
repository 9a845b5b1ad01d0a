import QtQuick
import QtQuick.Controls
import CorvelleUI

// The Controls' multi-line field in the interface font; the placer sets its size (a step of
// `GhostTheme`'s type scale), colours and background.
TextArea {
    font.family: GhostTheme.fontFamily
}
