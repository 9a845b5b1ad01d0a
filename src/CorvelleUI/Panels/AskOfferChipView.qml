import QtQuick
import CorvelleUI

// The chip offering to answer a question just put to the user in a call: the star cluster and
// its one line; a click anywhere on the capsule runs `onTap`.
GuardianBalloonView {
    property string label: "Want me to answer that?"
    text: label
    symbol: "sparkles"
}
