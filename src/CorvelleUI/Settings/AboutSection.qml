import QtQuick
import CorvelleUI

// The about section: "voxlet " and the running version.
SettingsCard {
    id: section
    required property QtObject pageModel
    objectName: "settings-card-about"
    title: "ABOUT"
    subtitle: "Made with voxlet."
    KitText {
        objectName: "about-version"
        text: "voxlet " + section.pageModel.appVersion
        textFormat: Text.PlainText
        color: section.palette.textPrimary
        font.pointSize: GhostTheme.type13
        font.weight: Font.Medium
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
