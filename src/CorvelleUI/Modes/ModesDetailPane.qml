import QtQuick
import CorvelleUI

// The detail column's content, padded 22: a selected lens's detail or editor, else a selected
// mode's detail or editor, else "Select a mode.". The editors show only while the page is
// editing one of the user's own.
Item {
    id: pane
    property hubPalette palette: HubPalettes.day
    property QtObject viewModel
    property QtObject pageState
    property bool editingMode: false
    property bool editingLens: false
    signal saveRequested()
    signal cancelRequested()

    readonly property string shown: !viewModel ? "none"
        : viewModel.lens.hasSelectedLens ? (editingLens ? "lensEditor" : "lensDetail")
        : viewModel.mode.hasSelectedMode ? (editingMode ? "modeEditor" : "modeDetail")
        : "none"
    implicitHeight: holder.implicitHeight + 44

    Column {
        id: holder
        x: 22
        y: 22
        width: pane.width - 44
        Loader {
            objectName: "detail-" + pane.shown
            width: parent.width
            sourceComponent: pane.shown === "lensEditor" ? lensEditor
                : pane.shown === "lensDetail" ? lensDetail
                : pane.shown === "modeEditor" ? modeEditor
                : pane.shown === "modeDetail" ? modeDetail
                : prompt
        }
    }
    Component {
        id: modeDetail
        ModeDetail { palette: pane.palette; viewModel: pane.viewModel; pageState: pane.pageState }
    }
    Component {
        id: modeEditor
        ModeEditor {
            palette: pane.palette
            viewModel: pane.viewModel
            pageState: pane.pageState
            onSaveRequested: pane.saveRequested()
            onCancelRequested: pane.cancelRequested()
        }
    }
    Component {
        id: lensDetail
        LensDetail { palette: pane.palette; viewModel: pane.viewModel; pageState: pane.pageState }
    }
    Component {
        id: lensEditor
        LensEditor {
            palette: pane.palette
            viewModel: pane.viewModel
            pageState: pane.pageState
            onSaveRequested: pane.saveRequested()
            onCancelRequested: pane.cancelRequested()
        }
    }
    Component {
        id: prompt
        KitText {
            objectName: "select-a-mode"
            text: "Select a mode."
            textFormat: Text.PlainText
            color: pane.palette.textSecondary
            font.pointSize: GhostTheme.type13
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
