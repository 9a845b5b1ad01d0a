import QtQuick
import CorvelleUI

// The chat's text input: one line high, growing with the draft up to five lines, then scrolling.
// Return (with Control or without) submits, Shift+Return breaks the line, and a Return an input
// method is composing with goes to the input method. Tab and Shift+Tab move the keyboard on, as
// in every other control, instead of typing a tab. Shows "Message Zibbo…" while the draft is
// empty; disabled, it takes no edit and no focus. In the hub it draws the focus ring while it
// holds the keyboard.
Item {
    id: composer
    required property hubPalette palette
    required property string skin
    property bool disabled: false
    property bool autofocus: false
    property alias draft: editor.text
    readonly property alias editor: editor
    readonly property real lineHeight: editor.lineCount > 0 ? editor.contentHeight / editor.lineCount : fontMetrics.lineSpacing
    readonly property int maximumLines: 5

    signal submitted()

    implicitHeight: Math.max(18, Math.min(editor.contentHeight, lineHeight * maximumLines)) + 18

    FontMetrics {
        id: fontMetrics
        font: editor.font
    }

    Rectangle {
        anchors.fill: parent
        radius: GhostTheme.radius10
        color: composer.palette.isDark ? Qt.rgba(1, 1, 1, 0.08) : "white"
        border.width: 1
        border.color: composer.palette.cardHairline
        FocusRing {
            shown: editor.activeFocus && composer.skin !== "compactOverlay"
            controlRadius: 10
        }
    }

    Text {
        objectName: "composer-placeholder"
        x: 12 + (composer.skin === "compactOverlay" ? 5 : 0)
        y: 9
        visible: editor.text.length === 0 && !editor.inputMethodComposing
        text: qsTr("Message Zibbo…")
        textFormat: Text.PlainText
        color: composer.palette.textTertiary
        font: editor.font
        Accessible.ignored: true
    }

    Flickable {
        id: flick
        x: 12
        y: 9
        width: composer.width - 24
        height: composer.height - 18
        contentWidth: width
        contentHeight: editor.contentHeight
        clip: true
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds

        function ensureVisible(cursor) {
            if (contentY >= cursor.y)
                contentY = cursor.y
            else if (contentY + height <= cursor.y + cursor.height)
                contentY = cursor.y + cursor.height - height
        }

        TextEdit {
            id: editor
            objectName: "composer-editor"
            width: flick.width
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            enabled: !composer.disabled
            color: composer.palette.textPrimary
            selectByMouse: true
            font.pointSize: GhostTheme.type13
            Accessible.role: Accessible.EditableText
            Accessible.name: qsTr("Message Zibbo…")
            activeFocusOnTab: true
            onCursorRectangleChanged: flick.ensureVisible(cursorRectangle)

            Keys.onPressed: event => {
                if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
                    const next = editor.nextItemInFocusChain(event.key === Qt.Key_Tab)
                    if (next && next !== editor)
                        next.forceActiveFocus(event.key === Qt.Key_Tab ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                    event.accepted = true
                    return
                }
                if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
                    return
                if (editor.inputMethodComposing || (event.modifiers & Qt.ShiftModifier))
                    return
                event.accepted = true
                composer.submitted()
            }
        }
    }

    // Focus on a later turn of the event loop, once the window can take it.
    Timer {
        id: focusLater
        interval: 0
        onTriggered: {
            if (!composer.disabled)
                editor.forceActiveFocus()
        }
    }
    Component.onCompleted: {
        if (composer.autofocus)
            focusLater.start()
    }
    onVisibleChanged: {
        if (visible && composer.autofocus)
            focusLater.start()
    }
    onDisabledChanged: {
        // The reply is in: the composer the user was typing in has the keyboard again.
        if (!disabled && composer.autofocus)
            focusLater.start()
    }
}
