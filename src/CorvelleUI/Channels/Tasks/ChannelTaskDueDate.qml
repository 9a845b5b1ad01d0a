import QtQuick
import QtQuick.Controls
import CorvelleUI

// The task sheet's due date: the date button with its calendar popover.
Column {
    // The task sheet (ChannelTaskDetailSheet): its pane model, draft, palette and colours.
    required property QtObject sheet
    // The sheet's column of sections, whose width each section takes.
    required property Item sections
    width: sections.width
    spacing: GhostTheme.space6
    ChannelTaskCaption { colors: sheet.palette; text: "DUE DATE" }
    Row {
        spacing: GhostTheme.space8
        HubButton {
            id: dueButton
            objectName: "channel-task-detail-duedate"
            height: 30
            leftPadding: GhostTheme.space12
            rightPadding: GhostTheme.space12
            accessibleName: sheet.draft.dueAccessibleLabel || ""
            background: Rectangle {
                radius: GhostTheme.radius8
                color: sheet.boxFill
                border.width: 1
                border.color: sheet.palette.cardHairline
            }
            contentItem: Row {
                spacing: GhostTheme.space6
                SymbolGlyph {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "calendar"
                    size: GhostTheme.type11
                    color: sheet.draft.hasDueDate ? sheet.palette.royal : sheet.palette.textSecondary
                }
                KitText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: sheet.draft.dueButtonText || ""
                    textFormat: Text.PlainText
                    color: sheet.draft.hasDueDate ? sheet.palette.royal : sheet.palette.textSecondary
                    font.pointSize: GhostTheme.type12
                    font.weight: Font.Medium
                }
            }
            onClicked: duePopover.open()
            Popup {
                id: duePopover
                // Above the button when the window has no room for the calendar below.
                // The margins keep it inside the window whatever the room on either side.
                property bool above: false
                y: above ? -height - 4 : dueButton.height + 4
                margins: GhostTheme.space8
                onOpened: above = dueButton.mapToItem(null, 0, dueButton.height + 4 + height).y + margins
                                  > dueButton.Window.height
                                  && dueButton.mapToItem(null, 0, 0).y - 4 - height - margins >= 0
                padding: GhostTheme.space12
                focus: true
                closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
                onAboutToShow: {
                    var parts = sheet.pane.pickerDay(sheet.draft.dueDate || "").split("-")
                    if (parts.length === 3)
                        dueGrid.value = new Date(Number(parts[0]), Number(parts[1]) - 1, Number(parts[2]), 12, 0, 0)
                    dueGrid.focusGrid()
                }
                background: Rectangle {
                    radius: GhostTheme.radius10
                    color: sheet.palette.isDark ? Qt.rgba(0.11, 0.12, 0.16, 0.98) : Qt.rgba(0.98, 0.98, 1, 0.98)
                    border.width: 1
                    border.color: sheet.palette.cardHairline
                }
                contentItem: HubDayGrid {
                    id: dueGrid
                    objectName: "channel-task-detail-duedate-picker"
                    width: 260
                    palette: sheet.palette
                    Accessible.name: "Due date calendar"
                    onPicked: value => sheet.editor.setDueDate(Qt.formatDate(value, "yyyy-MM-dd"))
                }
            }
        }
        HubButton {
            objectName: "channel-task-detail-duedate-clear"
            visible: sheet.draft.hasDueDate || false
            anchors.verticalCenter: parent.verticalCenter
            accessibleName: "Clear due date"
            contentItem: ClearPillLabel { palette: sheet.palette }
            onClicked: sheet.editor.clearDueDate()
        }
    }
}
