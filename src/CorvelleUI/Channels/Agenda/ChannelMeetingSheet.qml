import QtQuick
import QtQuick.Controls
import CorvelleUI

// The meeting editor: title, type with its visibility hint, when, duration, the attendees as
// member chips and outside invitees, the Google contacts search, the Meet switch, the note, and
// the footer that deletes, tells a reader they can't edit, or creates and saves. It keeps no copy
// of the meeting: every control reads and writes the model's draft. It scrolls inside whatever
// height its popup gives it.
Rectangle {
    id: sheet
    property hubPalette palette: HubPalettes.day
    property QtObject agenda: null
    readonly property color amber: Qt.rgba(0.85, 0.55, 0.28, 1)
    readonly property color royalRed: Qt.rgba(0.8, 0.22, 0.27, 1)
    readonly property color ink: GhostTheme.ink
    readonly property bool editable: agenda !== null && agenda.editor.canEditDraft
    readonly property alias contactsSearch: contactsSection.search
    readonly property alias scroller: scroller

    implicitWidth: 540
    implicitHeight: agenda ? agenda.sheetHeight(agenda.editor.showContacts, 100000) : 760
    color: palette.isDark ? Qt.rgba(0.16, 0.17, 0.25, 1) : "white"
    radius: GhostTheme.radius12
    clip: true

    component FieldChrome: Rectangle {
        radius: GhostTheme.radius8
        antialiasing: true
        color: sheet.palette.isDark ? Qt.rgba(1, 1, 1, 0.08) : "white"
        border.width: 1
        border.color: sheet.palette.cardHairline
    }

    Flickable {
        id: scroller
        objectName: "agenda-sheet-scroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: form.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: form
            x: 20
            y: 20
            width: scroller.width - 40
            spacing: GhostTheme.space16

            // Header
            Item {
                width: parent.width
                height: 24
                KitText {
                    objectName: "agenda-sheet-title"
                    anchors.verticalCenter: parent.verticalCenter
                    text: sheet.agenda ? sheet.agenda.editor.sheetTitle : "New meeting"
                    textFormat: Text.PlainText
                    color: sheet.palette.textSecondary
                    font.pointSize: GhostTheme.type12
                    font.weight: Font.DemiBold
                    font.letterSpacing: 1.6
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                HubButton {
                    objectName: "agenda-sheet-close"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    accessibleName: "Close"
                    contentItem: Item {
                        implicitWidth: 24
                        implicitHeight: 24
                        SymbolGlyph {
                            anchors.centerIn: parent
                            symbol: "xmark"
                            size: GhostTheme.type12
                            weight: Font.DemiBold
                            color: sheet.palette.textSecondary
                        }
                    }
                    onClicked: sheet.agenda.editor.closeDraft()
                }
            }

            // TITLE
            Column {
                width: parent.width
                spacing: GhostTheme.space6
                AgendaSectionLabel { palette: sheet.palette; text: "TITLE" }
                ChannelTextField {
                    id: titleField
                    objectName: "agenda-meeting-title"
                    width: parent.width
                    palette: sheet.palette
                    placeholder: "Meeting title"
                    placeholderText: "Meeting title"
                    enabled: sheet.editable
                    text: sheet.agenda ? sheet.agenda.editor.draftTitle : ""
                    onTextEdited: if (sheet.agenda) sheet.agenda.editor.draftTitle = text
                }
            }

            // TYPE
            Column {
                width: parent.width
                spacing: GhostTheme.space6
                AgendaSectionLabel { palette: sheet.palette; text: "TYPE" }
                AgendaMenuField {
                    id: typeMenu
                    objectName: "agenda-meeting-type"
                    width: parent.width
                    palette: sheet.palette
                    accessibleName: "Meeting type"
                    enabled: sheet.editable
                    shown: sheet.agenda ? sheet.agenda.editor.selectedTypeLabel : "Choose a type"
                    placeholder: sheet.agenda === null || !sheet.agenda.editor.hasSelectedType
                    showsDot: !placeholder
                    dotColor: sheet.palette.meetingTypeColor(sheet.agenda ? sheet.agenda.editor.selectedTypeColor : "royal")
                    choices: sheet.agenda ? sheet.agenda.editor.meetingTypeChoices : []
                    onChosen: (id) => sheet.agenda.editor.selectMeetingTypeID(id)
                }
                KitText {
                    objectName: "agenda-visibility-hint"
                    visible: sheet.agenda !== null && sheet.agenda.editor.hasSelectedType
                    text: sheet.agenda ? sheet.agenda.editor.visibilityHint : ""
                    textFormat: Text.PlainText
                    color: sheet.palette.textTertiary
                    font.pointSize: GhostTheme.type11
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }

            // WHEN
            WhenField {
                objectName: "agenda-meeting-when"
                width: parent.width
                palette: sheet.palette
                caption: "WHEN"
                enabled: sheet.editable
                shownText: sheet.agenda ? sheet.agenda.editor.draftStartText : ""
                value: sheet.agenda ? sheet.agenda.editor.draftStart : new Date()
                Accessible.name: "Meeting date and time"
                onPicked: (value) => { if (sheet.agenda) sheet.agenda.editor.draftStart = value }
            }

            // DURATION
            Column {
                width: parent.width
                spacing: GhostTheme.space6
                AgendaSectionLabel { palette: sheet.palette; text: "DURATION" }
                AgendaMenuField {
                    objectName: "agenda-meeting-duration"
                    width: parent.width
                    palette: sheet.palette
                    accessibleName: "Meeting duration"
                    enabled: sheet.editable
                    shown: sheet.agenda ? sheet.agenda.editor.durationLabel : "30 min"
                    choices: {
                        const list = []
                        const minutes = sheet.agenda ? sheet.agenda.editor.durationChoices : []
                        for (let i = 0; i < minutes.length; ++i)
                            list.push({ id: minutes[i], label: minutes[i] + " min" })
                        return list
                    }
                    onChosen: (id) => { if (sheet.agenda) sheet.agenda.editor.draftDuration = id }
                }
            }

            // ATTENDEES
            ChannelMeetingAttendees {
                sheet: sheet
            }

            // Contacts
            ChannelMeetingContacts {
                id: contactsSection
                sheet: sheet
            }

            // Google Meet
            Column {
                width: parent.width
                spacing: GhostTheme.space4
                visible: sheet.agenda !== null && sheet.agenda.editor.showMeetToggle
                Switch {
                    id: meetSwitch
                    objectName: "agenda-meet-toggle"
                    padding: 0
                    text: "Create Google Meet link"
                    checked: sheet.agenda !== null && sheet.agenda.editor.draftCreateMeetLink
                    font.family: GhostTheme.fontFamily
                    font.pointSize: GhostTheme.type12
                    font.weight: Font.Medium
                    palette.highlight: sheet.palette.royal
                    Accessible.name: text
                    contentItem: Text {
                        leftPadding: meetSwitch.indicator.width + 6
                        text: meetSwitch.text
                        textFormat: Text.PlainText
                        verticalAlignment: Text.AlignVCenter
                        color: sheet.palette.textPrimary
                        font: meetSwitch.font
                    }
                    onToggled: sheet.agenda.editor.setDraftCreateMeetLink(checked)
                }
                KitText {
                    objectName: "agenda-meet-caption"
                    text: "Invites go out from your Google Calendar."
                    textFormat: Text.PlainText
                    color: sheet.palette.textTertiary
                    font.pointSize: GhostTheme.type11
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }

            // NOTE
            Column {
                width: parent.width
                spacing: GhostTheme.space6
                AgendaSectionLabel { palette: sheet.palette; text: "NOTE" }
                Rectangle {
                    width: parent.width
                    height: 90
                    radius: GhostTheme.radius10
                    antialiasing: true
                    color: sheet.palette.isDark ? Qt.rgba(1, 1, 1, 0.06) : "white"
                    border.width: 1
                    border.color: sheet.palette.cardHairline
                    KitTextArea {
                        id: noteField
                        objectName: "agenda-meeting-note"
                        anchors.fill: parent
                        padding: GhostTheme.space8
                        background: null
                        enabled: sheet.editable
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        color: sheet.palette.textPrimary
                        font.pointSize: GhostTheme.type13
                        text: sheet.agenda ? sheet.agenda.editor.draftNote : ""
                        Accessible.name: "Meeting note"
                        onTextChanged: if (sheet.agenda && sheet.agenda.editor.hasDraft && text !== sheet.agenda.editor.draftNote)
                                           sheet.agenda.editor.draftNote = text
                    }
                }
            }

            KitText {
                objectName: "agenda-creator-calendar-notice"
                visible: sheet.agenda !== null && sheet.agenda.editor.showCreatorCalendarNotice
                text: "Google Calendar keeps the creator's event."
                textFormat: Text.PlainText
                color: sheet.palette.textTertiary
                font.pointSize: GhostTheme.type11
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            KitText {
                objectName: "agenda-save-error"
                width: parent.width
                visible: text !== ""
                wrapMode: Text.Wrap
                text: sheet.agenda ? sheet.agenda.editor.saving.saveError : ""
                textFormat: Text.PlainText
                color: sheet.amber
                font.pointSize: GhostTheme.type11
                Accessible.role: Accessible.StaticText
                Accessible.name: "Meeting error: " + text
            }
            Rectangle {
                width: parent.width
                height: 1
                color: sheet.palette.cardHairline
            }

            // Footer
            ChannelMeetingFooter {
                sheet: sheet
            }
        }
    }
}
