import QtQuick
import CorvelleUI

// Says that undoing the share failed; the whole pin is one button that closes it.
CardShell {
    id: root
    required property QtObject actions
    property string text
    spacing: GhostTheme.space6

    SymbolGlyph {
        anchors.verticalCenter: parent.verticalCenter
        symbol: "arrow.uturn.backward.circle"
        size: GhostTheme.type11
        weight: Font.DemiBold
        color: GhostTheme.shade(GhostTheme.ink, 0.55)
    }
    CardText {
        objectName: "undo-failed-text"
        text: root.text
    }
    MouseArea {
        parent: root
        anchors.fill: parent
        onClicked: root.actions.trigger("onTap")
    }
    Accessible.role: Accessible.Button
    Accessible.name: root.text
    Accessible.onPressAction: root.actions.trigger("onTap")
}
