import QtQuick
import QtQuick.Controls
import CorvelleUI

// The meeting editor's Google contacts search: the field with its spinner, the matching
// contacts to add, and "Load more".
Column {
    // The meeting sheet (ChannelMeetingSheet): its agenda model, palette and colours.
    required property QtObject sheet
    readonly property alias search: contactsSearch
    objectName: "agenda-contacts"
    width: parent.width
    spacing: GhostTheme.space6
    visible: sheet.agenda !== null && sheet.agenda.editor.showContacts
    enabled: sheet.editable
    KitText {
        objectName: "agenda-contacts-label"
        text: "From Google Contacts"
        textFormat: Text.PlainText
        color: sheet.palette.textSecondary
        font.pointSize: GhostTheme.type10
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
            text: sheet.agenda ? sheet.agenda.contactSearch.query : ""
            onTextEdited: if (sheet.agenda) sheet.agenda.contactSearch.query = text
            onActiveFocusChanged: if (activeFocus && sheet.agenda) sheet.agenda.contactSearch.loadIfNeeded()
        }
        BusyIndicator {
            id: spinner
            objectName: "agenda-contacts-spinner"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            visible: sheet.agenda !== null && sheet.agenda.contactSearch.isLoading
            running: visible
        }
    }
    Repeater {
        model: sheet.agenda ? sheet.agenda.contactSearch.suggestions : []
        delegate: HubButton {
            id: contactRow
            required property var modelData
            objectName: "agenda-contact-" + modelData.key
            width: parent.width
            accessibleName: modelData.name !== "" ? modelData.name + ", " + modelData.email : modelData.email
            onClicked: sheet.agenda.contactSearch.add(modelData.email)
            contentItem: Item {
                implicitHeight: 26
                Accessible.ignored: true
                Rectangle {
                    anchors.fill: parent
                    radius: GhostTheme.radius7
                    antialiasing: true
                    color: sheet.palette.isDark ? Qt.rgba(1, 1, 1, 0.05)
                        : Qt.rgba(sheet.ink.r, sheet.ink.g, sheet.ink.b, 0.04)
                }
                Row {
                    x: 10
                    width: parent.width - 20
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: GhostTheme.space8
                    SymbolGlyph {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "plus.circle"
                        size: GhostTheme.type11
                        weight: Font.DemiBold
                        color: sheet.palette.royal
                    }
                    KitText {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: contactRow.modelData.name !== ""
                        text: contactRow.modelData.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: sheet.palette.textPrimary
                        font.pointSize: GhostTheme.type12
                        font.weight: Font.Medium
                    }
                    KitText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: contactRow.modelData.email
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        color: sheet.palette.textSecondary
                        font.pointSize: GhostTheme.type11_5
                    }
                }
            }
        }
    }
    KitText {
        objectName: "agenda-contacts-empty"
        visible: sheet.agenda !== null && sheet.agenda.contactSearch.showsNoMatches
        text: "No matches."
        textFormat: Text.PlainText
        color: sheet.palette.textTertiary
        font.pointSize: GhostTheme.type11
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    HubButton {
        objectName: "agenda-contacts-load-more"
        visible: sheet.agenda !== null && sheet.agenda.contactSearch.hasMore
        enabled: sheet.agenda !== null && !sheet.agenda.contactSearch.isLoading
        accessibleName: "Load more"
        onClicked: sheet.agenda.contactSearch.loadMore()
        contentItem: KitText {
            text: "Load more"
            textFormat: Text.PlainText
            color: sheet.palette.royal
            opacity: parent.enabled ? 1 : 0.5
            font.pointSize: GhostTheme.type11
            font.weight: Font.DemiBold
            Accessible.ignored: true
        }
    }
}
