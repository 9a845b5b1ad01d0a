import QtQuick
import CorvelleUI

// The microphone section: the picker of "System default" and every input device (a saved device
// that is not connected stays in it, dimmed) with the line naming the one in use, or, once the
// devices were read and there is none, the warning in amber.
SettingsCard {
    id: section
    required property QtObject pageModel
    readonly property QtObject mic: pageModel.micSettings

    objectName: "settings-card-microphone"
    title: "MICROPHONE"
    subtitle: "Dictation and calls listen here. System default follows the desktop's Sound settings."
    failureLine: mic && mic.saveFailed ? mic.saveFailedLine : ""

    Column {
        width: parent.width
        spacing: 0
        visible: section.mic !== null

        KitText {
            objectName: "microphone-warning"
            visible: section.mic !== null && section.mic.showsNoMicrophoneWarning
            width: parent.width
            text: section.mic ? section.mic.warningText : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: section.amber
            font.pointSize: GhostTheme.type13
            font.weight: Font.Medium
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Accessible.ignored: !visible
        }
        SettingsPicker {
            id: picker
            objectName: "microphone-picker"
            visible: section.mic !== null && !section.mic.showsNoMicrophoneWarning
            width: 220
            colors: section.palette
            accessibleName: "Microphone"
            options: section.mic ? section.mic.micRows : []
            textRole: "title"
            valueRole: "tag"
            selected: section.mic ? section.mic.selectedTag : ""
            onChosen: function(value) { section.mic.setSelectedTag(value) }
            dimmed: {
                const row = currentIndex >= 0 && currentIndex < options.length ? options[currentIndex] : null
                return row !== null && !row.isConnected
            }
            Accessible.ignored: !visible
        }
        // Made when the line shows, so assistive technology hears of a new object.
        Loader {
            width: parent.width
            active: picker.visible && section.mic.statusLine.length > 0
            sourceComponent: KitText {
                objectName: "microphone-status"
                width: parent ? parent.width : 0
                topPadding: GhostTheme.space10
                text: section.mic.statusLine
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: section.palette.textTertiary
                font.pointSize: GhostTheme.type11
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
