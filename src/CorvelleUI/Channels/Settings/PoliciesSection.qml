import QtQuick
import CorvelleUI

// The channel's default call visibility and what members see on the Dashboard, saved together.
// Read-only for a member who cannot manage the channel.
Column {
    id: section
    property hubPalette colors: HubPalettes.day
    required property var settings
    spacing: GhostTheme.space12

    PolicyRow {
        colors: section.colors
        title: "Default call visibility"
        description: "The visibility a shared call gets by default. Per-call overrides still apply."
        picker.objectName: "policy-default-visibility"
        picker.options: section.settings.menus.channelVisibilityOptions()
        picker.selected: section.settings.policiesEditor.draftDefaultVisibility
        picker.enabled: section.settings.canManage
        picker.onChosen: value => section.settings.policiesEditor.draftDefaultVisibility = value
    }
    SettingsRowDivider { colors: section.colors }
    PolicyRow {
        colors: section.colors
        title: "Dashboard for members"
        description: "What a member sees on the channel Dashboard."
        picker.objectName: "policy-dashboard"
        picker.options: section.settings.policiesEditor.dashboardPolicyOptions()
        picker.selected: section.settings.policiesEditor.draftDashboardPolicy
        picker.enabled: section.settings.canManage
        picker.onChosen: value => section.settings.policiesEditor.draftDashboardPolicy = value
    }
    KitText {
        objectName: "policy-dashboard-hint"
        width: section.width
        text: "Controls what members see on the Dashboard tab."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: section.colors.textTertiary
        font.pointSize: GhostTheme.type11
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    SectionErrorLine {
        label: "Policies error"
        message: section.settings.policiesEditor.policiesError
    }
    Item {
        width: section.width
        height: savePolicies.height
        KitText {
            anchors.verticalCenter: parent.verticalCenter
            visible: section.settings.policiesEditor.policiesSaved && !section.settings.policiesEditor.policiesDirty
            text: "Saved"
            textFormat: Text.PlainText
            color: section.colors.textTertiary
            font.pointSize: GhostTheme.type11
        }
        SettingsPillButton {
            id: savePolicies
            objectName: "policy-save"
            anchors.right: parent.right
            colors: section.colors
            kind: "accent"
            text: "Save policies"
            enabled: section.settings.canManage && section.settings.policiesEditor.policiesDirty && !section.settings.policiesEditor.isSavingPolicies
            onClicked: section.settings.policiesEditor.savePolicies()
        }
    }
}
