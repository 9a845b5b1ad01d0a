import QtQuick
import CorvelleUI

// One recording of the library list: its mode chip, application badge, first line, word count
// and time in a 40-point row that opens the recording anywhere it is clicked, and at its end
// either the hover actions (copy, delete), the inline delete confirmation, or for a dictation
// still waiting for its text, "Try again". A rule sits above every row but a section's first,
// which carries its section's title above it instead. The part of the first line the search
// found is marked, each piece drawn as plain text.
Item {
    id: row
    required property int index
    required property string rowId
    required property string section
    required property string firstLine
    required property int matchStart
    required property int matchLength
    required property string wordLabel
    required property string timeLabel
    required property string appName
    required property string appInitial
    required property string modeName
    required property bool awaitingText
    // Whether the row opens its section (no rule above it).
    property bool firstInSection: true
    property hubPalette palette: HubPalettes.day
    // The list's model (LibraryViewModel) and its pointer state (RowPointerState).
    property QtObject library
    property QtObject pointer

    readonly property bool hovered: pointer !== null && pointer.hoveredID === rowId
    readonly property bool confirming: pointer !== null && pointer.confirmingID === rowId
    readonly property color danger: Qt.rgba(0.9, 0.36, 0.36, 1)

    // A new page gives the rows on show other recordings: the one under the pointer is hovered.
    onRowIdChanged: if (hover.hovered && pointer) pointer.enter(rowId)

    width: ListView.view ? ListView.view.width : 600
    height: firstInSection ? 40 + heading.height : 43

    KitText {
        id: heading
        objectName: "section-heading"
        visible: row.firstInSection
        height: visible ? implicitHeight : 0
        topPadding: GhostTheme.space10
        bottomPadding: GhostTheme.space4
        text: row.section
        textFormat: Text.PlainText
        color: row.palette.textSecondary
        font.pointSize: GhostTheme.type10_5
        font.weight: Font.DemiBold
        font.letterSpacing: 1.5
        Accessible.role: Accessible.Heading
        Accessible.name: row.section
        Accessible.ignored: !visible
    }

    Rectangle {
        objectName: "row-rule"
        visible: !row.firstInSection
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 1
        color: GhostTheme.shade(row.palette.hairline, 0.08)
    }

    Item {
        id: line
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 40

        HoverHandler {
            id: hover
            onHoveredChanged: {
                if (!row.pointer)
                    return
                if (hovered)
                    row.pointer.enter(row.rowId)
                else
                    row.pointer.leave(row.rowId)
            }
        }

        HubButton {
            id: open
            objectName: "row-open"
            anchors.left: parent.left
            anchors.right: actions.left
            anchors.rightMargin: GhostTheme.space10
            height: 40
            accessibleName: row.firstLine
            onClicked: if (row.library) row.library.open(row.rowId)
            contentItem: Item {
                Row {
                    id: badges
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: GhostTheme.space8
                    Rectangle {
                        objectName: "mode-chip"
                        visible: row.modeName.length > 0
                        height: 20
                        width: modeText.implicitWidth + 18
                        radius: GhostTheme.radius10
                        color: GhostTheme.shade(row.palette.accent, row.palette.isDark ? 0.28 : 0.16)
                        border.width: 1
                        border.color: GhostTheme.shade(row.palette.navPillEdge, 0.6)
                        KitText {
                            id: modeText
                            anchors.centerIn: parent
                            text: row.modeName
                            textFormat: Text.PlainText
                            color: row.palette.accentBright
                            font.pointSize: GhostTheme.type10_5
                            font.weight: Font.DemiBold
                            font.letterSpacing: 0.2
                        }
                    }
                    Rectangle {
                        objectName: "app-badge"
                        height: 20
                        width: appText.implicitWidth + 33
                        radius: GhostTheme.radius10
                        color: GhostTheme.shade(row.palette.hairline, 0.06)
                        border.width: 1
                        border.color: GhostTheme.shade(row.palette.hairline, 0.12)
                        Rectangle {
                            width: 20
                            height: 20
                            radius: GhostTheme.radius10
                            color: GhostTheme.shade(row.palette.accent, row.palette.isDark ? 0.22 : 0.18)
                            KitText {
                                objectName: "app-initial"
                                anchors.centerIn: parent
                                text: row.appInitial
                                textFormat: Text.PlainText
                                color: row.palette.accentBright
                                font.pointSize: GhostTheme.type9_5
                                font.bold: true
                            }
                        }
                        KitText {
                            id: appText
                            x: 25
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.appName
                            textFormat: Text.PlainText
                            color: row.palette.textSecondary
                            font.pointSize: GhostTheme.type10_5
                            font.weight: Font.Medium
                            font.letterSpacing: 0.2
                        }
                    }
                }
                // The first line in up to three plain pieces: before the search's phrase, the
                // phrase itself (marked), and after it, elided at the row's end.
                Item {
                    id: previewArea
                    anchors.left: badges.right
                    anchors.leftMargin: GhostTheme.space8
                    anchors.right: words.left
                    anchors.rightMargin: GhostTheme.space8
                    anchors.verticalCenter: parent.verticalCenter
                    height: preview.implicitHeight
                    readonly property bool marks: row.matchStart >= 0 && row.matchLength > 0
                    KitText {
                        id: preview
                        objectName: "row-preview"
                        // Before a mark, the lead is cut from its start so that the mark shows.
                        width: previewArea.marks ? Math.min(implicitWidth, previewArea.width / 2) : previewArea.width
                        text: previewArea.marks ? row.firstLine.substring(0, row.matchStart) : row.firstLine
                        textFormat: Text.PlainText
                        // Right-to-left text starts at the same edge as every other row.
                        horizontalAlignment: Text.AlignLeft
                        elide: previewArea.marks ? Text.ElideLeft : Text.ElideRight
                        maximumLineCount: 1
                        color: row.awaitingText ? row.palette.textTertiary : row.palette.textBody
                        font.pointSize: GhostTheme.type12_5
                        font.italic: row.awaitingText
                    }
                    Rectangle {
                        objectName: "row-match-mark"
                        visible: previewArea.marks
                        x: match.x - 2
                        width: match.width + 4
                        anchors.verticalCenter: match.verticalCenter
                        height: match.implicitHeight + 2
                        radius: GhostTheme.radius4
                        color: GhostTheme.shade(row.palette.royal, row.palette.isDark ? 0.32 : 0.16)
                    }
                    KitText {
                        id: match
                        objectName: "row-match"
                        visible: previewArea.marks
                        x: preview.width
                        width: Math.min(implicitWidth, previewArea.width - preview.width)
                        text: visible ? row.firstLine.substr(row.matchStart, row.matchLength) : ""
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: row.palette.textPrimary
                        font.pointSize: GhostTheme.type12_5
                        font.weight: Font.DemiBold
                    }
                    KitText {
                        objectName: "row-preview-rest"
                        visible: previewArea.marks && width > 0
                        x: match.x + match.width
                        width: Math.max(0, previewArea.width - x)
                        text: visible ? row.firstLine.substring(row.matchStart + row.matchLength) : ""
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: row.palette.textBody
                        font.pointSize: GhostTheme.type12_5
                    }
                }
                KitText {
                    id: words
                    objectName: "row-words"
                    anchors.right: time.left
                    anchors.rightMargin: GhostTheme.space8
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(58, implicitWidth)
                    horizontalAlignment: Text.AlignRight
                    text: row.wordLabel
                    textFormat: Text.PlainText
                    color: row.palette.textTertiary
                    font.pointSize: GhostTheme.type10_5
                }
                KitText {
                    id: time
                    objectName: "row-time"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 64
                    horizontalAlignment: Text.AlignRight
                    text: row.timeLabel
                    textFormat: Text.PlainText
                    color: row.palette.textTime
                    font.pointSize: GhostTheme.type11
                }
            }
        }

        Item {
            id: actions
            objectName: "row-actions"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 78
            height: 24

            // Made only while this row asks to confirm: most rows never do.
            Loader {
                objectName: "delete-confirm"
                active: row.confirming
                visible: row.confirming
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: Row {
                    spacing: GhostTheme.space6
                    HubButton {
                        objectName: "confirm-delete"
                        accessibleName: "Confirm delete"
                        height: 24
                        onClicked: if (row.library) row.library.deleteRecording(row.rowId)
                        contentItem: KitText {
                            text: "Delete"
                            textFormat: Text.PlainText
                            verticalAlignment: Text.AlignVCenter
                            color: row.danger
                            font.pointSize: GhostTheme.type10_5
                            font.weight: Font.DemiBold
                        }
                    }
                    HubButton {
                        objectName: "keep"
                        accessibleName: "Keep recording"
                        height: 24
                        onClicked: if (row.pointer) row.pointer.keep()
                        contentItem: KitText {
                            text: "Keep"
                            textFormat: Text.PlainText
                            verticalAlignment: Text.AlignVCenter
                            color: row.palette.accentBright
                            font.pointSize: GhostTheme.type10_5
                            font.weight: Font.Medium
                        }
                    }
                }
            }

            // Made only for a dictation still waiting for its text.
            Loader {
                objectName: "try-again-slot"
                active: row.awaitingText
                visible: row.awaitingText && !row.confirming
                anchors.right: hoverActions.left
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: HubButton {
                    objectName: "try-again"
                    height: 24
                    accessibleName: "Try again"
                    onClicked: if (row.library) row.library.retryRow(row.rowId)
                    contentItem: KitText {
                        text: "Try again"
                        textFormat: Text.PlainText
                        verticalAlignment: Text.AlignVCenter
                        color: row.palette.accentBright
                        font.pointSize: GhostTheme.type10_5
                        font.weight: Font.DemiBold
                    }
                }
            }

            Item {
                id: hoverActions
                objectName: "hover-actions"
                visible: !row.confirming
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                // Kept in place while hidden, but neither seen nor clickable.
                opacity: row.hovered ? 1 : 0
                enabled: row.hovered
                width: row.awaitingText ? 24 : 50
                height: 24
                // Made the first time the row is hovered and kept from then on: most rows of a
                // page never are, and a page's first frame waits for every row it shows. The
                // slot's opacity hides them, as before they were made.
                KeptLoader {
                    shown: row.hovered
                    visible: true
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    sourceComponent: Row {
                        spacing: GhostTheme.space2
                        HubButton {
                            objectName: "copy-row"
                            visible: !row.awaitingText
                            accessibleName: "Copy enhanced text"
                            width: 24
                            height: 24
                            onClicked: if (row.library) row.library.copyRow(row.rowId)
                            contentItem: SymbolGlyph {
                                symbol: "doc.on.doc"
                                size: GhostTheme.type11
                                color: row.palette.textSecondary
                                horizontalAlignment: Text.AlignHCenter
                            }
                        }
                        HubButton {
                            objectName: "trash-row"
                            accessibleName: "Delete recording"
                            width: 24
                            height: 24
                            onClicked: if (row.pointer) row.pointer.confirm(row.rowId)
                            contentItem: SymbolGlyph {
                                symbol: "trash"
                                size: GhostTheme.type11
                                color: row.palette.textSecondary
                                horizontalAlignment: Text.AlignHCenter
                            }
                        }
                    }
                }
            }
        }
    }
}
