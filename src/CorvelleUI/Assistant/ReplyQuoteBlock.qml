import QtQuick
import CorvelleUI

// A quote: a 3 px bar in the accent beside the text in the secondary colour, indented 2 px, the
// bar exactly as tall as the text.
Item {
    id: quote
    property hubPalette palette: HubPalettes.day
    property string text
    property var tailAlphas: []
    property LinkOpener opener: null

    implicitHeight: quoteText.implicitHeight

    Rectangle {
        objectName: "reply-quote-bar"
        x: 2
        width: 3
        height: quoteText.implicitHeight
        radius: GhostTheme.radius1_5
        antialiasing: true
        color: GhostTheme.shade(quote.palette.accent, quote.palette.isDark ? 0.55 : 0.45)
    }
    ZibboStyledText {
        id: quoteText
        objectName: "reply-text"
        x: 2 + 3 + 9
        width: quote.width - x
        text: quote.text
        wordAlphas: quote.tailAlphas
        color: quote.palette.textSecondary
        linkColor: quote.palette.accent
        pixelSize: 13
        opener: quote.opener
        Accessible.role: Accessible.StaticText
        Accessible.name: displayText
    }
}
