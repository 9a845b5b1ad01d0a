import QtQuick
import CorvelleUI

// One member of the custom audience: the name, cut in the middle, and a tick when the member may
// see the analysis; the whole row takes the click.
Item {
    id: row
    required property var palette
    // The member's user id.
    required property string rowId
    required property string label
    required property bool isViewer
    required property int index
    signal toggled(string userID)

    objectName: "record-for-channel-viewer-" + row.rowId
    width: parent ? parent.width : 316
    height: name.implicitHeight + 14

    Rectangle {
        visible: row.index > 0
        width: parent.width
        height: 1
        color: row.palette.cardHairline
    }
    KitText {
        id: name
        anchors.left: parent.left
        anchors.right: mark.left
        anchors.rightMargin: GhostTheme.space8
        anchors.verticalCenter: parent.verticalCenter
        text: row.label
        textFormat: Text.PlainText
        maximumLineCount: 1
        elide: Text.ElideMiddle
        color: row.palette.textPrimary
        font.pointSize: GhostTheme.type12
        font.weight: Font.Medium
    }
    SymbolGlyph {
        id: mark
        objectName: "record-for-channel-viewer-mark"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        symbol: row.isViewer ? "checkmark.circle.fill" : "circle"
        size: GhostTheme.type13
        color: row.isViewer ? row.palette.royal : row.palette.textTertiary
    }
    MouseArea {
        anchors.fill: parent
        onClicked: row.toggled(row.rowId)
    }
    Accessible.role: Accessible.CheckBox
    Accessible.name: row.label
    Accessible.checkable: true
    Accessible.checked: row.isViewer
    Accessible.onPressAction: row.toggled(row.rowId)
    Accessible.onToggleAction: row.toggled(row.rowId)
}
