import QtQuick
import CorvelleUI

// "Default for these apps": the chips of the applications whose default is the selected mode,
// "Moved from <mode>" after an add took one from another mode, "No apps yet" without any, and
// the field that adds one by its app id (the desktop-entry id, else the window class). The id
// is kept exactly as typed; Return in the field does not add.
Column {
    id: block
    property hubPalette palette: HubPalettes.day
    property QtObject viewModel
    property QtObject pageState
    readonly property int appCount: viewModel ? viewModel.mode.selectedApps.count : 0
    spacing: GhostTheme.space9

    ModesSectionLabel {
        palette: block.palette
        title: "Default for these apps"
    }
    KitText {
        objectName: "moved-from-note"
        visible: block.pageState && block.pageState.movedFromNote.length > 0
        width: block.width
        text: "Moved from " + (block.pageState ? block.pageState.movedFromNote : "")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: block.palette.textSecondary
        font.pointSize: GhostTheme.type11
        Accessible.role: Accessible.StaticText
        Accessible.name: visible ? text : ""
    }
    KitText {
        objectName: "no-apps"
        visible: block.appCount === 0
        text: "No apps yet"
        textFormat: Text.PlainText
        color: block.palette.textTertiary
        font.pointSize: GhostTheme.type12
        Accessible.role: Accessible.StaticText
        Accessible.name: visible ? text : ""
    }
    ModesFlowLayout {
        objectName: "app-chips"
        visible: block.appCount > 0
        width: block.width
        height: implicitHeight
        spacing: GhostTheme.space8
        lineSpacing: 8
        Repeater {
            model: block.viewModel ? block.viewModel.mode.selectedApps : null
            ModesAppChip {
                required bundleID
                objectName: "app-chip-" + bundleID
                palette: block.palette
                onRemoveRequested: block.viewModel.mode.removeApp(bundleID)
            }
        }
    }
    Row {
        spacing: GhostTheme.space8
        width: block.width
        ModesField {
            id: addField
            objectName: "add-app-field"
            width: Math.min(320, block.width - addButton.width - 8)
            implicitHeight: 30
            height: 30
            palette: block.palette
            fontSize: 12
            sidePadding: GhostTheme.space11
            placeholder: "Add app\u2026 (app id)"
            text: block.pageState ? block.pageState.addAppBundleID : ""
            onEdited: function(value) { block.pageState.addAppBundleID = value }
        }
        ModesSecondaryButton {
            id: addButton
            objectName: "add-app"
            anchors.verticalCenter: addField.verticalCenter
            implicitHeight: 30
            palette: block.palette
            title: "Add"
            enabled: block.pageState ? block.pageState.addAppBundleID.length > 0 : false
            opacity: enabled ? 1 : 0.5
            onClicked: {
                const typed = block.pageState.addAppBundleID
                block.pageState.addAppBundleID = ""
                if (block.viewModel.selectedID.length > 0)
                    block.viewModel.mode.assignApp(typed)
                else
                    block.pageState.appAdded("")
            }
        }
    }
}
