import QtQuick
import CorvelleUI

// The personal dictionary page: "<name>'s dictionary." with its search, over one card that
// scrolls as a whole: "ADD A WORD", the add row (the heard form, the arrow, the correct word,
// Cancel while editing, Add or Save), the entries, or the empty line, and the footnote. The
// entries are a list view over the model's rows, so a long dictionary scrolls without making a
// row per entry. Everything it shows comes from the model (DictionarySettingsModel); failures
// show in the settings amber: a refused word and a failed save under the add row, a failed
// read under the add row too, above the list it leaves as it was.
Item {
    id: page
    // A line in the settings amber that shows only while it has something to say.
    component DictionaryAmberLine: KitText {
        visible: text.length > 0
        topPadding: GhostTheme.space8
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: page.amber
        font.pointSize: GhostTheme.type11_5
        Accessible.role: Accessible.StaticText
        Accessible.name: visible ? text : ""
        Accessible.ignored: !visible
    }

    required property QtObject model
    required property hubPalette palette
    required property string ghostName
    required property bool reduceMotion

    readonly property color amber: Qt.rgba(0.85, 0.55, 0.28, 1)
    readonly property bool editing: model ? model.isEditing : false
    // Read from the model once the list has settled: a keystroke that swaps one list of words
    // for another does not show the empty line and hide it again.
    readonly property bool listEmpty: model ? !model.listsEntries : true
    // The room the card's shadow needs around it inside the list's clip.
    readonly property int shadowRoom: 12
    // The card's content inset from the list's edge: the shadow's room and the card's padding.
    readonly property int inset: shadowRoom + 22

    HubPageHeader {
        id: header
        objectName: "dictionary-header"
        x: 28
        y: 24
        width: page.width - 56
        palette: page.palette
        title: page.ghostName + "'s dictionary."
        subtitle: "Words he always gets right."
        searchPlaceholder: "Search words\u2026"
        searchEditable: true
        onSearchTextChanged: if (page.model && page.model.query !== searchText) page.model.query = searchText
    }
    Binding {
        target: header
        property: "searchText"
        value: page.model ? page.model.query : ""
    }

    ListView {
        id: list
        objectName: "dictionary-list"
        x: 28 - page.shadowRoom
        y: header.y + header.height + 18 - 2
        width: page.width - 56 + 2 * page.shadowRoom
        height: page.height - y - 24 + page.shadowRoom
        topMargin: GhostTheme.space2
        bottomMargin: page.shadowRoom + 4
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        spacing: GhostTheme.space12
        // A new search hands the rows on show back to a pool its new rows take them from.
        reuseItems: true
        // No highlight is drawn, so none follows the current row: one that did would stretch to
        // the row's width at its own pace after every new list, drawing the window again at each
        // step for seconds.
        highlightFollowsCurrentItem: false
        // The first frame with the words makes only the rows it shows. The rows just past its
        // edges, which a scroll or Tab reaches next, are made once that frame is on screen.
        property bool rowsAheadWanted: false
        readonly property int rowsAheadRoom: 320
        cacheBuffer: rowsAheadWanted ? rowsAheadRoom : 0
        Connections {
            target: !list.rowsAheadWanted && list.count > 0 ? list.Window.window : null
            function onFrameSwapped() { list.rowsAheadWanted = true }
        }
        model: page.model ? page.model.visibleEntries : null
        Accessible.role: Accessible.List
        Accessible.name: "Dictionary words"

        // The card surface behind the header, the rows and the footer.
        HubCardBackground {
            objectName: "dictionary-card"
            parent: list.contentItem
            z: -1
            x: page.shadowRoom
            y: list.originY
            width: list.width - 2 * page.shadowRoom
            height: list.contentHeight
            palette: page.palette
            radius: GhostTheme.radius15
        }

        header: Column {
            id: cardTop
            objectName: "dictionary-card-top"
            width: list.width
            leftPadding: page.inset
            rightPadding: page.inset
            topPadding: GhostTheme.space22
            readonly property real room: width - leftPadding - rightPadding

            KitText {
                text: "ADD A WORD"
                textFormat: Text.PlainText
                color: page.palette.textSecondary
                font.pointSize: GhostTheme.type11
                font.weight: Font.DemiBold
                font.letterSpacing: 1.6
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Item { width: 1; height: 12 }
            Row {
                id: addRow
                objectName: "dictionary-add-row"
                width: cardTop.room
                height: 30
                spacing: GhostTheme.space10
                DictionaryField {
                    id: heardField
                    objectName: "dictionary-heard-field"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 220
                    palette: page.palette
                    placeholder: "Heard as (optional)"
                    text: page.model ? page.model.draftWrong : ""
                    onTextEdited: function(value) { page.model.draftWrong = value }
                }
                KitText {
                    id: arrow
                    anchors.verticalCenter: parent.verticalCenter
                    text: "\u2192"
                    textFormat: Text.PlainText
                    color: page.palette.textTertiary
                    font.pointSize: GhostTheme.type13
                    Accessible.ignored: true
                }
                DictionaryField {
                    id: correctField
                    objectName: "dictionary-correct-field"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(60, addRow.width - heardField.width - arrow.width - submit.width
                        - (cancel.visible ? cancel.width + addRow.spacing : 0) - 3 * addRow.spacing)
                    palette: page.palette
                    placeholder: "Correct word"
                    text: page.model ? page.model.draftRight : ""
                    onTextEdited: function(value) { page.model.draftRight = value }
                }
                HubButton {
                    id: cancel
                    objectName: "dictionary-cancel"
                    visible: page.editing
                    anchors.verticalCenter: parent.verticalCenter
                    height: 28
                    // A click leaves the keyboard in the field the user was typing in.
                    focusPolicy: Qt.TabFocus
                    accessibleName: "Cancel editing"
                    contentItem: KitText {
                        text: "Cancel"
                        textFormat: Text.PlainText
                        verticalAlignment: Text.AlignVCenter
                        color: page.palette.textSecondary
                        font.pointSize: GhostTheme.type12
                        font.weight: Font.Medium
                    }
                    onClicked: page.model.cancelEditing()
                }
                HubButton {
                    id: submit
                    objectName: "dictionary-submit"
                    anchors.verticalCenter: parent.verticalCenter
                    height: 28
                    leftPadding: GhostTheme.space16
                    rightPadding: GhostTheme.space16
                    focusPolicy: Qt.TabFocus
                    enabled: page.model ? page.model.canSave : false
                    accessibleName: page.editing ? "Save word" : "Add word"
                    background: Rectangle {
                        objectName: "dictionary-submit-capsule"
                        radius: height / 2
                        antialiasing: true
                        color: Qt.rgba(page.palette.royal.r, page.palette.royal.g, page.palette.royal.b,
                            submit.enabled ? 1.0 : 0.4)
                    }
                    contentItem: KitText {
                        text: page.editing ? "Save" : "Add"
                        textFormat: Text.PlainText
                        verticalAlignment: Text.AlignVCenter
                        horizontalAlignment: Text.AlignHCenter
                        color: "white"
                        font.pointSize: GhostTheme.type12
                        font.weight: Font.DemiBold
                    }
                    onClicked: page.model.saveDraft()
                }
            }
            // The add row's and the card's lines, each shown only while it applies.
            DictionaryAmberLine {
                objectName: "dictionary-word-rule"
                width: cardTop.room
                text: page.model ? page.model.wordRuleLine : ""
            }
            DictionaryAmberLine {
                objectName: "dictionary-save-failure"
                width: cardTop.room
                text: page.model ? page.model.notices.saveFailureLine : ""
            }
            DictionaryAmberLine {
                objectName: "dictionary-read-failure"
                width: cardTop.room
                text: page.model ? page.model.notices.readFailureLine : ""
            }
            DictionaryAmberLine {
                objectName: "dictionary-change-failure"
                width: cardTop.room
                text: page.model ? page.model.notices.changeFailureLine : ""
            }
            Item {
                visible: page.listEmpty
                width: 1
                height: 16
            }
            KitText {
                objectName: "dictionary-empty"
                visible: page.listEmpty && page.model !== null && page.model.hasRead
                width: cardTop.room
                text: "Nothing yet \u2014 add a word above, or star one he learns."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: page.palette.textTertiary
                font.pointSize: GhostTheme.type12_5
                Accessible.role: Accessible.StaticText
                Accessible.name: visible ? text : ""
                Accessible.ignored: !visible
            }
            Item {
                visible: !page.listEmpty
                width: 1
                height: 18
            }
            Rectangle {
                objectName: "dictionary-divider"
                visible: !page.listEmpty
                width: cardTop.room
                height: 1
                color: page.palette.cardHairline
            }
            Item {
                visible: !page.listEmpty
                width: 1
                height: 14
            }
        }

        delegate: DictionaryEntryRow {
            id: entryRow
            // A row kept for reuse is only culled from drawing: hidden, so that assistive
            // technology never reads a word the search has left out.
            property bool kept: false
            ListView.onPooled: entryRow.kept = true
            ListView.onReused: entryRow.kept = false
            visible: !entryRow.kept
            x: page.inset
            width: list.width - 2 * page.inset
            palette: page.palette
            onStarClicked: function(id) { page.model.toggleStar(id) }
            onEditClicked: function(id) { page.model.startEditing(id) }
            onRemoveClicked: function(id) { page.model.remove(id) }
        }

        footer: Column {
            width: list.width
            leftPadding: page.inset
            rightPadding: page.inset
            topPadding: GhostTheme.space18
            bottomPadding: GhostTheme.space22
            KitText {
                objectName: "dictionary-footnote"
                width: parent.width - parent.leftPadding - parent.rightPadding
                text: page.model ? page.model.notices.footnote : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: page.palette.textTertiary
                font.pointSize: GhostTheme.type11_5
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
