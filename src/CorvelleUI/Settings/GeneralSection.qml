import QtQuick
import QtQuick.Controls
import CorvelleUI

// The general section: the appearance, the spoken language and the user's e-mail, each on its
// card, 14 apart, all read from and written to the hub's shell model. A card whose latest change
// could not be saved says so until its next change is saved.
Column {
    id: section
    required property QtObject pageModel
    required property hubPalette palette
    readonly property QtObject shell: pageModel.shell

    spacing: GhostTheme.space14

    SettingsCard {
        objectName: "settings-card-appearance"
        palette: section.palette
        title: "APPEARANCE"
        subtitle: "Auto follows the system — day and night are yours to pin."
        failureLine: section.shell.appearanceSaveFailed ? section.shell.saveFailedLine : ""
        AppearanceChoice {
            objectName: "appearance-choice"
            palette: section.palette
            options: section.pageModel.appearances
            selected: section.shell.appearance
            onChosen: function(value) { section.shell.setAppearance(value) }
        }
    }

    SettingsCard {
        objectName: "settings-card-spoken-language"
        palette: section.palette
        title: "SPOKEN LANGUAGE"
        subtitle: "The language you speak — so calls and dictation get your words right."
        failureLine: section.shell.spokenLanguageSaveFailed ? section.shell.saveFailedLine : ""
        SettingsPicker {
            objectName: "spoken-language-picker"
            width: 220
            colors: section.palette
            accessibleName: "Spoken language"
            options: section.pageModel.spokenLanguages
            selected: section.shell.spokenLanguage
            onChosen: function(value) { section.shell.setSpokenLanguage(value) }
        }
    }

    SettingsCard {
        objectName: "settings-card-email"
        palette: section.palette
        title: "YOUR EMAIL"
        subtitle: "So Zibbo can email you a recap — used only to fill the To field."
        failureLine: section.shell.userEmailSaveFailed ? section.shell.saveFailedLine : ""
        GateField {
            objectName: "email-field"
            width: 220
            height: 28
            palette: section.palette
            placeholder: "you@example.com"
            accessibleName: "Your email"
            text: section.shell.userEmail
            onEdited: function(value) { section.shell.setUserEmail(value) }
        }
    }
}
