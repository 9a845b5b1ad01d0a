import QtQuick
import CorvelleUI

// A live note as titled sections of bullets: each section's symbol and title in capitals, then
// its bullets, indented except under the context. Bullets are drawn from their runs as data. It
// takes the width it is given and grows with its content; the host scrolls it.
Column {
    id: noteView
    property LiveNoteModel note
    property liveNoteStyle noteStyle: LiveNoteStyles.panel
    // The part the host shows, in the note's own coordinates. A bullet wholly outside it keeps its
    // place but lets go of its drawn picture, which a long note would otherwise hold for every
    // bullet scrolled away; it is drawn again when it comes back. All of it by default.
    property real shownTop: -Infinity
    property real shownBottom: Infinity

    spacing: GhostTheme.space5

    Repeater {
        model: noteView.note
        delegate: Item {
            id: row
            required property int index
            required property bool isHeader
            required property string symbol
            required property string title
            required property var runs
            required property string stamp
            required property string plainText
            required property bool indented

            width: noteView.width
            height: isHeader ? header.y + header.height : bullet.implicitHeight
            readonly property bool shown: row.y + row.height >= noteView.shownTop && row.y <= noteView.shownBottom

            Row {
                id: header
                visible: row.isHeader
                // 14 between blocks: the column's 5 and these 9.
                y: row.index > 0 ? 9 : 0
                spacing: GhostTheme.space6
                KitText {
                    objectName: "note-section-symbol"
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.symbol
                    textFormat: Text.PlainText
                    color: noteView.noteStyle.bodyColor
                    font.pointSize: GhostTheme.points(noteView.noteStyle.headerFontSize)
                    font.weight: Font.DemiBold
                    Accessible.ignored: true
                }
                KitText {
                    objectName: "note-section-title"
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.title
                    textFormat: Text.PlainText
                    color: noteView.noteStyle.headerColor
                    font.pointSize: GhostTheme.points(noteView.noteStyle.headerFontSize)
                    font.weight: Font.DemiBold
                    font.letterSpacing: 0.8
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
            }
            LiveNoteBulletText {
                id: bullet
                objectName: "note-bullet"
                visible: !row.isHeader
                x: row.indented ? 10 : 0
                width: row.width - x
                height: visible && row.shown ? implicitHeight : 0
                runs: row.isHeader ? [] : row.runs
                stamp: row.isHeader ? "" : row.stamp
                color: noteView.noteStyle.bodyColor
                flagColor: noteView.noteStyle.flagColor
                refColor: noteView.noteStyle.refColor
                pixelSize: noteView.noteStyle.bodyFontSize
                Accessible.role: Accessible.StaticText
                Accessible.name: row.plainText
            }
        }
    }
}
