import QtQuick
import QtQuick.Controls
import CorvelleUI

// The Google section: Connect Google (with its progress and error line) while not connected;
// the connected address, what the connection may do, and Disconnect once connected. Without a
// Google client in this build, one line says so in place of a Connect that cannot succeed.
SettingsCard {
    id: section
    required property QtObject pageModel
    readonly property QtObject google: pageModel.google
    readonly property bool connected: google !== null && google.isConnected
    readonly property color green: "#34c759"

    objectName: "settings-card-google"
    title: "GOOGLE"
    subtitle: google !== null && !connected
        ? "Connect Google to schedule calls, invite from your contacts, and send email." : ""

    Column {
        width: parent.width
        spacing: section.connected ? 12 : 8

        KitText {
            objectName: "google-unavailable"
            visible: section.google === null
            width: parent.width
            text: "Google isn't set up in this copy of voxlet."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: section.palette.textSecondary
            font.pointSize: GhostTheme.type12_5
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Accessible.ignored: !visible
        }
        Row {
            visible: section.google !== null && !section.connected
            spacing: GhostTheme.space10
            SettingsPill {
                objectName: "google-connect"
                palette: section.palette
                text: section.google && section.google.isConnecting ? "Connecting…" : "Connect Google"
                enabled: section.google !== null && !section.google.isConnecting
                onClicked: section.google.connect()
            }
            BusyIndicator {
                objectName: "google-progress"
                visible: section.google !== null && section.google.isConnecting
                running: visible
                // Drawn in the card's secondary text colour, so it shows on the night card too.
                palette.dark: section.palette.textSecondary
                palette.text: section.palette.textSecondary
                width: 20
                height: 20
                anchors.verticalCenter: parent.verticalCenter
                Accessible.name: "Connecting to Google"
            }
        }
        // Out of the column while inactive, so it adds no spacing under the content above.
        Loader {
            width: parent.width
            visible: active
            active: section.google !== null && !section.connected && section.google.errorMessage.length > 0
            sourceComponent: KitText {
                objectName: "google-error"
                width: parent ? parent.width : 0
                text: section.google.errorMessage
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: section.amber
                font.pointSize: GhostTheme.type11
                Accessible.role: Accessible.StaticText
                Accessible.name: "Google error: " + text
            }
        }
        Item {
            objectName: "google-account"
            visible: section.connected
            width: parent.width
            height: 20
            Accessible.role: Accessible.StaticText
            Accessible.name: section.connected ? "Google connected as " + section.google.connectedEmail : ""
            Accessible.ignored: !visible
            KitText {
                anchors.left: parent.left
                anchors.right: chip.left
                anchors.rightMargin: GhostTheme.space8
                anchors.verticalCenter: parent.verticalCenter
                text: section.connected ? section.google.connectedEmail : ""
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                color: section.palette.textPrimary
                font.pointSize: GhostTheme.type13
                font.weight: Font.Medium
                Accessible.ignored: true
            }
            Rectangle {
                id: chip
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                height: 18
                width: chipText.implicitWidth + 16
                radius: height / 2
                color: GhostTheme.shade(section.green, 0.16)
                border.width: 1
                border.color: GhostTheme.shade(section.green, 0.5)
                KitText {
                    id: chipText
                    objectName: "google-status"
                    anchors.centerIn: parent
                    text: "Connected"
                    textFormat: Text.PlainText
                    color: section.green
                    font.pointSize: GhostTheme.type10_5
                    font.weight: Font.DemiBold
                    font.letterSpacing: 0.3
                    Accessible.ignored: true
                }
            }
        }
        KitText {
            objectName: "google-scope"
            visible: section.connected
            width: parent.width
            text: "Create calendar events · Read contacts · Send email — never reads your inbox."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: section.palette.textSecondary
            font.pointSize: GhostTheme.type11
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Accessible.ignored: !visible
        }
        SettingsPill {
            objectName: "google-disconnect"
            visible: section.connected
            palette: section.palette
            primary: false
            text: "Disconnect"
            enabled: section.google !== null && !section.google.isConnecting
            onClicked: section.google.disconnect()
        }
    }
}
