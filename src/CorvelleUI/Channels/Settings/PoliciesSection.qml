import QtQuick
import CorvelleUI

// The channel's default call visibility and what members see on the Dashboard, saved together.
// Read-only for a member who cannot manage the channel.
Column {
    id: section
    property hubPalette colors: HubPalettes.day
    required property var settings
    spacing: 12

    PolicyRow {
        colors: section.colors
        title: "Default call visibility"
        description: "The visibility a shared call gets by default. Per-call overrides still apply."
        picker.objectName: "policy-default-visibility"
        picker.options: section.settings.channelVisibilityOptions()
        picker.selected: section.settings.channelEditor.draftDefaultVisibility
        picker.enabled: section.settings.canManage
        picker.onChosen: value => section.settings.channelEditor.draftDefaultVisibility = value
    }
    SettingsRowDivider { colors: section.colors }
    PolicyRow {
        colors: section.colors
        title: "Dashboard for members"
        description: "What a member sees on the channel Dashboard."
        picker.objectName: "policy-dashboard"
        picker.options: section.settings.channelEditor.dashboardPolicyOptions()
        picker.selected: section.settings.channelEditor.draftDashboardPolicy
        picker.enabled: section.settings.canManage
        picker.onChosen: value => section.settings.channelEditor.draftDashboardPolicy = value
    }
    Text {
        objectName: "policy-dashboard-hint"
        width: section.width
        text: "Controls what members see on the Dashboard tab."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: section.colors.textTertiary
        font.family: GhostTheme.fontFamily
        font.pointSize: GhostTheme.points(11)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    SectionErrorLine {
        label: "Policies error"
        message: section.settings.channelEditor.policiesError
    }
    Item {
        width: section.width
        height: savePolicies.height
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: section.settings.channelEditor.policiesSaved && !section.settings.channelEditor.policiesDirty
            text: "Saved"
            textFormat: Text.PlainText
            color: section.colors.textTertiary
            font.family: GhostTheme.fontFamily
            font.pointSize: GhostTheme.points(11)
        }
        SettingsPillButton {
            id: savePolicies
            objectName: "policy-save"
            anchors.right: parent.right
            colors: section.colors
            kind: "accent"
            text: "Save policies"
            enabled: section.settings.canManage && section.settings.channelEditor.policiesDirty && !section.settings.channelEditor.isSavingPolicies
            onClicked: section.settings.channelEditor.savePolicies()
        }
    }
}
