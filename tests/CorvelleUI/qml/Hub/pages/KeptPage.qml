import QtQuick
import CorvelleUI

// A page with a long list and a draft, to show that the shell keeps a page it made.
Item {
    id: page
    required property QtObject model
    required property hubPalette palette
    required property string ghostName
    required property bool reduceMotion
    property alias list: list
    property string draft
    // The draft stands for text typed into a field of the page alone.
    readonly property bool holdsTypedText: draft.length > 0

    ListView {
        id: list
        objectName: "kept-list"
        anchors.fill: parent
        model: 200
        clip: true
        delegate: Text {
            required property int index
            height: 30
            text: "Row " + index
            textFormat: Text.PlainText
            color: page.palette.textPrimary
        }
    }
}
