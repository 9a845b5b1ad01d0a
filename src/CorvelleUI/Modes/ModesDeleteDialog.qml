import QtQuick
import QtQuick.Controls as Controls
import CorvelleUI

// A delete confirmation inside the window: its question, "Delete" and "Cancel". Either button,
// Escape or a click outside closes it; only "Delete" deletes.
Controls.Dialog {
    id: dialog
    property hubPalette pagePalette: HubPalettes.day
    property string question
    signal confirmed()

    modal: true
    anchors.centerIn: parent
    width: Math.min(420, parent ? parent.width - 40 : 420)
    padding: GhostTheme.space20
    closePolicy: Controls.Popup.CloseOnEscape | Controls.Popup.CloseOnPressOutside
    background: Rectangle {
        radius: GhostTheme.radius14
        antialiasing: true
        color: dialog.pagePalette.cardFill
        border.width: 1
        border.color: dialog.pagePalette.cardHairline
    }
    contentItem: Column {
        spacing: GhostTheme.space18
        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.question
        KitText {
            objectName: "delete-question"
            width: parent.width
            text: dialog.question
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: dialog.pagePalette.textPrimary
            font.pointSize: GhostTheme.type13_5
            font.weight: Font.DemiBold
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Row {
            anchors.right: parent.right
            spacing: GhostTheme.space10
            ModesSecondaryButton {
                objectName: "delete-cancel"
                palette: dialog.pagePalette
                title: "Cancel"
                onClicked: dialog.close()
            }
            HubButton {
                id: destroy
                objectName: "delete-confirm"
                accessibleName: "Delete"
                implicitHeight: 32
                leftPadding: GhostTheme.space16
                rightPadding: GhostTheme.space16
                focusPolicy: Qt.TabFocus
                background: Rectangle {
                    radius: height / 2
                    antialiasing: true
                    color: Qt.rgba(0.86, 0.25, 0.25, 1)
                }
                contentItem: KitText {
                    text: "Delete"
                    textFormat: Text.PlainText
                    verticalAlignment: Text.AlignVCenter
                    color: "white"
                    font.pointSize: GhostTheme.type12_5
                    font.weight: Font.DemiBold
                }
                onClicked: {
                    dialog.confirmed()
                    dialog.close()
                }
            }
        }
    }
}
