import QtQuick
import CorvelleUI

// The hub's modes section: "Your modes." with the ghost's line, over the card that holds the
// modes and lenses page (ModesWindowView) on the section's model. Made once and kept, so the
// page's own state survives other sections as the model's selection and drafts do.
Item {
    id: page
    required property QtObject model
    required property hubPalette palette
    required property string ghostName
    required property bool reduceMotion

    HubPageHeader {
        id: header
        objectName: "modes-header"
        x: 28
        y: 24
        width: page.width - 56
        palette: page.palette
        title: "Your modes."
        subtitle: "How " + page.ghostName + " shapes what you say \u2014 " + "per app, per moment."
    }
    HubCardBackground {
        objectName: "modes-card"
        x: 28
        y: header.y + header.height + 18
        width: page.width - 56
        height: page.height - y - 24
        palette: page.palette
        radius: GhostTheme.radius15

        ModesWindowView {
            objectName: "modes-window"
            anchors.fill: parent
            viewModel: page.model
            palette: page.palette
            reduceMotion: page.reduceMotion
        }
    }
}
