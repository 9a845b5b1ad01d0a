import QtQuick
import CorvelleUI

// The privacy section: which transport turns speech into words, whether recordings are kept on
// disk, and what the desktop grants (the microphone through the sound server, Accessibility
// through the accessibility bus, system audio). Read only: nothing here asks for anything.
SettingsCard {
    id: section
    required property QtObject pageModel
    readonly property color green: "#34c759"

    objectName: "settings-card-privacy"
    title: "PRIVACY & PERMISSIONS"
    subtitle: "Which engine turns your voice into words — and what it may touch."

    Column {
        width: parent.width
        spacing: GhostTheme.space8

        Row {
            objectName: "privacy-transport"
            spacing: GhostTheme.space6
            Accessible.role: Accessible.StaticText
            Accessible.name: "Transport: " + section.pageModel.transportStatus
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 7; height: 7; radius: GhostTheme.radius3_5
                color: section.pageModel.transportStatus.startsWith("LIVE") ? section.green : section.palette.accent
            }
            KitText {
                text: section.pageModel.transportStatus
                textFormat: Text.PlainText
                color: section.palette.textPrimary
                font.pointSize: GhostTheme.type13
                font.weight: Font.Medium
                Accessible.ignored: true
            }
        }
        Row {
            objectName: "privacy-storage"
            width: parent.width
            spacing: GhostTheme.space6
            readonly property string line: section.pageModel.storageIsPersistent ? "Storage — On disk"
                : "Storage — MEMORY ONLY: recordings won't be saved this session. Quit and reopen."
            Accessible.role: Accessible.StaticText
            Accessible.name: line
            Rectangle {
                y: 6
                width: 7; height: 7; radius: GhostTheme.radius3_5
                color: section.pageModel.storageIsPersistent ? section.green : section.amber
            }
            KitText {
                width: parent.width - 13
                text: parent.line
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: section.pageModel.storageIsPersistent ? section.palette.textPrimary : section.amber
                font.pointSize: GhostTheme.type13
                font.weight: Font.Medium
                Accessible.ignored: true
            }
        }
        Repeater {
            model: [
                { name: "microphone", title: "Microphone" },
                { name: "accessibility", title: "Accessibility" },
                { name: "systemAudio", title: "System audio" },
            ]
            Item {
                id: permission
                required property var modelData
                readonly property string state: {
                    if (modelData.name === "microphone")
                        return section.pageModel.microphoneGranted ? "granted" : "denied"
                    if (modelData.name === "accessibility")
                        return section.pageModel.accessibilityGranted ? "granted" : "denied"
                    return section.pageModel.systemAudioPermission
                }
                readonly property string pill: {
                    if (state === "granted")
                        return "Granted"
                    if (state === "notYetRequested")
                        return "Requested on first recording"
                    return modelData.name === "accessibility" ? "Turn on in Accessibility Settings"
                                                              : "Check in Sound Settings"
                }
                readonly property color tone: state === "granted" ? section.palette.accent
                    : state === "notYetRequested" ? section.palette.textTertiary : section.amber
                readonly property color ink: state === "granted" ? section.palette.accentBright
                    : state === "notYetRequested" ? section.palette.textTertiary : section.amber
                objectName: "privacy-" + modelData.name
                width: parent.width
                height: 20
                Accessible.role: Accessible.StaticText
                Accessible.name: modelData.name === "systemAudio" ? "System audio: " + pill
                    : modelData.title + ": " + (state === "granted" ? "granted" : "not granted")
                KitText {
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: permission.modelData.title
                    textFormat: Text.PlainText
                    color: section.palette.textPrimary
                    font.pointSize: GhostTheme.type13
                    Accessible.ignored: true
                }
                Rectangle {
                    objectName: "privacy-pill-" + permission.modelData.name
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    height: 18
                    width: pillText.implicitWidth + 16
                    radius: height / 2
                    antialiasing: true
                    color: GhostTheme.shade(permission.tone, 0.16)
                    border.width: 1
                    border.color: GhostTheme.shade(permission.tone, 0.5)
                    KitText {
                        id: pillText
                        objectName: "privacy-pill-text-" + permission.modelData.name
                        anchors.centerIn: parent
                        text: permission.pill
                        textFormat: Text.PlainText
                        color: permission.ink
                        font.pointSize: GhostTheme.type10_5
                        font.weight: Font.DemiBold
                        font.letterSpacing: 0.3
                        Accessible.ignored: true
                    }
                }
            }
        }
    }
}
