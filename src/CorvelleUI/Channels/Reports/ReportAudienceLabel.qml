import QtQuick
import CorvelleUI

// Who a report is for: a lock (or a globe for the whole channel) and the audience's words.
Row {
    id: label
    property bool restricted: true
    property string audience: "Admins only"
    property color tint: "black"

    spacing: GhostTheme.space3
    SymbolGlyph {
        anchors.verticalCenter: parent.verticalCenter
        symbol: label.restricted ? "lock.fill" : "globe"
        size: GhostTheme.type8_5
        color: label.tint
    }
    KitText {
        anchors.verticalCenter: parent.verticalCenter
        text: label.audience
        textFormat: Text.PlainText
        color: label.tint
        font.pointSize: GhostTheme.type9_5
        font.weight: Font.DemiBold
    }
}
