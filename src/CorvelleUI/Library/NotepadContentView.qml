import QtQuick
import QtQuick.Controls
import CorvelleUI

// A note's layout, styled wholly by `tokens`: a heading row (the mark, the kicker over the
// one-line title, the close cross at the trailing edge), the plain-text editor over the note's
// text, and the footer, with a gap before it only when tokens.footerGap is above 0. The text
// lives with the owner behind `note` (a NotepadNoteModel): every edit goes straight to it.
Item {
    id: root
    property notepadContentTokens tokens: NotepadTokens.standard
    // Empty: no kicker line.
    property string kicker: ""
    property string title: ""
    property QtObject note: null
    property string closeAccessibilityLabel: "Close"
    property Component mark: null
    property Component footer: null
    signal closeRequested()
    // The user pressed into the editor: the window should take the keyboard now.
    signal editorPressed()
    readonly property alias editor: editor
    // A view made ahead gets its note only when it is shown.
    onNoteChanged: editor.load()

    Item {
        id: heading
        objectName: "notepad-heading"
        width: root.width
        height: Math.max(markLoader.height, titleBlock.implicitHeight, close.height)
        readonly property bool alignTop: root.tokens.headerAlignment === Qt.AlignTop
        function rowY(itemHeight) { return alignTop ? 0 : (height - itemHeight) / 2 }

        Loader {
            id: markLoader
            active: root.mark !== null
            sourceComponent: root.mark
            y: heading.rowY(height)
        }
        Column {
            id: titleBlock
            x: markLoader.active ? markLoader.width + root.tokens.headerSpacing : 0
            y: heading.rowY(implicitHeight)
            width: close.x - root.tokens.headerSpacing - x
            spacing: GhostTheme.space3
            KitText {
                objectName: "notepad-kicker"
                visible: root.kicker.length > 0
                text: root.kicker
                textFormat: Text.PlainText
                color: root.tokens.kickerColor
                font.pointSize: GhostTheme.type10_5
                font.weight: Font.DemiBold
                font.letterSpacing: 1.5
                Accessible.ignored: true
            }
            Text {
                objectName: "notepad-title"
                width: parent.width
                text: root.title
                textFormat: Text.PlainText
                color: root.tokens.titleColor
                font: root.tokens.titleFont
                elide: Text.ElideRight
                maximumLineCount: 1
                wrapMode: Text.NoWrap
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }
        Item {
            id: close
            objectName: "notepad-close"
            width: root.tokens.closeHit
            height: root.tokens.closeHit
            x: heading.width - width
            y: heading.rowY(height)
            Text {
                anchors.centerIn: parent
                text: "\u2715"
                textFormat: Text.PlainText
                color: root.tokens.closeColor
                font: root.tokens.closeFont
                Accessible.ignored: true
            }
            MouseArea {
                anchors.fill: parent
                onClicked: root.closeRequested()
            }
            Accessible.role: Accessible.Button
            Accessible.name: root.closeAccessibilityLabel
            Accessible.onPressAction: root.closeRequested()
        }
    }

    Rectangle {
        id: editorArea
        objectName: "notepad-editor-area"
        y: heading.height + root.tokens.headerGap
        width: root.width
        height: footerGap.y - y
        color: root.tokens.editorBackground

        ScrollView {
            id: scroller
            anchors.fill: parent
            clip: true
            TextArea {
                id: editor
                objectName: "notepad-editor"
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                selectByMouse: true
                persistentSelection: true
                color: root.tokens.editorColor
                font: root.tokens.editorFont
                background: null
                leftPadding: 0
                rightPadding: 0
                topPadding: 0
                bottomPadding: 0
                Accessible.name: root.title
                // The owner's text arrives once and again when the owner changes it; edits go
                // back without a round trip.
                property bool loaded: false
                function load() {
                    loaded = false
                    text = root.note ? root.note.text : ""
                    loaded = true
                }
                Component.onCompleted: load()
                onTextChanged: if (loaded && root.note) root.note.text = text
                Connections {
                    target: root.note
                    function onTextChanged() { editor.load() }
                }
                TapHandler {
                    onPressedChanged: if (pressed) {
                        root.editorPressed()
                        editor.forceActiveFocus()
                    }
                }
            }
        }
    }

    // The gap before the footer exists only when the tokens ask for one.
    Item {
        id: footerGap
        objectName: "notepad-footer-gap"
        visible: root.tokens.footerGap > 0
        y: footerLoader.y - height
        width: root.width
        height: visible ? root.tokens.footerGap : 0
    }
    Loader {
        id: footerLoader
        objectName: "notepad-footer"
        active: root.footer !== null
        sourceComponent: root.footer
        width: root.width
        y: root.height - (active ? height : 0)
    }
}
