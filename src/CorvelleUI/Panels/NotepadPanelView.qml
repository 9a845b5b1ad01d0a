import QtQuick
import CorvelleUI

// The floating notepad: the note's layout on the hub's card, 420 × 360 with 18 px of room on
// every side, the companion's glyph, the "NOTEPAD" kicker over the note's title ("New note"
// when it has none), the editor over the note's text, and "Saved on close" beside Copy and
// Insert at cursor. Its buttons only call their actions; the text lives with the owner.
Item {
    id: root
    required property QtObject actions
    required property NotepadNoteModel model
    property hubPalette palette: HubPalettes.day
    property string title: ""
    property bool shadowed: false
    readonly property real plateRadius: 20
    readonly property alias content: content

    implicitWidth: 420
    implicitHeight: 360

    HubCardBackground {
        anchors.fill: parent
        palette: root.palette
        radius: root.plateRadius
        shadowed: root.shadowed
    }
    NotepadContentView {
        id: content
        objectName: "notepad-content"
        anchors.fill: parent
        anchors.margins: GhostTheme.space18
        tokens: NotepadTokens.panel(root.palette)
        kicker: "NOTEPAD"
        title: root.title.length > 0 ? root.title : "New note"
        note: root.model
        closeAccessibilityLabel: "Close notepad"
        onCloseRequested: root.actions.trigger("onClose")
        onEditorPressed: {
            root.actions.trigger("onEditorPressed")
            root.actions.takeFocus()
        }
        mark: Component {
            Item {
                objectName: "notepad-mark"
                width: 22
                height: 24
                // The glyph's soft shadow, 2 px down: its silhouette, a little larger, faint.
                ZibGlyph {
                    visible: root.palette.zibShadow.a > 0
                    y: 2
                    width: 22
                    height: 24
                    scale: 1.12
                    silhouette: root.palette.zibShadow
                    opacity: 0.8
                }
                ZibGlyph {
                    anchors.fill: parent
                }
            }
        }
        footer: Component {
            Item {
                objectName: "notepad-footer-row"
                implicitHeight: 28
                KitText {
                    id: savedOnClose
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Saved on close"
                    textFormat: Text.PlainText
                    color: root.palette.textTertiary
                    font.pointSize: GhostTheme.type10_5
                    maximumLineCount: 1
                }
                NotepadPill {
                    id: copyPill
                    objectName: "notepad-copy"
                    anchors.verticalCenter: parent.verticalCenter
                    x: insertPill.x - 8 - width
                    symbol: "doc.on.doc"
                    label: "Copy"
                    textColor: root.palette.textPrimary
                    fill: root.palette.shareFill
                    edgeTop: root.palette.shareEdgeTop
                    edgeBottom: root.palette.shareEdgeBottom
                    Accessible.name: "Copy note"
                    onActivated: root.actions.trigger("onCopy")
                }
                NotepadPill {
                    id: insertPill
                    objectName: "notepad-insert"
                    anchors.verticalCenter: parent.verticalCenter
                    x: parent.width - width
                    symbol: "text.cursor"
                    symbolWeight: Font.DemiBold
                    label: "Insert at cursor"
                    labelPixels: 12.5
                    labelWeight: Font.DemiBold
                    labelSpacing: 0.1
                    textColor: "white"
                    gradientColors: HubPalettes.royalGradient
                    shadowColor: Qt.rgba(root.palette.royal.r, root.palette.royal.g, root.palette.royal.b, 0.35)
                    shadowed: root.shadowed
                    help: "Paste this note into the app you're working in — click where you want it first"
                    Accessible.name: "Insert at cursor"
                    onActivated: root.actions.trigger("onInsert")
                }
            }
        }
    }
}
