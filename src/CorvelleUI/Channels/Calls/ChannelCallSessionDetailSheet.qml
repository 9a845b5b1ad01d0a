import QtQuick
import QtQuick.Controls
import CorvelleUI

// The open call in a modal sheet of 560 × 680, one list that scrolls as a whole: the title with
// Close, the meta row and banners, "TRANSCRIPT" with one card per woven line, then the summary,
// note and performance with who may see them and Reanalyze, and SIDES. While the sides load a
// small spinner stands for the sections. Close, Escape or a click outside closes the call.
Popup {
    id: sheet
    // The calls model (ChannelCallsViewModel).
    required property QtObject calls
    property hubPalette palette: HubPalettes.day
    property color amber: Qt.rgba(0.85, 0.55, 0.28, 1)
    // The custom-viewers picker is up.
    property bool showCustomPicker: false
    // Its open session (ChannelCallDetail).
    readonly property QtObject callDetail: calls ? calls.detail : null
    readonly property var detail: callDetail ? callDetail.values : ({})
    readonly property bool loading: callDetail ? callDetail.loading : false
    readonly property QtObject lineRows: callDetail ? callDetail.lines : null
    readonly property QtObject sideRows: callDetail ? callDetail.sides : null
    readonly property color pillFill: palette.isDark ? Qt.rgba(1, 1, 1, 0.06) : GhostTheme.shade(GhostTheme.ink, 0.05)

    objectName: "channel-call-detail-sheet"
    parent: Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    width: 560
    height: 680
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onClosed: {
        sheet.showCustomPicker = false
        if (callDetail && callDetail.open)
            callDetail.closeSheet()
    }
    Component.onCompleted: if (callDetail && callDetail.open) open()
    Connections {
        target: sheet.callDetail
        function onPresentationChanged() {
            if (sheet.callDetail.open && !sheet.opened)
                sheet.open()
            else if (!sheet.callDetail.open && sheet.opened)
                sheet.close()
        }
    }

    background: Rectangle {
        color: sheet.palette.isDark ? GhostTheme.ink : "white"
        radius: GhostTheme.radius14
        border.width: 1
        border.color: sheet.palette.cardHairline
    }

    contentItem: ListView {
        id: list
        objectName: "channel-call-detail"
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        spacing: GhostTheme.space10
        keyNavigationEnabled: false
        activeFocusOnTab: true
        model: sheet.loading ? null : sheet.lineRows
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOff }
        Keys.onPressed: event => {
            const page = list.height * 0.8
            if (event.key === Qt.Key_Down)
                list.contentY = Math.min(list.contentY + 40, Math.max(list.originY, list.originY + list.contentHeight - list.height))
            else if (event.key === Qt.Key_Up)
                list.contentY = Math.max(list.originY, list.contentY - 40)
            else if (event.key === Qt.Key_PageDown)
                list.contentY = Math.min(list.contentY + page, Math.max(list.originY, list.originY + list.contentHeight - list.height))
            else if (event.key === Qt.Key_PageUp)
                list.contentY = Math.max(list.originY, list.contentY - page)
            else
                return
            event.accepted = true
        }

        header: Column {
            id: head
            width: list.width
            topPadding: GhostTheme.space20
            bottomPadding: sheet.loading ? 20 : 8
            spacing: GhostTheme.space16

            Column {
                x: 20
                width: head.width - 40
                spacing: GhostTheme.space10

                Item {
                    width: parent.width
                    height: Math.max(title.implicitHeight, 24)
                    KitText {
                        id: title
                        objectName: "channel-call-detail-title"
                        width: parent.width - 24 - 8
                        text: sheet.detail.title || ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: sheet.palette.textPrimary
                        font.pointSize: GhostTheme.type17
                        font.weight: Font.Bold
                        font.letterSpacing: -0.4
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    HubButton {
                        objectName: "channel-call-detail-close"
                        anchors.right: parent.right
                        anchors.top: parent.top
                        width: 24
                        height: 24
                        accessibleName: "Close"
                        contentItem: IconMenuLabel { palette: sheet.palette; symbol: "xmark" }
                        onClicked: sheet.callDetail.closeSheet()
                    }
                }
                ChannelCallDetailParts.MetaRow {
                    palette: sheet.palette
                    amber: sheet.amber
                    detail: sheet.detail
                }
            }
            ChannelCallDetailParts.Banners {
                x: 20
                width: head.width - 40
                palette: sheet.palette
                detail: sheet.detail
            }
            Item {
                objectName: "channel-call-detail-loading"
                visible: sheet.loading
                width: head.width
                height: 40
                Accessible.role: Accessible.Indicator
                Accessible.name: "Loading call"
                BusyIndicator {
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                    running: parent.visible
                }
            }
            Column {
                visible: !sheet.loading
                x: 20
                width: head.width - 40
                spacing: GhostTheme.space8
                ChannelCallDetailParts.SectionHeading {
                    palette: sheet.palette
                    text: "TRANSCRIPT"
                }
                KitText {
                    objectName: "channel-call-no-sides"
                    visible: !sheet.lineRows || sheet.lineRows.count === 0
                    text: "No sides shared yet."
                    textFormat: Text.PlainText
                    color: sheet.palette.textTertiary
                    font.pointSize: GhostTheme.type12
                }
            }
        }

        delegate: Item {
            id: line
            required property var model
            required property int index
            readonly property bool mine: model.isMine
            width: list.width
            height: lineCard.height
            objectName: "channel-call-line-" + index

            Rectangle {
                id: lineCard
                x: 20
                width: line.width - 40
                height: lineContent.implicitHeight + 14
                radius: GhostTheme.radius9
                antialiasing: true
                color: line.mine ? GhostTheme.shade(sheet.palette.royal, sheet.palette.isDark ? 0.12 : 0.07)
                    : sheet.palette.isDark ? Qt.rgba(1, 1, 1, 0.04) : GhostTheme.shade(GhostTheme.ink, 0.03)
                Accessible.role: Accessible.StaticText
                Accessible.name: line.model.speakerLabel + ": " + line.model.text
                    + (line.model.echoSuspect ? ", attribution uncertain" : "")

                Column {
                    id: lineContent
                    x: 10
                    y: 7
                    width: lineCard.width - 20
                    spacing: GhostTheme.space2
                    Row {
                        spacing: GhostTheme.space5
                        KitText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: line.model.speakerLabel
                            textFormat: Text.PlainText
                            color: line.mine ? sheet.palette.royal : sheet.palette.textSecondary
                            font.pointSize: GhostTheme.type10_5
                            font.weight: Font.DemiBold
                            Accessible.ignored: true
                        }
                        SymbolGlyph {
                            objectName: "channel-call-line-uncertain-" + line.index
                            anchors.verticalCenter: parent.verticalCenter
                            visible: line.model.echoSuspect
                            symbol: "exclamationmark.triangle.fill"
                            size: GhostTheme.type8
                            color: sheet.palette.textTertiary
                            ToolTip.visible: uncertainHover.hovered
                            ToolTip.text: "Speaker attribution uncertain (speaker bleed)."
                            HoverHandler { id: uncertainHover }
                        }
                    }
                    KitText {
                        width: lineContent.width
                        text: line.model.text
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: sheet.palette.textPrimary
                        font.pointSize: GhostTheme.type12_5
                        Accessible.ignored: true
                    }
                }
            }
        }

        footer: Column {
            id: foot
            visible: !sheet.loading
            width: list.width
            height: visible ? implicitHeight : 0
            topPadding: GhostTheme.space16
            bottomPadding: GhostTheme.space20
            spacing: GhostTheme.space16

            // Whose program wrote the analysis below: any member's may.
            KitText {
                objectName: "channel-call-analysis-author"
                visible: (sheet.detail.analysisAuthor || "") !== ""
                    && ((sheet.detail.summary || "") !== "" || (sheet.detail.note || "") !== ""
                        || (sheet.detail.performance || "") !== "")
                x: 20
                width: foot.width - 40
                text: sheet.detail.analysisAuthor || ""
                textFormat: Text.PlainText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                wrapMode: Text.Wrap
                color: sheet.palette.textSecondary
                font.pointSize: GhostTheme.type11_5
            }
            Column {
                objectName: "channel-call-summary-section"
                visible: (sheet.detail.summary || "") !== ""
                x: 20
                width: foot.width - 40
                spacing: GhostTheme.space8
                ChannelCallDetailParts.SectionHeading { palette: sheet.palette; text: "SUMMARY" }
                KitText {
                    objectName: "channel-call-summary"
                    width: parent.width
                    text: sheet.detail.summary || ""
                    textFormat: Text.PlainText
                    // Named explicitly: the text comes after the item is made, and a reader reads
                    // it as it is now.
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    wrapMode: Text.Wrap
                    color: sheet.palette.textPrimary
                    font.pointSize: GhostTheme.type12_5
                }
            }
            Column {
                objectName: "channel-call-note-section"
                visible: (sheet.detail.note || "") !== ""
                x: 20
                width: foot.width - 40
                spacing: GhostTheme.space8
                ChannelCallDetailParts.SectionHeading { palette: sheet.palette; text: "NOTE" }
                KitText {
                    objectName: "channel-call-note"
                    width: parent.width
                    text: sheet.detail.note || ""
                    textFormat: Text.PlainText
                    // Named explicitly: the text comes after the item is made, and a reader reads
                    // it as it is now.
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    wrapMode: Text.Wrap
                    color: sheet.palette.textPrimary
                    font.pointSize: GhostTheme.type12_5
                }
            }
            ChannelCallPerformanceSection {
                callSheet: sheet
                foot: foot
            }
            Column {
                objectName: "channel-call-sides"
                x: 20
                width: foot.width - 40
                spacing: GhostTheme.space8
                ChannelCallDetailParts.SectionHeading { palette: sheet.palette; text: "SIDES" }
                Repeater {
                    model: sheet.sideRows
                    ChannelCallDetailParts.SideRow {
                        required property var model
                        width: parent.width
                        palette: sheet.palette
                        member: model
                    }
                }
            }
        }
    }

    // The custom-viewers picker, made each time it is asked for with the analysis's viewers
    // ticked, and gone when it closes.
    property QtObject picker: null
    onShowCustomPickerChanged: {
        if (showCustomPicker && !picker) {
            picker = pickerComponent.createObject(sheet.contentItem, { selection: callDetail.makeViewersSelection() })
        } else if (!showCustomPicker && picker) {
            picker.destroy()
            picker = null
        }
    }
    Component {
        id: pickerComponent
        ChannelCallVisibilityPeopleSheet {
            palette: sheet.palette
            amber: sheet.amber
            onCloseRequested: sheet.showCustomPicker = false
        }
    }
}
