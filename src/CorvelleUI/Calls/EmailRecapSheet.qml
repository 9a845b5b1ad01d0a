import QtQuick
import QtQuick.Controls as Controls
import CorvelleUI

// The sheet that e-mails a call's recap: "TO" with the typed addresses as chips, the subject,
// the body, the sending status, Cancel and Send. A modal popup over the call page while the
// page holds a recap model; Close, Cancel and Escape close it in every phase.
Controls.Popup {
    id: sheet
    required property hubPalette palette
    property QtObject model: null
    readonly property color amber: Qt.rgba(0.85, 0.55, 0.28, 1)
    readonly property color sentGreen: Qt.rgba(0.3, 0.7, 0.48, 1)
    readonly property color slate: Qt.rgba(0.16, 0.17, 0.25, 1)
    readonly property string phase: model ? model.phaseName : "idle"

    objectName: "email-recap-sheet"
    modal: true
    focus: true
    width: 540
    height: 620
    padding: GhostTheme.space20
    anchors.centerIn: Controls.Overlay.overlay
    closePolicy: Controls.Popup.CloseOnEscape
    onModelChanged: model !== null ? open() : close()
    Component.onCompleted: if (model !== null) open()
    // Escape: the model closes the sheet, as Close and Cancel do.
    onClosed: if (model !== null) model.close()

    background: Rectangle {
        radius: GhostTheme.radius14
        color: sheet.palette.isDark ? sheet.slate : "white"
        border.width: 1
        border.color: sheet.palette.cardHairline
    }

    component SectionLabel: KitText {
        textFormat: Text.PlainText
        color: sheet.palette.textSecondary
        font.pointSize: GhostTheme.type10
        font.weight: Font.DemiBold
        font.letterSpacing: 1.4
    }

    contentItem: Item {
        Column {
            id: upper
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            spacing: GhostTheme.space16

            Item {
                width: parent.width
                height: 24
                KitText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Email recap"
                    textFormat: Text.PlainText
                    color: sheet.palette.textSecondary
                    font.pointSize: GhostTheme.type12
                    font.weight: Font.DemiBold
                    font.letterSpacing: 1.6
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                HubButton {
                    objectName: "email-recap-close"
                    anchors.right: parent.right
                    width: 24
                    height: 24
                    accessibleName: "Close"
                    onClicked: sheet.model.close()
                    contentItem: SymbolGlyph {
                        horizontalAlignment: Text.AlignHCenter
                        symbol: "xmark"
                        size: GhostTheme.type12
                        weight: Font.DemiBold
                        color: sheet.palette.textSecondary
                    }
                }
            }

            Column {
                width: parent.width
                spacing: GhostTheme.space6
                SectionLabel { text: "TO" }
                Flow {
                    objectName: "email-recap-chips"
                    width: parent.width
                    spacing: GhostTheme.space6
                    visible: sheet.model !== null && sheet.model.recipients.length > 0
                    Repeater {
                        model: sheet.model ? sheet.model.recipients : []
                        EmailRecapChip {
                            required property string modelData
                            palette: sheet.palette
                            address: modelData
                            width: Math.min(implicitWidth, (parent.width - 6) / 2)
                            onClicked: sheet.model.removeRecipient(address)
                        }
                    }
                }
                EmailRecapField {
                    objectName: "email-recap-to-entry"
                    width: parent.width
                    palette: sheet.palette
                    placeholderText: "Add an email and press return"
                    Accessible.name: "Recipients"
                    text: sheet.model ? sheet.model.entry : ""
                    onTextEdited: sheet.model.entry = text
                    onAccepted: sheet.model.commitEntry()
                    focus: true
                }
            }

            Column {
                width: parent.width
                spacing: GhostTheme.space6
                SectionLabel { text: "SUBJECT" }
                EmailRecapField {
                    objectName: "email-recap-subject"
                    width: parent.width
                    palette: sheet.palette
                    placeholderText: "Subject"
                    Accessible.name: "Subject"
                    text: sheet.model ? sheet.model.subject : ""
                    onTextEdited: sheet.model.subject = text
                }
            }
            SectionLabel { text: "BODY" }
        }

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: upper.bottom
            anchors.topMargin: GhostTheme.space6
            anchors.bottom: divider.top
            anchors.bottomMargin: GhostTheme.space16
            radius: GhostTheme.radius10
            color: sheet.palette.isDark ? Qt.rgba(1, 1, 1, 0.06) : "white"
            border.width: 1
            border.color: sheet.palette.cardHairline
            Controls.ScrollView {
                anchors.fill: parent
                anchors.margins: GhostTheme.space1
                KitTextArea {
                    objectName: "email-recap-body"
                    Accessible.name: "Email body"
                    padding: GhostTheme.space8
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    selectByMouse: true
                    color: sheet.palette.textPrimary
                    font.pointSize: GhostTheme.type13
                    background: null
                    text: sheet.model ? sheet.model.bodyText : ""
                    onTextChanged: if (sheet.model && text !== sheet.model.bodyText) sheet.model.bodyText = text
                }
            }
        }

        Rectangle {
            id: divider
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: footer.top
            anchors.bottomMargin: GhostTheme.space16
            height: 1
            color: sheet.palette.cardHairline
        }

        Item {
            id: footer
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 30
            KitText {
                id: status
                anchors.left: parent.left
                anchors.right: buttons.left
                anchors.rightMargin: GhostTheme.space8
                anchors.verticalCenter: parent.verticalCenter
                readonly property bool isError: sheet.phase === "failed"
                    || sheet.phase === "failedDisconnected"
                objectName: sheet.phase === "sent" ? "email-recap-sent"
                    : sheet.phase === "failed" ? "email-recap-error"
                    : sheet.phase === "failedDisconnected" ? "email-recap-disconnected" : "email-recap-status"
                text: sheet.phase === "sent" ? "Sent."
                    : sheet.phase === "failed" ? "Couldn't send \u2014 try again."
                    : sheet.phase === "failedDisconnected"
                        ? "Google is disconnected \u2014 reconnect in Settings." : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: sheet.phase === "sent" ? sheet.sentGreen : sheet.amber
                font.pointSize: GhostTheme.points(sheet.phase === "sent" ? 12 : 11)
                font.weight: sheet.phase === "sent" ? Font.DemiBold : Font.Normal
                Accessible.role: Accessible.StaticText
                Accessible.name: isError ? "Email error: " + text : text
            }
            Row {
                id: buttons
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: GhostTheme.space8
                HubButton {
                    objectName: "email-recap-cancel"
                    anchors.verticalCenter: parent.verticalCenter
                    height: 26
                    leftPadding: GhostTheme.space12
                    rightPadding: GhostTheme.space12
                    accessibleName: "Cancel"
                    onClicked: sheet.model.close()
                    background: Rectangle {
                        radius: height / 2
                        color: GhostTheme.shade(sheet.palette.royal, 0.12)
                        border.width: 1
                        border.color: GhostTheme.shade(sheet.palette.royal, 0.35)
                    }
                    contentItem: KitText {
                        text: "Cancel"
                        textFormat: Text.PlainText
                        verticalAlignment: Text.AlignVCenter
                        color: sheet.palette.royal
                        font.pointSize: GhostTheme.type11_5
                        font.weight: Font.DemiBold
                    }
                }
                HubButton {
                    id: send
                    objectName: "email-recap-send"
                    readonly property bool able: sheet.model !== null && sheet.model.canSend
                    anchors.verticalCenter: parent.verticalCenter
                    height: 30
                    leftPadding: GhostTheme.space14
                    rightPadding: GhostTheme.space14
                    enabled: able
                    accessibleName: "Send"
                    onClicked: sheet.model.sendRecap()
                    background: Rectangle {
                        radius: height / 2
                        color: send.able ? sheet.palette.royal
                            : sheet.palette.isDark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0.16, 0.17, 0.25, 0.06)
                    }
                    contentItem: Row {
                        spacing: GhostTheme.space6
                        Controls.BusyIndicator {
                            objectName: "email-recap-sending"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: sheet.phase === "sending"
                            running: visible
                            width: 14
                            height: 14
                        }
                        KitText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Send"
                            textFormat: Text.PlainText
                            color: send.able ? "white" : sheet.palette.textTertiary
                            font.pointSize: GhostTheme.type12
                            font.weight: Font.DemiBold
                        }
                    }
                }
            }
        }
    }
}
