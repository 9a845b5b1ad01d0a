import QtQuick
import CorvelleUI

// An editor's two-line title: "EDITING MODE" or "EDITING LENS" over the name as it is typed,
// "Untitled" while the name is empty.
Column {
    id: title
    property hubPalette palette: HubPalettes.day
    property string kind: "MODE"
    property string name
    spacing: GhostTheme.space2

    KitText {
        text: "EDITING " + title.kind
        textFormat: Text.PlainText
        color: title.palette.textSecondary
        font.pointSize: GhostTheme.type10
        font.weight: Font.DemiBold
        font.letterSpacing: 1.4
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    KitText {
        objectName: "editing-title-name"
        width: title.width
        text: title.name.length > 0 ? title.name : "Untitled"
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        color: title.palette.textPrimary
        font.pointSize: GhostTheme.type18
        font.weight: Font.Bold
        font.letterSpacing: -0.3
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
}
