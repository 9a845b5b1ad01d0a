import QtQuick
import CorvelleUI

// The mode list: "BUILT-IN" and the eight built-in modes, then "YOUR MODES" and the user's own
// (made as they scroll into view), or the empty card while there are none.
ListView {
    id: list
    property hubPalette palette: HubPalettes.day
    property QtObject viewModel
    signal rowClicked(string id)
    // A row's right click: its id, whether it is built in, and the row to open the menu over.
    signal menuRequested(string id, bool builtin, Item row)

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    spacing: 2
    model: viewModel ? viewModel.userModes : null
    Accessible.role: Accessible.List
    Accessible.name: "Modes"

    header: Column {
        width: list.width
        spacing: 2
        ModesSectionCaption {
            palette: list.palette
            title: "BUILT-IN"
        }
        Repeater {
            model: list.viewModel ? list.viewModel.builtinModes : null
            ModesSidebarRow {
                required property string rowId
                required name
                required weight
                required symbol
                required selected
                objectName: "mode-row-" + rowId
                width: list.width
                palette: list.palette
                isBuiltin: true
                onClicked: list.rowClicked(rowId)
                onMenuRequested: list.menuRequested(rowId, true, this)
            }
        }
        ModesSectionCaption {
            palette: list.palette
            title: "YOUR MODES"
        }
        ModesEmptyCard {
            width: list.width
            visible: list.count === 0
            height: visible ? implicitHeight : 0
            palette: list.palette
        }
    }
    delegate: ModesSidebarRow {
        required property string rowId
        required name
        required weight
        required symbol
        required selected
        objectName: "mode-row-" + rowId
        width: list.width
        palette: list.palette
        isBuiltin: false
        onClicked: list.rowClicked(rowId)
        onMenuRequested: list.menuRequested(rowId, false, this)
    }
    footer: Item { width: 1; height: 4 }
}
