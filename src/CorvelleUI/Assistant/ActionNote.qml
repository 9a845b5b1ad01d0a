import QtQuick
import CorvelleUI

// One of a card's short amber lines (warnings and failures), shown as written.
KitText {
    property real size: 10.5
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    color: ActionCardLook.actionAmber
    font.pointSize: GhostTheme.points(size)
    // A warning is read out as it is shown.
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
