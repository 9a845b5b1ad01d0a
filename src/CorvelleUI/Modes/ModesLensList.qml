import QtQuick
import QtQuick.Controls as Controls
import CorvelleUI

// The lens list: the built-in lenses, then the user's own, in the store's order.
ListView {
    id: list
    property hubPalette palette: HubPalettes.day
    property QtObject viewModel
    signal rowClicked(string id)
    // A row's right click: its id, whether it is built in, and the row to open the menu over.
    signal menuRequested(string id, bool builtin, Item row)

    // The rows leave the bar its room while it shows.
    readonly property real rowWidth: width - (bar.policy === Controls.ScrollBar.AlwaysOn ? bar.width + 4 : 0)
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    spacing: GhostTheme.space2
    // A list taller than the sidebar says so: its bar shows for as long as some of it is hidden.
    Controls.ScrollBar.vertical: Controls.ScrollBar {
        id: bar
        objectName: "lenses-scroll-bar"
        policy: list.contentHeight > list.height + 1 ? Controls.ScrollBar.AlwaysOn : Controls.ScrollBar.AlwaysOff
    }
    model: viewModel ? viewModel.userLenses : null
    Accessible.role: Accessible.List
    Accessible.name: "Lenses"

    header: Column {
        width: list.rowWidth
        spacing: GhostTheme.space2
        bottomPadding: GhostTheme.space2
        Repeater {
            model: list.viewModel ? list.viewModel.builtinLenses : null
            ModesSidebarRow {
                required property string rowId
                required name
                required symbol
                required selected
                required hasPlaybook
                objectName: "lens-row-" + rowId
                width: list.rowWidth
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
        width: list.rowWidth
        palette: list.palette
        isBuiltin: false
        onClicked: list.rowClicked(rowId)
        onMenuRequested: list.menuRequested(rowId, false, this)
    }
    footer: Item { width: 1; height: 4 }
}
