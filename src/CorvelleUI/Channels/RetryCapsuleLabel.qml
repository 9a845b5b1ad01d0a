import QtQuick
import CorvelleUI

// The label of the channel tabs' Retry buttons: "Retry" in 12-point semibold white, 16 points
// either side, 28 high, on a royal capsule.
CapsuleButtonLabel {
    title: "Retry"
    sidePadding: GhostTheme.space16
    labelHeight: 28
}
