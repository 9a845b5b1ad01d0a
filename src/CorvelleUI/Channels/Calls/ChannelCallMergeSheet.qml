import QtQuick
import QtQuick.Controls
import CorvelleUI

// Merging one call into another, in a modal sheet of 460 × 460: first the calls it may join,
// those of its day first, each a whole row; then the question with Back and Merge. A refused
// merge stays on the question with its reason in amber. Close, Escape or a click outside leaves
// the merge.
Popup {
    id: sheet
    // The calls model (ChannelCallsViewModel).
    required property QtObject calls
    property hubPalette palette: HubPalettes.day
    property color amber: Qt.rgba(0.85, 0.55, 0.28, 1)
    readonly property QtObject merging: calls ? calls.merge : null
    readonly property var merge: merging ? merging.values : ({})
    readonly property QtObject targetRows: merging ? merging.targetRows : null
    readonly property int targetCount: targetRows ? targetRows.count : 0
    readonly property bool confirming: merge.hasTarget === true

    objectName: "channel-call-merge-popup"
    parent: Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    width: 460
    height: 460
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onClosed: if (merging && merging.open) merging.close()
    Component.onCompleted: if (merging && merging.open) open()
    Connections {
        target: sheet.merging
        function onChanged() {
            if (sheet.merging.open && !sheet.opened)
                sheet.open()
            else if (!sheet.merging.open && sheet.opened)
                sheet.close()
        }
    }

    background: Rectangle {
        color: sheet.palette.isDark ? GhostTheme.ink : "white"
        radius: GhostTheme.radius14
        border.width: 1
        border.color: sheet.palette.cardHairline
    }

    contentItem: Item {
        objectName: "channel-call-merge-sheet"

        Column {
            id: stack
            x: 20
            y: 20
            width: parent.width - 40
            height: parent.height - 40
            spacing: GhostTheme.space14

            Item {
                id: header
                width: stack.width
                height: 24
                KitText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Merge call"
                    textFormat: Text.PlainText
                    color: sheet.palette.textSecondary
                    font.pointSize: GhostTheme.type12
                    font.weight: Font.DemiBold
                    font.letterSpacing: 1.4
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                HubButton {
                    objectName: "channel-call-merge-close"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 24
                    height: 24
                    accessibleName: "Close"
                    contentItem: IconMenuLabel { palette: sheet.palette; symbol: "xmark" }
                    onClicked: sheet.merging.close()
                }
            }

            // The calls this one may join.
            Column {
                id: targets
                visible: !sheet.confirming
                width: stack.width
                spacing: GhostTheme.space10

                KitText {
                    id: heading
                    objectName: "channel-call-merge-heading"
                    width: targets.width
                    text: "Merge '" + (sheet.merge.sourceTitle || "") + "' into\u2026"
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: sheet.palette.textPrimary
                    font.pointSize: GhostTheme.type13
                    font.weight: Font.Medium
                }
                KitText {
                    objectName: "channel-call-merge-none"
                    visible: sheet.targetCount === 0
                    text: "No other calls to merge into."
                    textFormat: Text.PlainText
                    color: sheet.palette.textTertiary
                    font.pointSize: GhostTheme.type12
                }
                ListView {
                    id: targetList
                    objectName: "channel-call-merge-targets"
                    visible: sheet.targetCount > 0
                    width: targets.width
                    height: stack.height - header.height - stack.spacing - heading.height - targets.spacing
                        - (errorLine.visible ? errorLine.height + stack.spacing : 0)
                    clip: true
                    spacing: GhostTheme.space8
                    boundsBehavior: Flickable.StopAtBounds
                    model: sheet.targetRows
                    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOff }
                    delegate: HubButton {
                        id: target
                        required property var model
                        objectName: "channel-call-merge-target-" + model.sessionID
                        width: targetList.width
                        height: targetText.implicitHeight + 20
                        accessibleName: "Merge into " + model.title
                        background: Rectangle {
                            radius: GhostTheme.radius9
                            antialiasing: true
                            color: sheet.palette.isDark ? Qt.rgba(1, 1, 1, 0.05) : "white"
                            border.width: 1
                            border.color: sheet.palette.cardHairline
                        }
                        contentItem: Item {
                            Column {
                                id: targetText
                                x: 10
                                y: 10
                                width: target.width - 20
                                spacing: GhostTheme.space3
                                KitText {
                                    width: parent.width
                                    text: target.model.title
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    color: sheet.palette.textPrimary
                                    font.pointSize: GhostTheme.type12_5
                                    font.weight: Font.DemiBold
                                }
                                KitText {
                                    text: target.model.startLabel
                                    textFormat: Text.PlainText
                                    color: sheet.palette.textTertiary
                                    font.pointSize: GhostTheme.type10_5
                                }
                            }
                        }
                        onClicked: sheet.merging.chooseTarget(model.sessionID)
                    }
                }
            }

            // The question.
            Column {
                visible: sheet.confirming
                width: stack.width
                spacing: GhostTheme.space14

                KitText {
                    objectName: "channel-call-merge-confirm"
                    width: parent.width
                    text: sheet.merge.confirmation || ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: sheet.palette.textPrimary
                    font.pointSize: GhostTheme.type13
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Item {
                    width: parent.width
                    height: 30
                    HubButton {
                        objectName: "channel-call-merge-back"
                        height: 30
                        leftPadding: GhostTheme.space12
                        rightPadding: GhostTheme.space12
                        accessibleName: "Back"
                        background: Rectangle {
                            radius: height / 2
                            antialiasing: true
                            color: GhostTheme.shade(sheet.palette.royal, 0.12)
                            border.width: 1
                            border.color: GhostTheme.shade(sheet.palette.royal, 0.35)
                        }
                        contentItem: KitText {
                            text: "Back"
                            textFormat: Text.PlainText
                            verticalAlignment: Text.AlignVCenter
                            color: sheet.palette.royal
                            font.pointSize: GhostTheme.type11_5
                            font.weight: Font.DemiBold
                        }
                        onClicked: sheet.merging.backToTargets()
                    }
                    HubButton {
                        id: mergeButton
                        readonly property bool busy: sheet.merge.isMerging === true
                        objectName: "channel-call-merge-confirm-button"
                        anchors.right: parent.right
                        enabled: !busy
                        accessibleName: "Merge"
                        contentItem: CapsuleButtonLabel {
                            palette: sheet.palette
                            title: "Merge"
                            busy: mergeButton.busy
                            sidePadding: GhostTheme.space16
                            labelHeight: 30
                        }
                        onClicked: sheet.merging.mergeNow()
                    }
                }
            }

            KitText {
                id: errorLine
                objectName: "channel-call-merge-error"
                visible: (sheet.merge.error || "") !== ""
                width: stack.width
                text: sheet.merge.error || ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: sheet.amber
                font.pointSize: GhostTheme.type11
                Accessible.role: Accessible.StaticText
                Accessible.name: "Merge error: " + text
            }
        }
    }
}
