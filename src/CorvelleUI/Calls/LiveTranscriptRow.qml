import QtQuick
import CorvelleUI

// One row of the live transcript: a marker as dim text alone, or the side's label in capitals,
// the stamp of a final line, and the text, which can be selected and copied; interim text is dim
// and has no stamp.
Column {
    id: row
    property string speakerLabel
    property string stampText
    property string lineText
    property bool isMarker: false
    property bool interim: false

    spacing: GhostTheme.space2

    KitText {
        objectName: "transcript-marker"
        visible: row.isMarker
        width: row.width
        text: row.isMarker ? row.lineText : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: GhostTheme.shade(GhostTheme.ink, 0.4)
        font.pointSize: GhostTheme.type11_5
    }
    Row {
        visible: !row.isMarker
        spacing: GhostTheme.space5
        KitText {
            objectName: "transcript-speaker"
            text: row.speakerLabel.toUpperCase()
            textFormat: Text.PlainText
            color: GhostTheme.shade(GhostTheme.ink, row.speakerLabel === "You" ? 0.75 : 0.45)
            font.pointSize: GhostTheme.type10
            font.weight: Font.Bold
            // Read before the line, so who said it is heard too.
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        KitText {
            objectName: "transcript-stamp"
            visible: !row.interim
            anchors.baseline: parent.children[0].baseline
            text: row.stampText
            textFormat: Text.PlainText
            color: GhostTheme.shade(GhostTheme.ink, 0.35)
            font.pointSize: GhostTheme.type9_5
            font.weight: Font.DemiBold
        }
    }
    KitTextEdit {
        objectName: "transcript-text"
        visible: !row.isMarker
        width: row.width
        text: row.isMarker ? "" : row.lineText
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        readOnly: true
        selectByMouse: true
        color: row.interim ? GhostTheme.shade(GhostTheme.ink, 0.4) : GhostTheme.ink
        font.pointSize: GhostTheme.type13
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
