import QtQuick
import CorvelleUI

// The lens list: the built-in lenses, then the user's own, in the store's order.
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
    model: viewModel ? viewModel.userLenses : null
    Accessible.role: Accessible.List
    Accessible.name: "Lenses"

    header: Column {
        width: list.width
        spacing: 2
        bottomPadding: 2
        Repeater {
            model: list.viewModel ? list.viewModel.builtinLenses : null
            ModesSidebarRow {
                required property string rowId
                required name
                required symbol
                required selected
                required hasPlaybook
                objectName: "lens-row-" + rowId
                width: list.width
                palette: list.palette
                isBuiltin: true
                onClicked: list.rowClicked(rowId)
                onMenuRequested: list.menuRequested(rowId, true, this)
            }
        }
    }
    delegate: ModesSidebarRow {
        required property string rowId
        required name
        required symbol
        required selected
        required hasPlaybook
        objectName: "lens-row-" + rowId
        width: list.width
        palette: list.palette
        isBuiltin: false
        onClicked: list.rowClicked(rowId)
        onMenuRequested: list.menuRequested(rowId, false, this)
    }
    footer: Item { width: 1; height: 4 }
}
