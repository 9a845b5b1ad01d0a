import QtQuick
import CorvelleUI

// The channel's report types: a row each (name, who sees it, its schedule) with Edit and
// Delete (after "Delete this report type?") for a member who can manage the channel, and below
// them "New report type" or the one open editor.
Column {
    id: section
    property hubPalette colors: HubPalettes.day
    required property var settings
    property real listHeight: 300
    readonly property var editor: settings.reportKitsEditor.reportKitEditor
    readonly property color royalRed: Qt.rgba(0.8, 0.22, 0.27, 1)
    readonly property color amber: Qt.rgba(0.85, 0.55, 0.28, 1)
    spacing: GhostTheme.space12

    KitText {
        objectName: "channel-reports-intro"
        width: section.width
        text: "Report types Zibbo composes over this channel's calls."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: section.colors.textTertiary
        font.pointSize: GhostTheme.type11
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    KitText {
        objectName: "channel-reports-empty"
        visible: list.count === 0
        text: "No report types yet."
        textFormat: Text.PlainText
        color: section.colors.textTertiary
        font.pointSize: GhostTheme.type12
    }
    ListView {
        id: list
        objectName: "channel-reports-list"
        visible: count > 0
        width: section.width
        height: Math.min(contentHeight, section.editor.open ? 160 : section.listHeight)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: section.settings.reportKitsEditor.reportKitRows
        delegate: Column {
            id: row
            required property int index
            required property string rowId
            required property string name
            required property string scheduleLabel
            required property string visibilityLabel
            readonly property bool confirming: section.settings.reportKitsEditor.confirmingDeleteReportKitID === rowId
            readonly property bool deleting: section.settings.reportKitsEditor.deletingReportKitID === rowId
            width: list.width
            objectName: "report-kit-row-" + rowId
            Accessible.role: Accessible.ListItem
            Accessible.name: "Report type " + name + ", " + visibilityLabel + ", " + scheduleLabel
            SettingsRowDivider { colors: section.colors; visible: row.index > 0 }
            Item {
                width: parent.width
                height: 40
                Row {
                    anchors.left: parent.left
                    anchors.right: actions.left
                    anchors.rightMargin: GhostTheme.space8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: GhostTheme.space10
                    SymbolGlyph {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "doc.text.magnifyingglass"
                        size: GhostTheme.type12
                        color: section.colors.royal
                    }
                    KitText {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, parent.width - chips.width - 40)
                        text: row.name
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                        color: section.colors.textPrimary
                        font.pointSize: GhostTheme.type13
                        font.weight: Font.Medium
                    }
                    Row {
                        id: chips
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: GhostTheme.space10
                        Rectangle {
                            width: visibilityText.implicitWidth + 12
                            height: 16
                            radius: GhostTheme.radius5
                            color: Qt.rgba(section.colors.royal.r, section.colors.royal.g, section.colors.royal.b, 0.12)
                            KitText {
                                id: visibilityText
                                anchors.centerIn: parent
                                text: row.visibilityLabel
                                textFormat: Text.PlainText
                                color: section.colors.textTertiary
                                font.pointSize: GhostTheme.type10_5
                            }
                        }
                        Rectangle {
                            width: scheduleText.implicitWidth + 12
                            height: 16
                            radius: GhostTheme.radius5
                            color: Qt.rgba(section.amber.r, section.amber.g, section.amber.b, 0.14)
                            KitText {
                                id: scheduleText
                                anchors.centerIn: parent
                                text: row.scheduleLabel
                                textFormat: Text.PlainText
                                color: section.amber
                                font.pointSize: GhostTheme.type10
                                font.weight: Font.DemiBold
                            }
                        }
                    }
                }
                Row {
                    id: actions
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: GhostTheme.space6
                    visible: section.settings.canManage && !row.confirming
                    SettingsIconButton {
                        objectName: "channel-report-kit-edit-" + row.rowId
                        symbol: "pencil"
                        tint: section.colors.textSecondary
                        accessibleName: "Edit " + row.name
                        onClicked: section.settings.reportKitsEditor.editReportKit(row.rowId)
                    }
                    SettingsIconButton {
                        objectName: "channel-report-kit-delete-" + row.rowId
                        symbol: "trash"
                        tint: section.royalRed
                        dimmed: row.deleting
                        enabled: !row.deleting
                        accessibleName: "Delete " + row.name
                        onClicked: section.settings.reportKitsEditor.requestDeleteReportKit(row.rowId)
                    }
                }
            }
            DeleteConfirmation {
                visible: row.confirming
                colors: section.colors
                question: "Delete this report type?"
                busy: row.deleting
                confirmID: "channel-report-kit-delete-confirm-" + row.rowId
                onCancel: section.settings.reportKitsEditor.cancelDeleteReportKit()
                onConfirm: section.settings.reportKitsEditor.deleteReportKit(row.rowId)
            }
        }
    }
    SectionErrorLine {
        objectName: "channel-reports-error"
        label: "Reports error"
        message: section.settings.reportKitsEditor.reportKitError
    }
    SettingsPillButton {
        objectName: "channel-add-report-kit"
        visible: !section.editor.open
        colors: section.colors
        text: "New report type"
        dimmed: !section.settings.canManage
        enabled: section.settings.canManage
        onClicked: section.settings.reportKitsEditor.startNewReportKit()
    }
    Loader {
        width: section.width
        active: section.editor.open
        visible: active
        sourceComponent: ReportKitEditorCard {
            width: section.width
            colors: section.colors
            settings: section.settings
        }
    }
}
