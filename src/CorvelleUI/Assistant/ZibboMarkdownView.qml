import QtQuick
import CorvelleUI

// A reply, or any text in the reply dialect, drawn block by block in the hub's colours: headings,
// paragraphs, quotes, lists, code, rules, tables and the drafts' cards, each block below the
// previous with the gap its row gives. While a reveal runs, `wordAlphas` fade the last block's
// newest words, or `blockAlpha` (0 to 1; below 0 for none) fades the last block as a whole.
// Without `actionViewModel`, e-mail and event drafts show as chips; a dismissed card leaves its gap.
Column {
    id: replyView
    property hubPalette palette: HubPalettes.day
    property string text
    property string messageId
    property var savedDraftIds: []
    // A function (draft id, title, body) → whether the note was saved; unset, every save fails.
    property var saveDraftHandler: null
    property var wordAlphas: []
    property real blockAlpha: -1
    property QtObject actionViewModel: null
    // The recordings the message cites, for the cards' check of grounded recipients.
    property var citedSources: []
    property int nestingLevel: 0
    // A text members of a channel wrote: at most 300 blocks are drawn, the last saying that the
    // rest is left out, so a long page never makes thousands of items at once.
    property bool writtenByMembers: false
    property LinkOpener linkOpener: null
    readonly property alias blockCount: blocks.count

    spacing: 0

    function saveDraft(draftId, title, body) {
        return replyView.saveDraftHandler ? replyView.saveDraftHandler(draftId, title, body) === true : false
    }

    ZibboMarkdownBlockModel {
        id: blocks
        text: replyView.text
        messageId: replyView.messageId
        savedDraftIds: replyView.savedDraftIds
        wordAlphas: replyView.wordAlphas
        blockAlpha: replyView.blockAlpha
        nestingLevel: replyView.nestingLevel
        blockLimit: replyView.writtenByMembers ? 300 : 0
    }

    Repeater {
        model: blocks
        delegate: ReplyBlock {
            width: replyView.width
            view: replyView
        }
    }
}
