import QtQuick
import CorvelleUI

// The backend session has expired: sign in again from the settings.
NoticeCard {
    id: root
    required property QtObject actions
    readonly property real plateRadius: GhostTheme.cornerRadius

    symbol: "person.crop.circle.badge.exclamationmark"
    symbolSize: GhostTheme.type14
    title: "Session expired."
    body: "Sign in again to keep dictation and calls working."
    identifier: "session-expired"
    buttonText: "Open settings"
    buttonIdentifier: "session-expired-open-settings"
    onDismissed: root.actions.trigger("onDismiss")
    onButtonActivated: root.actions.trigger("onOpenSettings")
}
