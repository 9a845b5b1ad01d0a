import QtQuick
import CorvelleUI

// The one-time hint at a call recording's start, always in these English words; a click anywhere
// on the pill runs `onTap`.
GuardianBalloonView {
    text: "Jot keywords \u2014 I'll expand them after the call."
    symbol: "square.and.pencil"
}
