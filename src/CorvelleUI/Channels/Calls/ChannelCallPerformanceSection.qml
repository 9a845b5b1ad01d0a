import QtQuick
import QtQuick.Controls
import CorvelleUI

// The open call's performance section: the analysis, who may read it (chosen by an admin),
// and Reanalyze.
Column {
    id: performance
    // The call sheet (ChannelCallSessionDetailSheet): its calls model, detail and palette.
    required property QtObject callSheet
    required property Item foot
    objectName: "channel-call-performance-section"
    visible: (callSheet.detail.performance || "") !== ""
    x: 20
    width: foot.width - 40
    spacing: GhostTheme.space10

    Column {
        width: performance.width
        spacing: GhostTheme.space8
        ChannelCallDetailParts.SectionHeading { palette: callSheet.palette; text: "PERFORMANCE" }
        KitText {
            objectName: "channel-call-performance"
            width: parent.width
            text: callSheet.detail.performance || ""
            textFormat: Text.PlainText
            // Named explicitly: the text comes after the item is made, and a reader
            // reads it as it is now.
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            wrapMode: Text.Wrap
            color: callSheet.palette.textPrimary
            font.pointSize: GhostTheme.type12_5
        }
    }
    Column {
        width: performance.width
        topPadding: GhostTheme.space2
        spacing: GhostTheme.space6

        Item {
            width: performance.width
            height: Math.max(24, caption.visible ? caption.implicitHeight : 0)

            // An admin chooses who may read the analysis.
            Row {
                id: visibilityGroup
                visible: callSheet.detail.isAdmin === true
                anchors.verticalCenter: parent.verticalCenter
                spacing: GhostTheme.space6
                SymbolGlyph {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "eye"
                    size: GhostTheme.type10
                    color: callSheet.palette.textTertiary
                }
                KitText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Who can see this analysis"
                    textFormat: Text.PlainText
                    color: callSheet.palette.textSecondary
                    font.pointSize: GhostTheme.type11
                }
                HubButton {
                    id: visibilityMenuButton
                    objectName: "channel-call-visibility-menu"
                    anchors.verticalCenter: parent.verticalCenter
                    height: 22
                    leftPadding: GhostTheme.space8
                    rightPadding: GhostTheme.space8
                    accessibleName: "Who can see this analysis, " + (callSheet.detail.visibilityLabel || "")
                    background: Rectangle {
                        radius: height / 2
                        antialiasing: true
                        color: callSheet.pillFill
                        border.width: 1
                        border.color: callSheet.palette.cardHairline
                    }
                    contentItem: Row {
                        spacing: GhostTheme.space4
                        KitText {
                            objectName: "channel-call-visibility-choice"
                            anchors.verticalCenter: parent.verticalCenter
                            text: callSheet.detail.visibilityLabel || ""
                            textFormat: Text.PlainText
                            maximumLineCount: 1
                            color: callSheet.palette.textPrimary
                            font.pointSize: GhostTheme.type11
                            font.weight: Font.DemiBold
                        }
                        SymbolGlyph {
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: "chevron.up.chevron.down"
                            size: GhostTheme.type8
                            color: callSheet.palette.textTertiary
                        }
                    }
                    onClicked: visibilityMenu.popup(visibilityMenuButton, 0, visibilityMenuButton.height)

                    Menu {
                        id: visibilityMenu
                        objectName: "channel-call-visibility-items"
                        Repeater {
                            model: [
                                { raw: "inherit", label: "Everyone who can see the call" },
                                { raw: "participants", label: "Participants only" },
                                { raw: "owner_admins", label: "Person + admins" },
                                { raw: "custom", label: "Custom people\u2026" }
                            ]
                            MenuItem {
                                required property var modelData
                                objectName: "channel-call-visibility-" + modelData.raw
                                text: modelData.label
                                onTriggered: {
                                    if (!callSheet.callDetail.open)
                                        return
                                    if (modelData.raw === "custom")
                                        callSheet.showCustomPicker = true
                                    else
                                        callSheet.callDetail.chooseVisibility(modelData.raw)
                                }
                            }
                        }
                    }
                }
            }

            // Everyone else reads who may.
            Row {
                id: caption
                objectName: "channel-call-visibility-caption"
                visible: callSheet.detail.isAdmin !== true
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - (reanalyze.visible ? reanalyze.width + 8 : 0)
                spacing: GhostTheme.space6
                Accessible.role: Accessible.StaticText
                Accessible.name: callSheet.detail.visibilityCaption || ""
                SymbolGlyph {
                    id: captionEye
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "eye"
                    size: GhostTheme.type10
                    color: callSheet.palette.textTertiary
                }
                KitText {
                    width: caption.width - captionEye.width - 6
                    anchors.verticalCenter: parent.verticalCenter
                    text: callSheet.detail.visibilityCaption || ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: callSheet.palette.textTertiary
                    font.pointSize: GhostTheme.type11
                    Accessible.ignored: true
                }
            }

            HubButton {
                id: reanalyze
                readonly property bool busy: callSheet.detail.reanalyzing === true
                objectName: "channel-call-reanalyze"
                visible: callSheet.detail.canReanalyze === true
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                height: 24
                leftPadding: GhostTheme.space10
                rightPadding: GhostTheme.space10
                enabled: !busy
                accessibleName: busy ? "Analyzing\u2026" : "Reanalyze"
                background: Rectangle {
                    radius: height / 2
                    antialiasing: true
                    color: GhostTheme.shade(callSheet.palette.royal, reanalyze.busy ? 0 : 0.12)
                    border.width: 1
                    border.color: GhostTheme.shade(callSheet.palette.royal, reanalyze.busy ? 0 : 0.35)
                }
                contentItem: Row {
                    spacing: GhostTheme.space4
                    SymbolGlyph {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "arrow.triangle.2.circlepath"
                        size: GhostTheme.type10
                        weight: Font.DemiBold
                        color: reanalyze.busy ? callSheet.palette.textTertiary : callSheet.palette.royal
                    }
                    KitText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: reanalyze.accessibleName
                        textFormat: Text.PlainText
                        color: reanalyze.busy ? callSheet.palette.textTertiary : callSheet.palette.royal
                        font.pointSize: GhostTheme.type11
                        font.weight: Font.DemiBold
                    }
                }
                onClicked: callSheet.callDetail.reanalyze()
            }
        }
        KitText {
            objectName: "channel-call-visibility-error"
            visible: (callSheet.detail.visibilityError || "") !== ""
            width: performance.width
            text: callSheet.detail.visibilityError || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: callSheet.amber
            font.pointSize: GhostTheme.type10_5
            Accessible.role: Accessible.StaticText
            Accessible.name: "Visibility error: " + text
        }
    }
}
