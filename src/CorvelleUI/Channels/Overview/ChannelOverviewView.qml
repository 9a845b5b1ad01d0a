import QtQuick
import QtQuick.Controls
import CorvelleUI

// The Overview tab: the channel's shared page. After a failed load, "Couldn't load the page."
// with a retry; while there is no page and nobody started one, the start card; otherwise the
// editor column: the Write / Preview switch, Save (Ctrl+S), the edited-by line, the conflict
// banner with Reload, the save error, and the plain editor or the rendered page. The page data
// and every decision live in the model; the view loads it once, when it first comes on screen.
Item {
    id: view
    property hubPalette palette: HubPalettes.day
    property QtObject overview: null
    readonly property color amber: Qt.rgba(0.85, 0.55, 0.28, 1)
    readonly property color faintFill: palette.isDark ? Qt.rgba(1, 1, 1, 0.06)
        : Qt.rgba(GhostTheme.ink.r, GhostTheme.ink.g, GhostTheme.ink.b, 0.05)
    // Which of the three states shows: "failed", "starter" or "editor".
    readonly property string face: overview === null ? "" : overview.phase === 3 ? "failed"
        : overview.starter.shown ? "starter" : "editor"
    property bool editorFocused: false
    // Where a click on a link of the rendered page goes first: the question showing its host.
    readonly property MemberLinkOpener memberLinks: overviewLinks

    MemberLinkOpener { id: overviewLinks }

    Component.onCompleted: if (overview && !overview.hasLoaded) overview.load()

    // Starting a page asks for the keyboard in the editor, which this same change brings.
    Connections {
        target: view.overview
        function onFocusTokenChanged() {
            view.editorFocused = true
            Qt.callLater(function() {
                var editor = findEditor()
                if (editor)
                    editor.forceActiveFocus()
            })
        }
    }
    function findEditor() {
        return content.item && content.item.editor ? content.item.editor : null
    }

    Shortcut {
        sequence: "Ctrl+S"
        enabled: view.visible && view.overview !== null && view.overview.canSave
        onActivated: view.overview.save()
    }

    Loader {
        id: content
        anchors.fill: parent
        sourceComponent: view.face === "failed" ? failedCard : view.face === "starter" ? starterCard
            : view.face === "editor" ? editorColumn : null
    }

    Component {
        id: failedCard
        Item {
            HubCardBackground {
                anchors.fill: parent
                palette: view.palette
                radius: GhostTheme.radius15
            }
            Column {
                anchors.centerIn: parent
                spacing: GhostTheme.space10
                KitText {
                    objectName: "channel-overview-failed"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Couldn't load the page."
                    textFormat: Text.PlainText
                    color: view.palette.textSecondary
                    font.pointSize: GhostTheme.type13
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                HubButton {
                    objectName: "channel-overview-retry"
                    anchors.horizontalCenter: parent.horizontalCenter
                    accessibleName: "Retry loading the page"
                    contentItem: RetryCapsuleLabel { palette: view.palette }
                    onClicked: view.overview.reload()
                }
            }
        }
    }

    Component {
        id: starterCard
        Item {
            HubCardBackground {
                anchors.fill: parent
                palette: view.palette
                radius: GhostTheme.radius15
            }
            Column {
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, implicitWidth)
                spacing: GhostTheme.space14
                KitText {
                    objectName: "channel-overview-prompt"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(implicitWidth, view.width - 48)
                    text: "Tell the team what this channel is for."
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    color: view.palette.textSecondary
                    font.pointSize: GhostTheme.type14
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: GhostTheme.space8
                    HubButton {
                        objectName: "channel-overview-use-template"
                        text: "Use template"
                        contentItem: CapsuleButtonLabel {
                            palette: view.palette
                            title: "Use template"
                            sidePadding: GhostTheme.space18
                            labelHeight: 32
                        }
                        onClicked: view.overview.starter.useTemplate()
                    }
                    HubButton {
                        id: blank
                        objectName: "channel-overview-start-blank"
                        text: "Start blank"
                        contentItem: Item {
                            implicitWidth: blankText.implicitWidth + 32
                            implicitHeight: 32
                            Rectangle {
                                anchors.fill: parent
                                radius: height / 2
                                antialiasing: true
                                color: Qt.rgba(view.palette.royal.r, view.palette.royal.g, view.palette.royal.b, 0.12)
                                border.width: 1
                                border.color: Qt.rgba(view.palette.royal.r, view.palette.royal.g, view.palette.royal.b, 0.35)
                            }
                            KitText {
                                id: blankText
                                anchors.centerIn: parent
                                text: blank.text
                                textFormat: Text.PlainText
                                color: view.palette.royal
                                font.pointSize: GhostTheme.type12
                                font.weight: Font.DemiBold
                                Accessible.ignored: true
                            }
                        }
                        onClicked: view.overview.starter.startBlank()
                    }
                }
            }
        }
    }

    Component {
        id: editorColumn
        Item {
            id: column
            readonly property alias editor: editorLoader.editor

            Item {
                id: headerRow
                width: parent.width
                height: 30
                // The Write / Preview switch.
                Item {
                    id: modeSwitch
                    objectName: "channel-overview-mode"
                    anchors.verticalCenter: parent.verticalCenter
                    width: segments.implicitWidth + 4
                    height: segments.implicitHeight + 4
                    Accessible.role: Accessible.Grouping
                    Accessible.name: "Overview mode"
                    Rectangle {
                        anchors.fill: parent
                        radius: height / 2
                        antialiasing: true
                        color: view.faintFill
                        border.width: 1
                        border.color: view.palette.cardHairline
                    }
                    Row {
                        id: segments
                        x: 2
                        y: 2
                        spacing: GhostTheme.space2
                        Repeater {
                            model: [{ title: "Write", mode: "write" }, { title: "Preview", mode: "preview" }]
                            HubButton {
                                required property var modelData
                                objectName: "channel-overview-mode-" + modelData.mode
                                text: modelData.title
                                selected: view.overview.mode === modelData.mode
                                contentItem: SegmentPillLabel {
                                    palette: view.palette
                                    title: modelData.title
                                    selected: view.overview.mode === modelData.mode
                                    fontSize: 12
                                    sidePadding: GhostTheme.space16
                                    labelHeight: 24
                                }
                                onClicked: view.overview.mode = modelData.mode
                            }
                        }
                    }
                }
                HubButton {
                    id: saveButton
                    objectName: "channel-overview-save"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Save"
                    enabled: view.overview.canSave
                    contentItem: Item {
                        implicitWidth: saveText.implicitWidth + 28
                        implicitHeight: 30
                        Rectangle {
                            objectName: "channel-overview-save-capsule"
                            anchors.fill: parent
                            radius: height / 2
                            antialiasing: true
                            color: saveButton.enabled ? view.palette.royal
                                : view.palette.isDark ? Qt.rgba(1, 1, 1, 0.08)
                                : Qt.rgba(GhostTheme.ink.r, GhostTheme.ink.g, GhostTheme.ink.b, 0.06)
                        }
                        KitText {
                            id: saveText
                            anchors.centerIn: parent
                            text: "Save"
                            textFormat: Text.PlainText
                            color: saveButton.enabled ? "white" : view.palette.textTertiary
                            font.pointSize: GhostTheme.type12
                            font.weight: Font.DemiBold
                            Accessible.ignored: true
                        }
                    }
                    onClicked: view.overview.save()
                }
            }

            Column {
                id: notices
                anchors.top: headerRow.bottom
                anchors.topMargin: GhostTheme.space12
                width: parent.width
                spacing: GhostTheme.space12
                KitText {
                    objectName: "channel-overview-edited-by"
                    width: parent.width
                    visible: text.length > 0
                    text: view.overview.editedBy.line
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: view.palette.textTertiary
                    font.pointSize: GhostTheme.type11
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Item {
                    id: banner
                    objectName: "channel-overview-conflict"
                    width: parent.width
                    height: Math.max(conflictText.implicitHeight, reload.height) + 24
                    visible: view.overview.saving.conflict
                    Accessible.role: Accessible.Grouping
                    Accessible.name: conflictText.text + " Reload"
                    Rectangle {
                        anchors.fill: parent
                        radius: GhostTheme.radius10
                        antialiasing: true
                        color: Qt.rgba(view.amber.r, view.amber.g, view.amber.b, 0.1)
                        border.width: 1
                        border.color: Qt.rgba(view.amber.r, view.amber.g, view.amber.b, 0.35)
                    }
                    KitText {
                        id: conflictText
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 24 - reload.width - 10
                        text: "Someone edited meanwhile \u2014 reload before saving."
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: view.palette.textSecondary
                        font.pointSize: GhostTheme.type12
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    HubButton {
                        id: reload
                        objectName: "channel-overview-reload"
                        anchors.right: parent.right
                        anchors.rightMargin: GhostTheme.space12
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Reload"
                        contentItem: Item {
                            implicitWidth: reloadText.implicitWidth + 24
                            implicitHeight: 26
                            Rectangle {
                                anchors.fill: parent
                                radius: height / 2
                                antialiasing: true
                                color: view.palette.royal
                            }
                            KitText {
                                id: reloadText
                                anchors.centerIn: parent
                                text: "Reload"
                                textFormat: Text.PlainText
                                color: "white"
                                font.pointSize: GhostTheme.type11_5
                                font.weight: Font.DemiBold
                                Accessible.ignored: true
                            }
                        }
                        onClicked: view.overview.refetchPage()
                    }
                }
                KitText {
                    objectName: "channel-overview-save-error"
                    width: parent.width
                    visible: text.length > 0
                    text: view.overview.saving.saveError
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: view.amber
                    font.pointSize: GhostTheme.type11
                    Accessible.role: Accessible.StaticText
                    Accessible.name: "Save error: " + text
                }
            }

            Loader {
                id: editorLoader
                readonly property var editor: item && item.objectName === "channel-overview-editor-plate" ? item.editor : null
                anchors.top: notices.bottom
                anchors.topMargin: notices.height > 0 ? 12 : 0
                width: parent.width
                anchors.bottom: parent.bottom
                sourceComponent: view.overview.mode === "write" ? writeFace : previewFace
            }
        }
    }

    Component {
        id: writeFace
        Rectangle {
            objectName: "channel-overview-editor-plate"
            readonly property alias editor: editor
            radius: GhostTheme.radius12
            antialiasing: true
            color: view.palette.isDark ? Qt.rgba(1, 1, 1, 0.06) : "white"
            border.width: 1
            border.color: view.palette.cardHairline
            ScrollView {
                anchors.fill: parent
                anchors.margins: GhostTheme.space1
                clip: true
                KitTextArea {
                    id: editor
                    objectName: "channel-overview-editor"
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    selectByMouse: true
                    padding: GhostTheme.space12
                    background: null
                    color: view.palette.textPrimary
                    selectionColor: view.palette.royal
                    selectedTextColor: "white"
                    font.pointSize: GhostTheme.type13
                    Accessible.name: "Overview editor"
                    // The model's draft arrives once and again when the model replaces it; typing
                    // goes back without a round trip.
                    property bool loaded: false
                    function take() {
                        if (text !== view.overview.draft) {
                            loaded = false
                            text = view.overview.draft
                        }
                        loaded = true
                    }
                    Component.onCompleted: {
                        take()
                        if (view.editorFocused)
                            forceActiveFocus()
                    }
                    onTextChanged: if (loaded) view.overview.draft = text
                    onActiveFocusChanged: view.editorFocused = activeFocus
                    Connections {
                        target: view.overview
                        function onDraftChanged() { editor.take() }
                    }
                }
            }
        }
    }

    Component {
        id: previewFace
        Item {
            objectName: "channel-overview-preview"
            HubCardBackground {
                anchors.fill: parent
                palette: view.palette
                radius: GhostTheme.radius15
            }
            Flickable {
                id: flick
                anchors.fill: parent
                clip: true
                contentWidth: width
                contentHeight: rendered.height + 36
                boundsBehavior: Flickable.StopAtBounds
                ZibboMarkdownView {
                    id: rendered
                    objectName: "channel-overview-rendered"
                    x: 18
                    y: 18
                    width: flick.width - 36
                    palette: view.palette
                    text: view.overview.draft
                    writtenByMembers: true
                    messageId: ""
                    savedDraftIds: []
                    saveDraftHandler: function() { return false }
                    linkOpener: view.memberLinks
                }
            }
            // A teammate's link opens only once its real host was shown and the user said so.
            MemberLinkConfirmation {
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: GhostTheme.space14
                width: Math.min(360, parent.width - 28)
                z: 2
                colors: view.palette
                opener: view.memberLinks
            }
        }
    }
}
