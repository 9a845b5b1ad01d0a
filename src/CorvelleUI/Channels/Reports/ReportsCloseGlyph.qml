import QtQuick
import CorvelleUI

// The close glyph of the Reports tab's sheet and card: "xmark" at 12 semibold in textSecondary
// in a 24 × 24 frame, the whole label of its button.
IconMenuLabel {
    symbol: "xmark"
    implicitWidth: 24
    implicitHeight: 24
}
