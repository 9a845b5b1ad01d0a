import QtQuick
import CorvelleUI

// A take in which no speech was found; the body names the talk key in use, which is held.
NoticeCard {
    id: root
    required property QtObject actions
    property string talkKey: "right Super"
    readonly property real plateRadius: GhostTheme.cornerRadius

    symbol: "waveform"
    symbolSize: GhostTheme.type13
    title: "Couldn't catch that one."
    body: "Hold " + talkKey + " and try again"
    identifier: "empty-take"
    onDismissed: root.actions.trigger("onDismiss")
}
