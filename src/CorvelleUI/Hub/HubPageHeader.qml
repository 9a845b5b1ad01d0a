import QtQuick
import CorvelleUI

// The title row at the top of a hub page: the title (40 points, bold) over its subtitle, then
// the search pill when the page gives a placeholder, then the page's trailing control. The
// subtitle's line stays even when it is empty. It adds no padding of its own: the page places
// it.
Item {
    id: header
    property hubPalette palette: HubPalettes.day
    property string title
    property string subtitle
    // Without a placeholder no pill shows, whatever else is given.
    property string searchPlaceholder
    readonly property bool hasSearch: searchPlaceholder.length > 0
    // The pill's field form edits `searchText` while `searchEditable`; else its button form
    // emits `search`.
    property bool searchEditable: false
    property string searchText
    signal search()
    property Component trailingAccessory

    implicitWidth: titleBlock.implicitWidth + (pill.visible ? pill.width + 14 : 0)
        + (accessory.item ? accessory.item.implicitWidth + 14 : 0)
    implicitHeight: Math.max(titleBlock.implicitHeight, pill.visible ? pill.height : 0,
        accessory.item ? accessory.item.implicitHeight : 0)

    Column {
        id: titleBlock
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        spacing: GhostTheme.space4
        KitText {
            objectName: "header-title"
            text: header.title
            textFormat: Text.PlainText
            color: header.palette.textPrimary
            font.pointSize: GhostTheme.points(40)
            font.bold: true
            font.letterSpacing: -1.4
            Accessible.role: Accessible.Heading
            Accessible.name: header.title
        }
        KitText {
            objectName: "header-subtitle"
            // An empty subtitle still keeps its line.
            text: header.subtitle.length > 0 ? header.subtitle : " "
            textFormat: Text.PlainText
            color: header.palette.textSecondary
            font.pointSize: GhostTheme.type13_5
            Accessible.role: Accessible.StaticText
            Accessible.name: header.subtitle
        }
    }

    // The editable search field, once made; its page gives it the keyboard when it opens.
    readonly property Item searchField: pill.item && header.searchEditable ? pill.item.field : null

    // Made the first time the page gives a placeholder: pages without a search never make it.
    KeptLoader {
        id: pill
        shown: header.hasSearch
        anchors.right: accessory.item ? accessory.left : parent.right
        anchors.rightMargin: accessory.item ? 14 : 0
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: SearchPill {
            palette: header.palette
            placeholder: header.searchPlaceholder
            editable: header.searchEditable
            text: header.searchText
            onTextEdited: function(value) { header.searchText = value }
            onActivated: header.search()
        }
    }

    Loader {
        id: accessory
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: header.trailingAccessory
    }
}
