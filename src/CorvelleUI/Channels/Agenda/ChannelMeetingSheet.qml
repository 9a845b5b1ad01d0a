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
    readonly property bool editable: agenda !== null && agenda.canEditDraft
    readonly property alias contactsSearch: contactsSearch
    readonly property alias scroller: scroller

    implicitWidth: 540
    implicitHeight: agenda ? agenda.sheetHeight(agenda.showContacts, 100000) : 760
    color: palette.isDark ? Qt.rgba(0.16, 0.17, 0.25, 1) : "white"
    radius: 12
    clip: true

    component FieldChrome: Rectangle {
        radius: 8
        antialiasing: true
        color: sheet.palette.isDark ? Qt.rgba(1, 1, 1, 0.08) : "white"
        border.width: 1
        border.color: sheet.palette.cardHairline
    }

    component Capsule: Item {
        id: capsule
        property string title
        property color textColor
        property color fill
        property color edge: "transparent"
        property real sideMargin: 12
        property real capsuleHeight: 26
        property real points: 11.5
        implicitWidth: capsuleText.implicitWidth + 2 * sideMargin
        implicitHeight: capsuleHeight
        Accessible.ignored: true
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            antialiasing: true
            color: capsule.fill
            border.width: capsule.edge.a > 0 ? 1 : 0
            border.color: capsule.edge
        }
        Text {
            id: capsuleText
            anchors.centerIn: parent
            text: capsule.title
            textFormat: Text.PlainText
            color: capsule.textColor
            font.family: GhostTheme.fontFamily
            font.pointSize: GhostTheme.points(capsule.points)
            font.weight: Font.DemiBold
        }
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
            spacing: 16

            // Header
            Item {
                width: parent.width
                height: 24
                Text {
                    objectName: "agenda-sheet-title"
                    anchors.verticalCenter: parent.verticalCenter
                    text: sheet.agenda ? sheet.agenda.sheetTitle : "New meeting"
                    textFormat: Text.PlainText
                    color: sheet.palette.textSecondary
                    font.family: GhostTheme.fontFamily
                    font.pointSize: GhostTheme.points(12)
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
                            pixelSize: 12
                            weight: Font.DemiBold
                            color: sheet.palette.textSecondary
                        }
                    }
                    onClicked: sheet.agenda.closeDraft()
                }
            }

            // TITLE
            Column {
                width: parent.width
                spacing: 6
                AgendaSectionLabel { palette: sheet.palette; text: "TITLE" }
                ChannelTextField {
                    id: titleField
                    objectName: "agenda-meeting-title"
                    width: parent.width
                    palette: sheet.palette
                    placeholder: "Meeting title"
                    placeholderText: "Meeting title"
                    enabled: sheet.editable
                    text: sheet.agenda ? sheet.agenda.draftTitle : ""
                    onTextEdited: if (sheet.agenda) sheet.agenda.draftTitle = text
                }
            }

            // TYPE
            Column {
                width: parent.width
                spacing: 6
                AgendaSectionLabel { palette: sheet.palette; text: "TYPE" }
                AgendaMenuField {
                    id: typeMenu
                    objectName: "agenda-meeting-type"
                    width: parent.width
                    palette: sheet.palette
                    accessibleName: "Meeting type"
                    enabled: sheet.editable
                    shown: sheet.agenda ? sheet.agenda.selectedTypeLabel : "Choose a type"
                    placeholder: sheet.agenda === null || !sheet.agenda.hasSelectedType
                    showsDot: !placeholder
                    dotColor: sheet.palette.meetingTypeColor(sheet.agenda ? sheet.agenda.selectedTypeColor : "royal")
                    choices: sheet.agenda ? sheet.agenda.meetingTypeChoices : []
                    onChosen: (id) => sheet.agenda.selectMeetingTypeID(id)
                }
                Text {
                    objectName: "agenda-visibility-hint"
                    visible: sheet.agenda !== null && sheet.agenda.hasSelectedType
                    text: sheet.agenda ? sheet.agenda.visibilityHint : ""
                    textFormat: Text.PlainText
                    color: sheet.palette.textTertiary
                    font.family: GhostTheme.fontFamily
                    font.pointSize: GhostTheme.points(11)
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
                shownText: sheet.agenda ? sheet.agenda.draftStartText : ""
                value: sheet.agenda ? sheet.agenda.draftStart : new Date()
                Accessible.name: "Meeting date and time"
                onPicked: (value) => { if (sheet.agenda) sheet.agenda.draftStart = value }
            }

            // DURATION
            Column {
                width: parent.width
                spacing: 6
                AgendaSectionLabel { palette: sheet.palette; text: "DURATION" }
                AgendaMenuField {
                    objectName: "agenda-meeting-duration"
                    width: parent.width
                    palette: sheet.palette
                    accessibleName: "Meeting duration"
                    enabled: sheet.editable
                    shown: sheet.agenda ? sheet.agenda.durationLabel : "30 min"
                    choices: {
                        const list = []
                        const minutes = sheet.agenda ? sheet.agenda.durationChoices : []
                        for (let i = 0; i < minutes.length; ++i)
                            list.push({ id: minutes[i], label: minutes[i] + " min" })
                        return list
                    }
                    onChosen: (id) => { if (sheet.agenda) sheet.agenda.draftDuration = id }
                }
            }

            // ATTENDEES
            Column {
                id: attendees
                width: parent.width
                spacing: 6
                AgendaSectionLabel { palette: sheet.palette; text: "ATTENDEES" }
                Item {
                    width: parent.width
                    height: teammateText.implicitHeight
                    visible: sheet.agenda !== null && sheet.agenda.needsTeammate
                    Text {
                        id: teammateText
                        objectName: "agenda-need-teammate-caption"
                        width: parent.width - (invite.visible ? invite.width + 16 : 0)
                        wrapMode: Text.WordWrap
                        text: "You need a teammate for this type \u2014 invite someone first."
                        textFormat: Text.PlainText
                        color: sheet.amber
                        font.family: GhostTheme.fontFamily
                        font.pointSize: GhostTheme.points(11)
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    HubButton {
                        id: invite
                        objectName: "agenda-invite"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        visible: sheet.agenda !== null && sheet.agenda.showInvite
                        accessibleName: "Invite"
                        contentItem: Capsule {
                            title: "Invite"
                            points: 11
                            sideMargin: 10
                            capsuleHeight: 24
                            textColor: sheet.palette.royal
                            fill: Qt.rgba(sheet.palette.royal.r, sheet.palette.royal.g, sheet.palette.royal.b, 0.12)
                            edge: Qt.rgba(sheet.palette.royal.r, sheet.palette.royal.g, sheet.palette.royal.b, 0.35)
                        }
                        onClicked: sheet.agenda.inviteTeammate()
                    }
                }
                Text {
                    objectName: "agenda-pick-attendees-caption"
                    visible: sheet.agenda !== null && !sheet.agenda.needsTeammate && sheet.agenda.showPickCaption
                    text: "Pick who's in this meeting."
                    textFormat: Text.PlainText
                    color: sheet.palette.textTertiary
                    font.family: GhostTheme.fontFamily
                    font.pointSize: GhostTheme.points(11)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                FlowChips {
                    id: memberChips
                    objectName: "agenda-member-chips"
                    width: parent.width
                    rows: sheet.agenda ? sheet.agenda.memberChipRows : []
                    chip: Component {
                        HubButton {
                            id: memberChip
                            readonly property var member: parent ? parent.modelData : ({})
                            readonly property bool chosen: member.selected === true
                            objectName: "agenda-attendee-" + member.userID
                            width: Math.min(implicitWidth, parent ? parent.maximumWidth : implicitWidth)
                            enabled: sheet.editable
                            selected: chosen
                            accessibleName: member.name
                            onClicked: sheet.agenda.toggleAttendeeEntry(member.userID)
                            contentItem: Item {
                                implicitWidth: 8 + 16 + 5 + chipName.implicitWidth + 8
                                implicitHeight: 26
                                Accessible.ignored: true
                                Rectangle {
                                    anchors.fill: parent
                                    radius: height / 2
                                    antialiasing: true
                                    color: memberChip.chosen ? sheet.palette.royal
                                        : sheet.palette.isDark ? Qt.rgba(1, 1, 1, 0.06)
                                        : Qt.rgba(sheet.ink.r, sheet.ink.g, sheet.ink.b, 0.05)
                                    border.width: memberChip.chosen ? 0 : 1
                                    border.color: sheet.palette.cardHairline
                                    opacity: memberChip.enabled ? 1 : 0.6
                                }
                                Row {
                                    id: chipRow
                                    x: 8
                                    anchors.verticalCenter: parent.verticalCenter
                                    spacing: 5
                                    Rectangle {
                                        width: 16
                                        height: 16
                                        radius: 8
                                        antialiasing: true
                                        color: memberChip.chosen ? Qt.rgba(1, 1, 1, 0.25)
                                            : Qt.rgba(sheet.palette.accent.r, sheet.palette.accent.g,
                                                      sheet.palette.accent.b, 0.18)
                                        Text {
                                            anchors.centerIn: parent
                                            text: memberChip.member.initials
                                            textFormat: Text.PlainText
                                            color: memberChip.chosen ? "white" : sheet.palette.accentBright
                                            font.family: GhostTheme.fontFamily
                                            font.pointSize: GhostTheme.points(9)
                                            font.weight: Font.DemiBold
                                        }
                                    }
                                    Text {
                                        id: chipName
                                        objectName: "agenda-attendee-name"
                                        width: Math.max(0, Math.min(implicitWidth, memberChip.width - 37))
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: memberChip.member.name
                                        textFormat: Text.PlainText
                                        elide: Text.ElideMiddle
                                        color: memberChip.chosen ? "white" : sheet.palette.textSecondary
                                        font.family: GhostTheme.fontFamily
                                        font.pointSize: GhostTheme.points(11.5)
                                        font.weight: memberChip.chosen ? Font.DemiBold : Font.Medium
                                    }
                                }
                            }
                        }
                    }
                }
                Column {
                    objectName: "agenda-external-invitees"
                    width: parent.width
                    spacing: 6
                    visible: sheet.agenda !== null && sheet.agenda.externalRows.length > 0
                    Repeater {
                        model: sheet.agenda ? sheet.agenda.externalRows : []
                        delegate: Row {
                            id: externalRow
                            required property var modelData
                            spacing: 6
                            Repeater {
                                model: externalRow.modelData
                                delegate: HubButton {
                                    id: externalChip
                                    required property string modelData
                                    objectName: "agenda-external-chip-" + modelData
                                    width: Math.min(implicitWidth, (attendees.width - 6) / 2)
                                    enabled: sheet.editable
                                    accessibleName: "Remove " + modelData
                                    onClicked: sheet.agenda.toggleAttendeeEntry(modelData)
                                    contentItem: Item {
                                        implicitWidth: 9 + envelope.implicitWidth + 5 + address.implicitWidth + 5
                                                       + cross.implicitWidth + 9
                                        implicitHeight: 26
                                        Accessible.ignored: true
                                        Rectangle {
                                            anchors.fill: parent
                                            radius: height / 2
                                            antialiasing: true
                                            color: sheet.palette.royal
                                            opacity: externalChip.enabled ? 1 : 0.6
                                        }
                                        Row {
                                            id: externalContent
                                            x: 9
                                            anchors.verticalCenter: parent.verticalCenter
                                            spacing: 5
                                            SymbolGlyph {
                                                id: envelope
                                                anchors.verticalCenter: parent.verticalCenter
                                                symbol: "envelope"
                                                pixelSize: 9
                                                weight: Font.DemiBold
                                                color: "white"
                                            }
                                            Text {
                                                id: address
                                                anchors.verticalCenter: parent.verticalCenter
                                                width: Math.max(0, Math.min(implicitWidth, externalChip.width - 28
                                                                - envelope.implicitWidth - cross.implicitWidth))
                                                text: externalChip.modelData
                                                textFormat: Text.PlainText
                                                elide: Text.ElideMiddle
                                                color: "white"
                                                font.family: GhostTheme.fontFamily
                                                font.pointSize: GhostTheme.points(11.5)
                                                font.weight: Font.DemiBold
                                            }
                                            SymbolGlyph {
                                                id: cross
                                                anchors.verticalCenter: parent.verticalCenter
                                                symbol: "xmark"
                                                pixelSize: 8
                                                weight: Font.Bold
                                                color: Qt.rgba(1, 1, 1, 0.75)
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }

            // Contacts
            Column {
                objectName: "agenda-contacts"
                width: parent.width
                spacing: 6
                visible: sheet.agenda !== null && sheet.agenda.showContacts
                enabled: sheet.editable
                Text {
                    objectName: "agenda-contacts-label"
                    text: "From Google Contacts"
                    textFormat: Text.PlainText
                    color: sheet.palette.textSecondary
                    font.family: GhostTheme.fontFamily
                    font.pointSize: GhostTheme.points(10)
                    font.weight: Font.DemiBold
                    font.letterSpacing: 1.4
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Item {
                    width: parent.width
                    height: 30
                    ChannelTextField {
                        id: contactsSearch
                        objectName: "agenda-contacts-search"
                        width: parent.width - (spinner.visible ? spinner.width + 8 : 0)
                        palette: sheet.palette
                        placeholder: "Search by name or email"
                        placeholderText: "Search by name or email"
                        Accessible.name: "From Google Contacts"
                        text: sheet.agenda ? sheet.agenda.contactQuery : ""
                        onTextEdited: if (sheet.agenda) sheet.agenda.contactQuery = text
                        onActiveFocusChanged: if (activeFocus && sheet.agenda) sheet.agenda.loadContactsIfNeeded()
                    }
                    BusyIndicator {
                        id: spinner
                        objectName: "agenda-contacts-spinner"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: 18
                        height: 18
                        visible: sheet.agenda !== null && sheet.agenda.isLoadingContacts
                        running: visible
                    }
                }
                Repeater {
                    model: sheet.agenda ? sheet.agenda.contactSuggestions : []
                    delegate: HubButton {
                        id: contactRow
                        required property var modelData
                        objectName: "agenda-contact-" + modelData.key
                        width: parent.width
                        accessibleName: modelData.name !== "" ? modelData.name + ", " + modelData.email : modelData.email
                        onClicked: sheet.agenda.addContactAddress(modelData.email)
                        contentItem: Item {
                            implicitHeight: 26
                            Accessible.ignored: true
                            Rectangle {
                                anchors.fill: parent
                                radius: 7
                                antialiasing: true
                                color: sheet.palette.isDark ? Qt.rgba(1, 1, 1, 0.05)
                                    : Qt.rgba(sheet.ink.r, sheet.ink.g, sheet.ink.b, 0.04)
                            }
                            Row {
                                x: 10
                                width: parent.width - 20
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 8
                                SymbolGlyph {
                                    anchors.verticalCenter: parent.verticalCenter
                                    symbol: "plus.circle"
                                    pixelSize: 11
                                    weight: Font.DemiBold
                                    color: sheet.palette.royal
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: contactRow.modelData.name !== ""
                                    text: contactRow.modelData.name
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    color: sheet.palette.textPrimary
                                    font.family: GhostTheme.fontFamily
                                    font.pointSize: GhostTheme.points(12)
                                    font.weight: Font.Medium
                                }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: contactRow.modelData.email
                                    textFormat: Text.PlainText
                                    elide: Text.ElideMiddle
                                    color: sheet.palette.textSecondary
                                    font.family: GhostTheme.fontFamily
                                    font.pointSize: GhostTheme.points(11.5)
                                }
                            }
                        }
                    }
                }
                Text {
                    objectName: "agenda-contacts-empty"
                    visible: sheet.agenda !== null && sheet.agenda.showsNoContactMatches
                    text: "No matches."
                    textFormat: Text.PlainText
                    color: sheet.palette.textTertiary
                    font.family: GhostTheme.fontFamily
                    font.pointSize: GhostTheme.points(11)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                HubButton {
                    objectName: "agenda-contacts-load-more"
                    visible: sheet.agenda !== null && sheet.agenda.hasMoreContacts
                    enabled: sheet.agenda !== null && !sheet.agenda.isLoadingContacts
                    accessibleName: "Load more"
                    onClicked: sheet.agenda.loadMoreContacts()
                    contentItem: Text {
                        text: "Load more"
                        textFormat: Text.PlainText
                        color: sheet.palette.royal
                        opacity: parent.enabled ? 1 : 0.5
                        font.family: GhostTheme.fontFamily
                        font.pointSize: GhostTheme.points(11)
                        font.weight: Font.DemiBold
                        Accessible.ignored: true
                    }
                }
            }

            // Google Meet
            Column {
                width: parent.width
                spacing: 4
                visible: sheet.agenda !== null && sheet.agenda.showMeetToggle
                Switch {
                    id: meetSwitch
                    objectName: "agenda-meet-toggle"
                    padding: 0
                    text: "Create Google Meet link"
                    checked: sheet.agenda !== null && sheet.agenda.draftCreateMeetLink
                    font.family: GhostTheme.fontFamily
                    font.pointSize: GhostTheme.points(12)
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
                    onToggled: sheet.agenda.setDraftCreateMeetLink(checked)
                }
                Text {
                    objectName: "agenda-meet-caption"
                    text: "Invites go out from your Google Calendar."
                    textFormat: Text.PlainText
                    color: sheet.palette.textTertiary
                    font.family: GhostTheme.fontFamily
                    font.pointSize: GhostTheme.points(11)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }

            // NOTE
            Column {
                width: parent.width
                spacing: 6
                AgendaSectionLabel { palette: sheet.palette; text: "NOTE" }
                Rectangle {
                    width: parent.width
                    height: 90
                    radius: 10
                    antialiasing: true
                    color: sheet.palette.isDark ? Qt.rgba(1, 1, 1, 0.06) : "white"
                    border.width: 1
                    border.color: sheet.palette.cardHairline
                    TextArea {
                        id: noteField
                        objectName: "agenda-meeting-note"
                        anchors.fill: parent
                        padding: 8
                        background: null
                        enabled: sheet.editable
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        color: sheet.palette.textPrimary
                        font.family: GhostTheme.fontFamily
                        font.pointSize: GhostTheme.points(13)
                        text: sheet.agenda ? sheet.agenda.draftNote : ""
                        Accessible.name: "Meeting note"
                        onTextChanged: if (sheet.agenda && sheet.agenda.hasDraft && text !== sheet.agenda.draftNote)
                                           sheet.agenda.draftNote = text
                    }
                }
            }

            Text {
                objectName: "agenda-creator-calendar-notice"
                visible: sheet.agenda !== null && sheet.agenda.showCreatorCalendarNotice
                text: "Google Calendar keeps the creator's event."
                textFormat: Text.PlainText
                color: sheet.palette.textTertiary
                font.family: GhostTheme.fontFamily
                font.pointSize: GhostTheme.points(11)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                objectName: "agenda-save-error"
                width: parent.width
                visible: text !== ""
                wrapMode: Text.Wrap
                text: sheet.agenda ? sheet.agenda.saveError : ""
                textFormat: Text.PlainText
                color: sheet.amber
                font.family: GhostTheme.fontFamily
                font.pointSize: GhostTheme.points(11)
                Accessible.role: Accessible.StaticText
                Accessible.name: "Meeting error: " + text
            }
            Rectangle {
                width: parent.width
                height: 1
                color: sheet.palette.cardHairline
            }

            // Footer
            Item {
                objectName: "agenda-footer"
                width: parent.width
                height: 30
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    visible: sheet.agenda !== null && sheet.agenda.showsDeleteItem
                    HubButton {
                        objectName: "agenda-delete"
                        visible: sheet.agenda !== null && !sheet.agenda.confirmingDelete
                        accessibleName: "Delete meeting"
                        contentItem: Capsule {
                            title: "Delete meeting"
                            capsuleHeight: 30
                            textColor: sheet.royalRed
                            fill: Qt.rgba(sheet.royalRed.r, sheet.royalRed.g, sheet.royalRed.b, 0.10)
                            edge: Qt.rgba(sheet.royalRed.r, sheet.royalRed.g, sheet.royalRed.b, 0.35)
                        }
                        onClicked: sheet.agenda.requestDelete()
                    }
                    Text {
                        objectName: "agenda-delete-question"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: sheet.agenda !== null && sheet.agenda.confirmingDelete
                        text: "Delete this meeting?"
                        textFormat: Text.PlainText
                        color: sheet.palette.textSecondary
                        font.family: GhostTheme.fontFamily
                        font.pointSize: GhostTheme.points(12)
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    HubButton {
                        objectName: "agenda-delete-cancel"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: sheet.agenda !== null && sheet.agenda.confirmingDelete
                        accessibleName: "Cancel"
                        contentItem: Capsule {
                            title: "Cancel"
                            textColor: sheet.palette.royal
                            fill: Qt.rgba(sheet.palette.royal.r, sheet.palette.royal.g, sheet.palette.royal.b, 0.12)
                            edge: Qt.rgba(sheet.palette.royal.r, sheet.palette.royal.g, sheet.palette.royal.b, 0.35)
                        }
                        onClicked: sheet.agenda.cancelDelete()
                    }
                    HubButton {
                        id: confirmDelete
                        objectName: "agenda-delete-confirm"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: sheet.agenda !== null && sheet.agenda.confirmingDelete
                        enabled: sheet.agenda !== null && !sheet.agenda.isDeleting
                        accessibleName: "Delete"
                        contentItem: Capsule {
                            title: "Delete"
                            textColor: confirmDelete.enabled ? "white" : sheet.palette.textTertiary
                            fill: confirmDelete.enabled ? sheet.royalRed
                                : sheet.palette.isDark ? Qt.rgba(1, 1, 1, 0.08)
                                : Qt.rgba(sheet.ink.r, sheet.ink.g, sheet.ink.b, 0.06)
                        }
                        onClicked: sheet.agenda.deleteMeeting()
                    }
                }
                Text {
                    objectName: "agenda-read-only"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !sheet.editable
                    text: "You can't edit this meeting."
                    textFormat: Text.PlainText
                    color: sheet.palette.textTertiary
                    font.family: GhostTheme.fontFamily
                    font.pointSize: GhostTheme.points(11)
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                HubButton {
                    id: saveButton
                    objectName: "agenda-save"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    visible: sheet.editable
                    enabled: sheet.agenda !== null && sheet.agenda.canPressSave
                    accessibleName: sheet.agenda ? sheet.agenda.saveTitle : "Create"
                    contentItem: AgendaCapsuleLabel {
                        palette: sheet.palette
                        title: saveButton.accessibleName
                        enabled: saveButton.enabled
                    }
                    onClicked: sheet.agenda.save()
                }
            }
        }
    }
}
