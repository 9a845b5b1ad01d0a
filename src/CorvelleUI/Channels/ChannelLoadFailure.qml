import QtQuick
import CorvelleUI

// The page's failed load, as the chat and the tasks pane show it: "Couldn't load this channel."
// over a Retry that loads the whole page again.
Column {
    id: failure
    property hubPalette palette: HubPalettes.day
    // What the Retry reloads: the page's feed, or the tasks pane.
    property QtObject page: null

    spacing: GhostTheme.space10

    KitText {
        objectName: "channel-load-failed"
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Couldn't load this channel."
        textFormat: Text.PlainText
        color: failure.palette.textSecondary
        font.pointSize: GhostTheme.type13
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    HubButton {
        objectName: "channel-load-retry"
        anchors.horizontalCenter: parent.horizontalCenter
        accessibleName: "Retry loading channel"
        contentItem: RetryCapsuleLabel { palette: failure.palette }
        onClicked: if (failure.page) failure.page.reload()
    }
}
