import QtQuick
import CorvelleUI

// The hot-key section: the talk key and the companion's chord, each a labelled picker 132 wide,
// and under them the refusal line while the chord was refused. The description names the ghost
// and says which key stands in for Fn on this desktop.
SettingsCard {
    id: section
    required property QtObject pageModel
    required property string ghostName
    readonly property QtObject hotkey: pageModel.hotkey

    objectName: "settings-card-hotkey"
    title: "HOTKEY"
    subtitle: "Anywhere, in any app — " + ghostName + " types where your cursor is.\n"
        + "The Fn key never reaches this desktop — Right Super stands in for it; pick Right Alt if you like."
    failureLine: hotkey && hotkey.saveFailed ? hotkey.saveFailedLine : ""

    Column {
        width: parent.width
        spacing: GhostTheme.space8
        visible: section.hotkey !== null

        Repeater {
            model: [
                { name: "talk", label: "Dictation — hold" },
                { name: "chord", label: "Talk to Zibbo" },
            ]
            Item {
                id: row
                required property var modelData
                width: parent.width
                height: 28
                KitText {
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.label
                    textFormat: Text.PlainText
                    color: section.palette.textPrimary
                    font.pointSize: GhostTheme.type13
                    Accessible.ignored: true
                }
                SettingsPicker {
                    objectName: row.modelData.name === "talk" ? "talk-key-picker" : "chord-picker"
                    anchors.right: parent.right
                    width: Math.max(132, fittingWidth)
                    colors: section.palette
                    accessibleName: row.modelData.label
                    options: row.modelData.name === "talk" ? section.hotkey.talkKeyOptions
                                                           : section.hotkey.zibboChordOptions
                    selected: row.modelData.name === "talk" ? section.hotkey.talkKey : section.hotkey.zibboChord
                    onChosen: function(value) {
                        if (row.modelData.name === "talk")
                            section.hotkey.setTalkKey(value)
                        else
                            section.hotkey.setZibboChord(value)
                    }
                }
            }
        }
        // Made when the line shows, so assistive technology hears of a new object.
        Loader {
            width: parent.width
            active: section.hotkey !== null && section.hotkey.lastError.length > 0
            sourceComponent: KitText {
                objectName: "hotkey-refusal"
                width: parent ? parent.width : 0
                text: section.hotkey.lastError
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: section.amber
                font.pointSize: GhostTheme.type11
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
