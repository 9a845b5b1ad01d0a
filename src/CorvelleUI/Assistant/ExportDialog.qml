import QtQuick
import QtQuick.Dialogs

// The save dialog of a conversation's export, loaded only when the user exports: a local
// Markdown file, its name proposed.
FileDialog {
    id: dialog
    signal chosen(url file)

    function openFor(name) {
        dialog.selectedFile = name
        dialog.open()
    }

    fileMode: FileDialog.SaveFile
    nameFilters: [qsTr("Markdown (*.md)"), qsTr("Text (*.txt)")]
    defaultSuffix: "md"
    onAccepted: dialog.chosen(dialog.selectedFile)
}
