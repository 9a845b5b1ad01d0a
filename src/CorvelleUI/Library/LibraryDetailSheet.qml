import QtQuick
import QtQuick.Controls
import CorvelleUI

// The recording the library model has selected, in a modal sheet of 560 × 500 over the hub's
// content: the kind label and meta chips, Done, the enhanced and raw texts each with Copy, and a
// delete that asks once more. Done, Escape and a cleared selection close it; closing it clears
// the selection.
Popup {
    id: sheet
    // The library's model (LibraryViewModel).
    property QtObject library
    property hubPalette palette: HubPalettes.day
    readonly property var recording: library ? library.sheet.selected : ({})
    readonly property bool hasRecording: library !== null && library.sheet.hasSelection
    readonly property color danger: Qt.rgba(0.9, 0.36, 0.36, 1)
    property bool confirmingDelete: false

    objectName: "library-detail-sheet"
    parent: Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    width: 560
    height: 500
    padding: GhostTheme.space22
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape

    onOpened: confirmingDelete = false
    onClosed: if (library && library.sheet.hasSelection) library.sheet.clearSelection()
    Component.onCompleted: if (hasRecording) open()

    Connections {
        target: sheet.library ? sheet.library.sheet : null
        function onSelectedChanged() {
            sheet.confirmingDelete = false
            if (sheet.library.sheet.hasSelection)
                sheet.open()
            else
                sheet.close()
        }
    }

    background: Rectangle {
        color: sheet.palette.pageWash
        radius: GhostTheme.radius16
        border.width: 1
        border.color: sheet.palette.cardHairline
    }

    component Chip: Rectangle {
        id: chip
        property string label
        property string symbol
        property bool accented: false
        height: 22
        width: chipRow.implicitWidth + 20
        radius: GhostTheme.radius11
        color: accented ? GhostTheme.shade(sheet.palette.accent, sheet.palette.isDark ? 0.28 : 0.16)
                        : GhostTheme.shade(sheet.palette.hairline, 0.06)
        border.width: 1
        border.color: accented ? GhostTheme.shade(sheet.palette.navPillEdge, 0.6) : GhostTheme.shade(sheet.palette.hairline, 0.12)
        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: GhostTheme.space4
            SymbolGlyph {
                visible: chip.symbol.length > 0
                symbol: chip.symbol
                size: GhostTheme.type8_5
                color: chipText.color
                anchors.verticalCenter: parent.verticalCenter
            }
            KitText {
                id: chipText
                text: chip.label
                textFormat: Text.PlainText
                maximumLineCount: 1
                color: chip.accented ? sheet.palette.accentBright : sheet.palette.textSecondary
                font.pointSize: GhostTheme.type10_5
                font.weight: Font.DemiBold
                font.letterSpacing: 0.2
            }
        }
    }

    component CopyPill: HubButton {
        id: pill
        property string copies
        height: 26
        width: pillRow.implicitWidth + 22
        onClicked: if (sheet.library) sheet.library.sheet.copySelected(copies)
        background: Rectangle {
            radius: GhostTheme.radius13
            color: sheet.palette.shareFill
            border.width: 1
            border.color: sheet.palette.shareEdgeTop
        }
        contentItem: Item {
            Row {
                id: pillRow
                anchors.centerIn: parent
                spacing: GhostTheme.space5
                SymbolGlyph {
                    symbol: "doc.on.doc"
                    size: GhostTheme.type10
                    color: pill.enabled ? sheet.palette.textPrimary : sheet.palette.textTertiary
                    anchors.verticalCenter: parent.verticalCenter
                }
                KitText {
                    text: "Copy"
                    textFormat: Text.PlainText
                    color: pill.enabled ? sheet.palette.textPrimary : sheet.palette.textTertiary
                    font.pointSize: GhostTheme.type11
                    font.bold: true
                }
            }
        }
    }

    component TextCard: HubCardBackground {
        id: card
        property string text
        palette: sheet.palette
        radius: GhostTheme.radius14
        clip: true
        Flickable {
            anchors.fill: parent
            anchors.margins: GhostTheme.space14
            contentWidth: width
            contentHeight: body.paintedHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            KitTextEdit {
                id: body
                width: parent.width
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                text: card.text
                color: sheet.palette.textBody
                font.pointSize: GhostTheme.type12_5
            }
        }
    }

    contentItem: Item {
        Item {
            id: header
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: 52
            Column {
                spacing: GhostTheme.space8
                KitText {
                    objectName: "kind-label"
                    text: "DICTATION"
                    textFormat: Text.PlainText
                    color: sheet.palette.textSecondary
                    font.pointSize: GhostTheme.type10_5
                    font.weight: Font.DemiBold
                    font.letterSpacing: 1.5
                }
                Row {
                    objectName: "meta-chips"
                    spacing: GhostTheme.space6
                    Chip {
                        objectName: "mode-chip"
                        visible: (sheet.recording.modeUsed || "").length > 0
                        accented: true
                        label: sheet.recording.modeUsed || ""
                    }
                    Chip {
                        objectName: "time-chip"
                        label: sheet.recording.timeLabel || ""
                    }
                    Chip {
                        objectName: "length-chip"
                        symbol: "waveform"
                        label: sheet.recording.durationLabel || ""
                    }
                }
            }
            HubButton {
                objectName: "done"
                anchors.right: parent.right
                anchors.top: parent.top
                height: 28
                width: doneText.implicitWidth + 28
                accessibleName: "Close details"
                onClicked: sheet.close()
                background: Rectangle {
                    radius: GhostTheme.radius14
                    gradient: Gradient {
                        GradientStop { position: 0; color: HubPalettes.royalGradient[0] }
                        GradientStop { position: 1; color: HubPalettes.royalGradient[1] }
                    }
                }
                contentItem: KitText {
                    id: doneText
                    text: "Done"
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: "white"
                    font.pointSize: GhostTheme.type11
                    font.bold: true
                }
            }
        }

        Item {
            id: enhanced
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: header.bottom
            anchors.topMargin: GhostTheme.space16
            anchors.bottom: raw.top
            anchors.bottomMargin: GhostTheme.space12
            KitText {
                id: enhancedTitle
                anchors.left: parent.left
                anchors.verticalCenter: enhancedCopy.verticalCenter
                text: "ENHANCED"
                textFormat: Text.PlainText
                color: sheet.palette.textSecondary
                font.pointSize: GhostTheme.type10_5
                font.weight: Font.DemiBold
                font.letterSpacing: 1.5
            }
            CopyPill {
                id: enhancedCopy
                objectName: "copy-enhanced"
                anchors.right: parent.right
                accessibleName: "Copy enhanced text"
                copies: "enhanced"
            }
            TextCard {
                objectName: "enhanced-card"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: enhancedCopy.bottom
                anchors.topMargin: GhostTheme.space8
                anchors.bottom: parent.bottom
                text: sheet.recording.transcript || ""
            }
        }

        Item {
            id: raw
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: footer.top
            anchors.bottomMargin: GhostTheme.space14
            height: 132
            KitText {
                anchors.left: parent.left
                anchors.verticalCenter: rawCopy.verticalCenter
                text: "RAW"
                textFormat: Text.PlainText
                color: sheet.palette.textSecondary
                font.pointSize: GhostTheme.type10_5
                font.weight: Font.DemiBold
                font.letterSpacing: 1.5
            }
            CopyPill {
                id: rawCopy
                objectName: "copy-raw"
                anchors.right: parent.right
                accessibleName: "Copy raw transcript"
                enabled: sheet.recording.hasRaw === true
                copies: "raw"
            }
            TextCard {
                objectName: "raw-card"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: rawCopy.bottom
                anchors.topMargin: GhostTheme.space8
                anchors.bottom: parent.bottom
                text: sheet.recording.rawTranscript || ""
            }
        }

        Row {
            id: footer
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            height: 28
            spacing: GhostTheme.space10
            HubButton {
                objectName: "delete-pill"
                visible: !sheet.confirmingDelete
                height: 28
                width: deleteRow.implicitWidth + 24
                accessibleName: "Delete recording"
                onClicked: sheet.confirmingDelete = true
                background: Rectangle {
                    radius: GhostTheme.radius14
                    color: GhostTheme.shade(sheet.palette.hairline, 0.06)
                    border.width: 1
                    border.color: GhostTheme.shade(sheet.palette.hairline, 0.12)
                }
                contentItem: Item {
                    Row {
                        id: deleteRow
                        anchors.centerIn: parent
                        spacing: GhostTheme.space5
                        SymbolGlyph {
                            symbol: "trash"
                            size: GhostTheme.type10
                            color: sheet.palette.textSecondary
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        KitText {
                            text: "Delete…"
                            textFormat: Text.PlainText
                            color: sheet.palette.textSecondary
                            font.pointSize: GhostTheme.type11_5
                            font.weight: Font.Medium
                        }
                    }
                }
            }
            KitText {
                objectName: "confirm-question"
                visible: sheet.confirmingDelete
                anchors.verticalCenter: parent.verticalCenter
                text: "Delete this recording forever?"
                textFormat: Text.PlainText
                color: sheet.palette.textSecondary
                font.pointSize: GhostTheme.type12
            }
            HubButton {
                objectName: "confirm-delete"
                visible: sheet.confirmingDelete
                height: 28
                accessibleName: "Confirm delete"
                onClicked: if (sheet.library) sheet.library.deleteRecording(sheet.recording.id)
                contentItem: KitText {
                    text: "Delete"
                    textFormat: Text.PlainText
                    verticalAlignment: Text.AlignVCenter
                    color: sheet.danger
                    font.pointSize: GhostTheme.type12
                    font.weight: Font.DemiBold
                }
            }
            HubButton {
                objectName: "keep"
                visible: sheet.confirmingDelete
                height: 28
                accessibleName: "Keep recording"
                onClicked: sheet.confirmingDelete = false
                contentItem: KitText {
                    text: "Keep"
                    textFormat: Text.PlainText
                    verticalAlignment: Text.AlignVCenter
                    color: sheet.palette.accentBright
                    font.pointSize: GhostTheme.type12
                    font.weight: Font.Medium
                }
            }
        }
    }
}
