import QtQuick
import CorvelleUI

// What the call page's card shows for the active topic: a recap section (its heading and its
// text or list), the moments with the transcript around each, the live notes, the transcript
// (a list built as it scrolls, so a three-hour call scrolls) with its polished/original
// switch, or the user's notes. It scrolls inside the card.
Item {
    id: content
    required property hubPalette palette
    required property QtObject page
    // The active topic's row of the page's topics, as a map of its roles.
    property var topic: null
    property bool showOriginal: false
    // Whether the call is being recorded now: its words come once it ends.
    property bool recording: false
    readonly property string kind: topic ? topic.kind : ""
    readonly property color starGold: Qt.rgba(0.93, 0.72, 0.22, 1)

    function tint(token) {
        switch (token) {
        case "wentWell": return Qt.rgba(0.30, 0.70, 0.48, 1)
        case "toImprove": return Qt.rgba(0.92, 0.64, 0.28, 1)
        case "purple": return Qt.rgba(0.56, 0.51, 0.90, 1)
        case "starGold": return starGold
        case "accent": return palette.accent
        case "accentBright": return palette.accentBright
        default: return palette.textSecondary
        }
    }

    // The transcript: one entry per timed line, made as it scrolls into view; the list itself
    // is made the first time its tab shows.
    KeptLoader {
        anchors.fill: parent
        anchors.margins: GhostTheme.space20
        shown: content.kind === "transcript"
        sourceComponent: ListView {
            id: transcript
            objectName: "transcript-list"
            clip: true
            spacing: GhostTheme.space12
            boundsBehavior: Flickable.StopAtBounds
            readonly property bool showsRaw: content.showOriginal && content.page.hasDistinctRaw
            model: !visible ? [] : showsRaw ? content.page.rawTranscriptLines : content.page.transcriptLines
            header: Item {
                width: transcript.width
                height: transcriptHeading.height + 16
                CallTopicHeading {
                    id: transcriptHeading
                    palette: content.palette
                    symbol: "text.alignleft"
                    symbolColor: content.palette.textSecondary
                    title: "Transcript"
                }
                CallPagePill {
                    objectName: "transcript-switch"
                    anchors.right: parent.right
                    anchors.verticalCenter: transcriptHeading.verticalCenter
                    visible: content.page.hasDistinctRaw
                    palette: content.palette
                    pillHeight: 24
                    sidePadding: GhostTheme.space10
                    textColor: content.palette.textSecondary
                    text: content.showOriginal ? "Show polished" : "Show original"
                    accessibleName: content.showOriginal ? "Show polished transcript" : "Show original transcript"
                    onClicked: content.showOriginal = !content.showOriginal
                }
                CallSelectableText {
                    objectName: "transcript-empty"
                    anchors.top: transcriptHeading.bottom
                    anchors.topMargin: GhostTheme.space16
                    width: parent.width
                    visible: transcript.count === 0
                    text: content.recording ? "Recording \u2014 the transcript comes when the call ends." : "No speech captured."
                    color: content.palette.textBody
                }
            }
            delegate: CallSelectableText {
                required property string modelData
                width: ListView.view.width
                text: modelData
                color: content.palette.textBody
            }
        }
    }

    Flickable {
        id: scroller
        objectName: "topic-scroll"
        anchors.fill: parent
        visible: content.kind.length > 0 && content.kind !== "transcript"
        clip: true
        contentWidth: width
        contentHeight: column.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            x: 20
            y: 20
            width: scroller.width - 40
            spacing: GhostTheme.space16

            // A recap section: its heading and its text or list. Made the first time its tab shows.
            KeptLoader {
                width: parent.width
                shown: content.kind === "recap"
                sourceComponent: Column {
                    spacing: GhostTheme.space16
                    CallTopicHeading {
                        objectName: "recap-heading"
                        visible: content.kind === "recap" && content.topic.title.length > 0
                        palette: content.palette
                        symbol: content.topic ? content.topic.symbol : ""
                        symbolColor: content.tint(content.topic ? content.topic.tint : "")
                        title: content.topic ? content.topic.title : ""
                        titleColor: symbolColor
                    }
                    CallSelectableText {
                        objectName: "recap-text"
                        width: parent.width
                        visible: content.kind === "recap" && (!content.topic.bulleted || content.topic.items.length === 0)
                        text: content.topic && content.topic.body !== undefined && content.topic.body.length > 0
                            ? content.topic.body : "\u2014"
                        size: content.topic && content.topic.hero ? 16 : 14
                        font.weight: content.topic && content.topic.hero ? Font.Medium : Font.Normal
                        color: content.topic && content.topic.hero ? content.palette.textPrimary : content.palette.textBody
                    }
                    Column {
                        objectName: "recap-items"
                        width: parent.width
                        spacing: GhostTheme.space10
                        visible: content.kind === "recap" && content.topic.bulleted && content.topic.items.length > 0
                        Repeater {
                            model: parent.visible ? content.topic.items : []
                            Row {
                                required property string modelData
                                spacing: GhostTheme.space10
                                width: parent.width
                                Item {
                                    width: content.topic.checkbox ? 14 : 5
                                    height: 16
                                    Rectangle {
                                        visible: !content.topic.checkbox
                                        y: 7
                                        width: 5
                                        height: 5
                                        radius: GhostTheme.radius2_5
                                        color: content.tint(content.topic.tint)
                                    }
                                    SymbolGlyph {
                                        visible: content.topic.checkbox
                                        y: 1
                                        symbol: "square"
                                        size: GhostTheme.type13
                                        weight: Font.Medium
                                        color: GhostTheme.shade(content.tint(content.topic.tint), 0.85)
                                    }
                                }
                                CallSelectableText {
                                    width: parent.width - 24
                                    text: modelData
                                    size: 14
                                    color: content.palette.textBody
                                }
                            }
                        }
                    }
                }
            }

            // The moments. Made the first time its tab shows.
            KeptLoader {
                width: parent.width
                shown: content.kind === "moments"
                sourceComponent: Column {
                    spacing: GhostTheme.space16
                    CallTopicHeading {
                        visible: content.kind === "moments"
                        palette: content.palette
                        symbol: "star.fill"
                        symbolColor: content.starGold
                        title: "Moments"
                    }
                    Repeater {
                        model: content.kind === "moments" ? content.page.moments : []
                        Column {
                            required property var modelData
                            width: column.width
                            spacing: GhostTheme.space6
                            Row {
                                spacing: GhostTheme.space6
                                Accessible.role: Accessible.StaticText
                                Accessible.name: "Moment at " + modelData.stamp
                                SymbolGlyph {
                                    anchors.verticalCenter: parent.verticalCenter
                                    symbol: "star.fill"
                                    size: GhostTheme.type10
                                    weight: Font.DemiBold
                                    color: content.starGold
                                }
                                KitText {
                                    objectName: "moment-stamp"
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: modelData.stamp
                                    textFormat: Text.PlainText
                                    color: content.palette.textPrimary
                                    font.pointSize: GhostTheme.type13
                                    font.weight: Font.DemiBold
                                }
                            }
                            CallSelectableText {
                                objectName: "moment-excerpt"
                                width: parent.width
                                text: modelData.excerpt.length > 0 ? modelData.excerpt : "No transcript around this moment."
                                color: modelData.excerpt.length > 0 ? content.palette.textBody : content.palette.textSecondary
                            }
                        }
                    }
                }
            }

            // The live notes, as they were written. Made the first time its tab shows.
            KeptLoader {
                width: parent.width
                shown: content.kind === "liveNotes"
                sourceComponent: Column {
                    spacing: GhostTheme.space16
                    CallTopicHeading {
                        visible: content.kind === "liveNotes"
                        palette: content.palette
                        symbol: "sparkles"
                        symbolColor: content.palette.accentBright
                        title: "Live notes"
                    }
                    Column {
                        objectName: "live-notes"
                        width: parent.width
                        spacing: GhostTheme.space6
                        visible: content.kind === "liveNotes"
                        Repeater {
                            model: content.kind === "liveNotes" ? content.page.liveNoteLines : []
                            Row {
                                required property var modelData
                                width: column.width
                                spacing: GhostTheme.space6
                                topPadding: modelData.isHeader ? 6 : 0
                                Text {
                                    visible: !modelData.isHeader
                                    text: "\u2022"
                                    textFormat: Text.PlainText
                                    color: content.palette.textSecondary
                                    font.pointSize: GhostTheme.type14
                                }
                                CallSelectableText {
                                    objectName: modelData.isHeader ? "live-note-header" : "live-note-bullet"
                                    width: parent.width - 20 - stamp.implicitWidth
                                    text: modelData.text
                                    size: modelData.isHeader ? 11 : 14
                                    font.weight: modelData.isHeader ? Font.DemiBold : Font.Normal
                                    font.capitalization: modelData.isHeader ? Font.AllUppercase : Font.MixedCase
                                    color: modelData.isHeader ? content.palette.textSecondary : content.palette.textBody
                                }
                                KitText {
                                    id: stamp
                                    text: modelData.stamp
                                    textFormat: Text.PlainText
                                    color: content.palette.accentBright
                                    font.pointSize: GhostTheme.type12
                                }
                            }
                        }
                    }
                }
            }

            // The user's notes. Made the first time its tab shows.
            KeptLoader {
                width: parent.width
                shown: content.kind === "notes"
                sourceComponent: Column {
                    spacing: GhostTheme.space16
                    CallTopicHeading {
                        visible: content.kind === "notes"
                        palette: content.palette
                        symbol: "note.text"
                        symbolColor: content.palette.accentBright
                        title: "Your notes"
                    }
                    KitText {
                        objectName: "notes-empty"
                        width: parent.width
                        visible: content.kind === "notes" && content.page.noteLines.length === 0
                        text: "You didn't jot any notes on this call.\nOpen the Notes tab while recording to write as you talk."
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: content.palette.textSecondary
                        font.pointSize: GhostTheme.type13
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Column {
                        width: parent.width
                        spacing: GhostTheme.space8
                        visible: content.kind === "notes"
                        Repeater {
                            model: content.kind === "notes" ? content.page.noteLines : []
                            CallSelectableText {
                                required property var modelData
                                objectName: modelData.isExpansion ? "note-expansion" : "note-line"
                                x: modelData.isExpansion ? 14 : 0
                                width: column.width - x
                                text: modelData.text
                                font.weight: modelData.isExpansion ? Font.Normal : Font.DemiBold
                                color: modelData.isExpansion ? content.palette.textSecondary : content.palette.textPrimary
                            }
                        }
                    }
                }
            }
        }
    }
}
