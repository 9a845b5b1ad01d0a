import QtQuick
import QtQuick.Layouts
import CorvelleUI

// The conversation surface of an assistant view model: the empty state or the message list with
// the thinking row, the live-call banner, quick asks while idle, and the composer with its send
// button. "hubFull" adds the title bar with the export button; "compactOverlay" is the floating
// overlay's. The pane owns only its draft and its look's state (hover, copy feedback, reveal).
Item {
    id: chatPane
    required property hubPalette palette
    required property ZibboViewModel viewModel
    required property string skin
    // Replaces the desktop's reduce-motion setting when set to true or false.
    property var reduceMotionOverride: undefined
    property bool autofocusComposer: false
    // { label, prompt } each.
    property var quickAsks: []
    property string copiedMessageID: ""
    property bool exportFailed: false

    signal typingChanged(bool typing)

    readonly property bool reducesMotion: reduceMotionOverride === true || reduceMotionOverride === false
                                          ? reduceMotionOverride : viewModel.drafts.reduceMotion
    readonly property bool compact: skin === "compactOverlay"
    readonly property bool showsEmptyState: viewModel.isEmptyChat && !viewModel.thinking
    readonly property bool canSend: composer.draft.trim().length > 0 && !viewModel.thinking
    readonly property alias composer: composer
    readonly property alias reveal: reveal
    readonly property alias messageList: list
    property string previousDraft: ""

    function submit() {
        if (!chatPane.canSend)
            return
        const text = composer.draft
        composer.draft = ""
        chatPane.viewModel.send(text)
    }
    function copy(messageId) {
        if (!chatPane.viewModel.transcript.copyMessage(messageId))
            return
        chatPane.copiedMessageID = messageId
        copiedReset.restart()
    }
    function exportConversation() {
        exportLoader.active = true
        if (exportLoader.item)
            exportLoader.item.openFor(chatPane.viewModel.transcript.exportFileName())
        else
            chatPane.showExportFailure()
    }
    function showExportFailure() {
        chatPane.exportFailed = true
        exportFailedReset.restart()
    }

    ZibboRevealDriver {
        id: reveal
        viewModel: chatPane.viewModel
        reduceMotion: chatPane.reducesMotion
    }
    FrameAnimation {
        running: reveal.running
        onTriggered: reveal.tick()
    }
    Timer {
        id: copiedReset
        interval: 1000
        onTriggered: chatPane.copiedMessageID = ""
    }
    Timer {
        id: exportFailedReset
        interval: 4000
        onTriggered: chatPane.exportFailed = false
    }
    Loader {
        id: exportLoader
        objectName: "export-loader"
        active: false
        source: "ExportDialog.qml"
        onStatusChanged: {
            if (status === Loader.Error)
                console.warn("Corvelle assistant: the save dialog is not available")
        }
    }
    Connections {
        target: exportLoader.item
        function onChosen(file) {
            if (!chatPane.viewModel.transcript.exportConversation(file))
                chatPane.showExportFailure()
        }
    }
    Connections {
        target: chatPane.viewModel.transcript
        function onExportFailed() {
            chatPane.showExportFailure()
        }
    }
    Connections {
        target: composer
        function onDraftChanged() {
            const wasEmpty = chatPane.previousDraft.length === 0
            const isEmpty = composer.draft.length === 0
            chatPane.previousDraft = composer.draft
            if (wasEmpty !== isEmpty)
                chatPane.typingChanged(!isEmpty)
        }
    }
    // A question the store could not keep comes back into an empty composer.
    Connections {
        target: chatPane.viewModel
        function onUnsentQuestionChanged() {
            if (chatPane.viewModel.unsentQuestion.length > 0 && composer.draft.length === 0)
                composer.draft = chatPane.viewModel.unsentQuestion
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: chatPane.compact ? 10 : 16
        spacing: 0

        RowLayout {
            objectName: "title-bar"
            visible: !chatPane.compact && !chatPane.showsEmptyState
            Layout.fillWidth: true
            Layout.bottomMargin: GhostTheme.space10
            spacing: GhostTheme.space8
            Text {
                objectName: "chat-title"
                Layout.fillWidth: true
                text: chatPane.viewModel.selectedTitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: chatPane.palette.textSecondary
                font.pointSize: GhostTheme.type12_5
                font.weight: Font.DemiBold
            }
            Item {
                objectName: "export-button"
                Layout.preferredWidth: 24
                Layout.preferredHeight: 24
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("Export conversation")
                Accessible.onPressAction: chatPane.exportConversation()
                SymbolGlyph {
                    anchors.centerIn: parent
                    symbol: "square.and.arrow.down"
                    size: GhostTheme.type12_5
                    color: chatPane.palette.textSecondary
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: chatPane.exportConversation()
                }
            }
        }

        Text {
            objectName: "export-failed"
            visible: chatPane.exportFailed
            Layout.fillWidth: true
            Layout.bottomMargin: GhostTheme.space8
            text: qsTr("Couldn't save the conversation.")
            textFormat: Text.PlainText
            color: Qt.rgba(0.86, 0.34, 0.34, 1)
            font.pointSize: GhostTheme.type11_5
        }

        Rectangle {
            objectName: "live-banner"
            visible: chatPane.viewModel.liveLabel.length > 0
            Layout.bottomMargin: GhostTheme.space10
            implicitWidth: bannerRow.implicitWidth + 20
            implicitHeight: bannerRow.implicitHeight + 10
            radius: height / 2
            color: "transparent"
            border.width: 1
            border.color: chatPane.palette.cardHairline
            Accessible.role: Accessible.StaticText
            Accessible.name: qsTr("Live call context on — ") + chatPane.viewModel.liveLabel
            Row {
                id: bannerRow
                anchors.centerIn: parent
                spacing: GhostTheme.space6
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 6
                    height: 6
                    radius: GhostTheme.radius3
                    color: chatPane.palette.royal
                }
                Text {
                    text: "LIVE · " + chatPane.viewModel.liveLabel
                    textFormat: Text.PlainText
                    color: chatPane.palette.textSecondary
                    font.pointSize: GhostTheme.type10_5
                    font.weight: Font.DemiBold
                    font.letterSpacing: 1.5
                    Accessible.ignored: true
                }
            }
        }

        Item {
            objectName: "empty-state"
            visible: chatPane.showsEmptyState
            Layout.fillWidth: true
            Layout.fillHeight: true
            Column {
                anchors.centerIn: parent
                width: parent.width
                spacing: chatPane.compact ? 10 : 14
                ZibGlyph {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: chatPane.compact ? 36 : 52
                    height: chatPane.compact ? 44 : 58
                }
                Text {
                    objectName: "empty-text"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: qsTr("Ask me about your week — I was listening.")
                    textFormat: Text.PlainText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    color: chatPane.palette.textSecondary
                    font.pointSize: GhostTheme.points(chatPane.compact ? 12 : 14)
                }
            }
        }

        ListView {
            id: list
            objectName: "message-list"
            visible: !chatPane.showsEmptyState
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            topMargin: GhostTheme.space2
            bottomMargin: GhostTheme.space8
            boundsBehavior: Flickable.StopAtBounds
            model: chatPane.viewModel.transcript.chatRows
            delegate: ChatMessageRow {
                pane: chatPane
            }
            footer: Column {
                width: list.width
                topPadding: list.count > 0 ? 14 : 0
                ChatThinkingRow {
                    objectName: "thinking-row"
                    visible: chatPane.viewModel.thinking
                    palette: chatPane.palette
                    status: chatPane.viewModel.phaseStatus
                    reduceMotion: chatPane.reducesMotion
                }
            }
            // Set while older messages are asked for: they arrive above, and the view stays put.
            property bool loadingOlder: false
            function scrollToBottom() {
                Qt.callLater(list.positionViewAtEnd)
            }
            onCountChanged: {
                if (loadingOlder)
                    loadingOlder = false
                else
                    scrollToBottom()
            }
            onAtYBeginningChanged: {
                if (atYBeginning && moving && chatPane.viewModel.transcript.hasOlderMessages) {
                    loadingOlder = true
                    chatPane.viewModel.transcript.loadOlderMessages()
                }
            }
            Component.onCompleted: scrollToBottom()
            Connections {
                target: chatPane.viewModel
                function onPhaseChanged() { list.scrollToBottom() }
            }
            Connections {
                target: reveal
                function onFrameChanged() { list.positionViewAtEnd() }
            }
        }

        // Where the thinking row was: the question the store lost is back in the composer.
        Text {
            objectName: "unsent-line"
            visible: !chatPane.viewModel.thinking && chatPane.viewModel.unsentQuestion.length > 0
            Layout.fillWidth: true
            Layout.topMargin: GhostTheme.space8
            text: qsTr("Couldn't send — try again.")
            textFormat: Text.PlainText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            color: Qt.rgba(0.86, 0.34, 0.34, 1)
            font.pointSize: GhostTheme.type12
        }

        ChipFlowLayout {
            objectName: "quick-asks"
            visible: !chatPane.viewModel.thinking && chatPane.quickAsks.length > 0
            Layout.fillWidth: true
            Layout.topMargin: GhostTheme.space10
            spacing: GhostTheme.space6
            Repeater {
                model: chatPane.quickAsks
                Rectangle {
                    required property var modelData
                    width: askLabel.implicitWidth + 20
                    height: askLabel.implicitHeight + 10
                    radius: height / 2
                    color: Qt.rgba(GhostTheme.accent.r, GhostTheme.accent.g, GhostTheme.accent.b, 0.1)
                    border.width: 1
                    border.color: GhostTheme.hairline
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.label
                    Accessible.onPressAction: chatPane.viewModel.send(modelData.prompt)
                    Text {
                        id: askLabel
                        anchors.centerIn: parent
                        text: parent.modelData.label
                        textFormat: Text.PlainText
                        color: GhostTheme.shade(GhostTheme.ink, 0.75)
                        font.pointSize: GhostTheme.type11
                        font.weight: Font.Medium
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: chatPane.viewModel.send(parent.modelData.prompt)
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: GhostTheme.space12
            spacing: GhostTheme.space10
            GrowingComposer {
                id: composer
                Layout.fillWidth: true
                Layout.preferredHeight: implicitHeight
                Layout.alignment: Qt.AlignBottom
                palette: chatPane.palette
                skin: chatPane.skin
                disabled: chatPane.viewModel.thinking
                autofocus: chatPane.autofocusComposer
                onSubmitted: chatPane.submit()
            }
            Item {
                id: sendButton
                objectName: "send-button"
                Layout.preferredWidth: 28
                Layout.preferredHeight: 28
                Layout.alignment: Qt.AlignBottom
                Layout.bottomMargin: GhostTheme.space4
                // Reached by Tab after the composer while there is something to send; Space or
                // Return sends.
                activeFocusOnTab: chatPane.canSend
                Keys.onSpacePressed: if (chatPane.canSend) chatPane.submit()
                Keys.onReturnPressed: if (chatPane.canSend) chatPane.submit()
                Keys.onEnterPressed: if (chatPane.canSend) chatPane.submit()
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("Send")
                Accessible.onPressAction: chatPane.submit()
                FocusRing {
                    shown: sendButton.activeFocus
                    controlRadius: 13
                }
                Rectangle {
                    anchors.centerIn: parent
                    width: 26
                    height: 26
                    radius: GhostTheme.radius13
                    color: chatPane.canSend ? chatPane.palette.royal : chatPane.palette.textTertiary
                    Text {
                        anchors.centerIn: parent
                        text: "↑"
                        textFormat: Text.PlainText
                        color: "white"
                        font.pointSize: GhostTheme.type14
                        font.weight: Font.Bold
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: chatPane.canSend
                    onClicked: chatPane.submit()
                }
            }
        }
    }
}
