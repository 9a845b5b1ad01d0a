import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Dialogs
import CorvelleUI

// A long text field of an editor (a playbook, a report type's instructions): the editor, its
// character counter, "Start from a template", "Import document…" and the import's notice and
// error. The chosen document goes to `fileChosen`; the model reads it off the UI thread.
Column {
    id: block
    property hubPalette colors: HubPalettes.day
    property string text
    property string count
    property real editorHeight: 120
    property string accessibleName: "Playbook"
    property string editorID
    property string counterID
    property string templateMenuID
    property string templatePrefix
    property string importID
    property string noticeID
    property string errorID
    property string errorLabel
    property string notice
    property string error
    property var templates: []
    signal edited(string text)
    signal templateChosen(string templateID)
    signal fileChosen(url file)
    width: parent ? parent.width : 0
    spacing: GhostTheme.space8

    SettingsTextArea {
        objectName: block.editorID
        colors: block.colors
        height: block.editorHeight
        accessibleName: block.accessibleName
        text: block.text
        onEdited: (value) => block.edited(value)
    }
    Item {
        width: block.width
        height: 26
        KitText {
            objectName: block.counterID
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: block.count
            textFormat: Text.PlainText
            color: block.colors.textTertiary
            font.pointSize: GhostTheme.type10_5
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Row {
            anchors.right: parent.right
            spacing: GhostTheme.space8
            ToolPill {
                id: templateButton
                objectName: block.templateMenuID
                colors: block.colors
                text: "Start from a template"
                symbol: "doc.text"
                onClicked: templateMenu.open()
                Controls.Menu {
                    id: templateMenu
                    objectName: block.templateMenuID + "-popup"
                    y: templateButton.height
                    Instantiator {
                        model: block.templates
                        onObjectAdded: (index, item) => templateMenu.insertItem(index, item)
                        onObjectRemoved: (index, item) => templateMenu.removeItem(item)
                        delegate: Controls.MenuItem {
                            id: entry
                            required property var modelData
                            objectName: block.templatePrefix + modelData.id
                            text: modelData.title
                            Accessible.name: modelData.title
                            contentItem: Text {
                                text: entry.text
                                textFormat: Text.PlainText
                                verticalAlignment: Text.AlignVCenter
                                color: entry.palette.windowText
                                font: entry.font
                            }
                            onTriggered: block.templateChosen(modelData.id)
                        }
                    }
                }
            }
            ToolPill {
                id: importButton
                objectName: block.importID
                colors: block.colors
                text: "Import document\u2026"
                symbol: "square.and.arrow.down"
                onClicked: fileDialog.open()
            }
        }
    }
    KitText {
        objectName: block.noticeID
        visible: block.notice.length > 0
        width: block.width
        text: block.notice
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: block.colors.textTertiary
        font.pointSize: GhostTheme.type11
        Accessible.role: Accessible.StaticText
        Accessible.name: block.notice
    }
    SectionErrorLine {
        objectName: block.errorID
        label: block.errorLabel
        message: block.error
    }

    // One plain-text or Markdown file, no folders. The portal's or GTK's chooser where the
    // desktop has one, else Qt's own (Ctrl+L opens its path field).
    FileDialog {
        id: fileDialog
        objectName: block.importID + "-dialog"
        fileMode: FileDialog.OpenFile
        nameFilters: ["Text or Markdown (*.txt *.text *.md *.markdown)"]
        onAccepted: {
            block.fileChosen(selectedFile)
            focusBack.restart()
        }
        onRejected: focusBack.restart()
    }
    // The keyboard's place is given back to the button that opened the chooser once it has
    // closed, so that Tab goes on from there rather than from the window's first control.
    Timer {
        id: focusBack
        interval: 0
        onTriggered: {
            if (!importButton.activeFocus)
                importButton.forceActiveFocus(Qt.OtherFocusReason)
        }
    }
}
