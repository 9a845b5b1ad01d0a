import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window

// The question a sign-in link from the web asks before this computer is signed in.
Window {
    id: root
    required property QtObject panel

    title: "Sign in to voxlet"
    flags: Qt.Dialog | Qt.WindowStaysOnTopHint
    modality: Qt.NonModal
    width: 380
    height: content.implicitHeight + 40
    color: palette.window

    onClosing: panel.answer(false)

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 20
        spacing: 12

        Label {
            Layout.fillWidth: true
            text: "Sign in to voxlet as " + root.panel.email + "?"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.bold: true
        }
        Label {
            Layout.fillWidth: true
            visible: root.panel.signedOutEmail.length > 0
            text: root.panel.signedOutEmail + " will be signed out."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            Button {
                text: "Not now"
                Accessible.name: text
                onClicked: root.panel.answer(false)
            }
            Button {
                text: "Sign in"
                Accessible.name: text
                highlighted: true
                focus: true
                onClicked: root.panel.answer(true)
            }
        }
    }
}
