import QtQuick
import CorvelleUI

// The page of a section whose own page has not been built yet: its title over "This page is on
// its way.", placed as every hub page places its header.
Item {
    id: page
    required property QtObject model
    required property hubPalette palette
    required property string ghostName
    required property bool reduceMotion
    property string title

    HubPageHeader {
        objectName: "placeholder-header"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: GhostTheme.space28
        anchors.rightMargin: GhostTheme.space28
        anchors.topMargin: GhostTheme.space24
        palette: page.palette
        title: page.title
        subtitle: "This page is on its way."
    }
}
