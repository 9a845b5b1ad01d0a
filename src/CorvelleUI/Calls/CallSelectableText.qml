import QtQuick
import CorvelleUI

// A call's text as the user may select and copy it: plain text, wrapped, read only.
KitTextEdit {
    id: body
    property real size: 13
    readOnly: true
    selectByMouse: true
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap
    font.pointSize: GhostTheme.points(size)
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
