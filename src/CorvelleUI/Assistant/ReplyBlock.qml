import QtQuick
import CorvelleUI

// One block of a reply: its gap above, then the drawing of its kind, faded and lowered while the
// block fades in as a whole. An e-mail or event card the user dismissed draws nothing but its gap.
Item {
    id: block
    required property Item view
    required property int index
    required property string kind
    required property string text
    required property int level
    required property var items
    required property var headers
    required property var cells
    required property string draftId
    required property string title
    required property string body
    required property bool isSaved
    required property var draft
    required property int gapAbove
    required property int numberColumnWidth
    required property var tailAlphas
    required property real blockOpacity
    required property real blockOffset

    readonly property bool dismissed: (kind === "email" || kind === "event") && view.actionViewModel !== null
        && view.actionViewModel.dismissedActionIDs.indexOf(draftId) >= 0
    readonly property bool usesCard: view.actionViewModel !== null && (kind === "email" || kind === "event")

    objectName: "reply-block-" + index
    implicitHeight: gapAbove + (content.item && !dismissed ? content.item.implicitHeight : 0)

    Loader {
        id: content
        objectName: "reply-block-content"
        y: block.gapAbove + block.blockOffset
        width: block.width
        opacity: block.blockOpacity
        active: !block.dismissed
        sourceComponent: {
            switch (block.kind) {
            case "heading":
            case "paragraph":
                return textBlock
            case "quote":
                return quoteBlock
            case "bullets":
            case "numbers":
                return listBlock
            case "code":
                return codeBlock
            case "rule":
                return ruleBlock
            case "table":
                return tableBlock
            case "note":
                return noteCard
            case "email":
            case "event":
                return block.usesCard ? actionCard : chip
            }
            return null
        }
    }

    Component {
        id: textBlock
        ZibboStyledText {
            objectName: "reply-text"
            text: block.text
            wordAlphas: block.tailAlphas
            color: block.kind === "heading" ? block.view.palette.textPrimary : block.view.palette.textBody
            linkColor: block.view.palette.accent
            pixelSize: block.kind !== "heading" ? 13 : block.level === 1 ? 17 : block.level === 2 ? 15 : 13.5
            weight: block.kind === "heading" ? Font.Bold : Font.Normal
            opener: block.view.linkOpener
            Accessible.role: block.kind === "heading" ? Accessible.Heading : Accessible.StaticText
            Accessible.name: displayText
        }
    }
    Component {
        id: quoteBlock
        ReplyQuoteBlock {
            palette: block.view.palette
            text: block.text
            tailAlphas: block.tailAlphas
            opener: block.view.linkOpener
        }
    }
    Component {
        id: listBlock
        ReplyListBlock {
            palette: block.view.palette
            items: block.items
            numbered: block.kind === "numbers"
            numberColumnWidth: block.numberColumnWidth
            tailAlphas: block.tailAlphas
            opener: block.view.linkOpener
        }
    }
    Component {
        id: codeBlock
        ReplyCodeBlock {
            palette: block.view.palette
            text: block.text
        }
    }
    Component {
        id: ruleBlock
        Item {
            objectName: "reply-rule"
            implicitHeight: 7
            Rectangle {
                y: 3
                width: parent.width
                height: 1
                color: GhostTheme.shade(block.view.palette.hairline, 0.35)
            }
        }
    }
    Component {
        id: tableBlock
        ReplyTableBlock {
            palette: block.view.palette
            headers: block.headers
            cells: block.cells
            opener: block.view.linkOpener
        }
    }
    Component {
        id: noteCard
        NoteDraftCardView {
            palette: block.view.palette
            title: block.title
            noteBody: block.body
            isSaved: block.isSaved
            nestingLevel: block.view.nestingLevel + 1
            saveHandler: function() { return block.view.saveDraft(block.draftId, block.title, block.body) }
        }
    }
    Component {
        id: chip
        Item {
            implicitHeight: chipView.implicitHeight
            ActionProposedChip {
                id: chipView
                palette: block.view.palette
                kind: block.kind
            }
        }
    }
    Component {
        id: actionCard
        Loader {
            objectName: "reply-action-card"
            Component.onCompleted: setSource(block.kind === "email" ? "EmailActionCard.qml" : "EventActionCard.qml", {
                palette: block.view.palette, viewModel: block.view.actionViewModel, draftId: block.draftId,
                draft: block.draft })
            onLoaded: {
                item.width = Qt.binding(() => width)
                if ("citedSources" in item)
                    item.citedSources = Qt.binding(() => block.view.citedSources)
            }
        }
    }
}
