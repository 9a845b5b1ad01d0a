import QtQuick
import CorvelleUI

// The calls section: the call radar card (detection, and the applications muted for its offer,
// each with its Unmute) over the call privacy card (live transcription, and the screen-share
// choice with what it can do on this desktop).
Column {
    id: section
    required property QtObject pageModel
    required property hubPalette palette
    required property string ghostName
    readonly property QtObject radar: pageModel.radar
    readonly property QtObject liveCall: pageModel.liveCall
    readonly property QtObject share: pageModel.shareVisibility

    spacing: GhostTheme.space14

    SettingsCard {
        id: radarCard
        objectName: "settings-card-call-radar"
        palette: section.palette
        title: "CALL RADAR"
        minimumHeight: 0
        failureLine: section.radar && section.radar.saveFailed ? section.radar.saveFailedLine : ""
        Column {
            width: parent.width
            spacing: 0
            SettingsSwitch {
                objectName: "call-detection"
                palette: section.palette
                label: "Call detection"
                labelSize: 15
                labelBold: true
                checked: section.radar ? section.radar.isEnabled : true
                onToggledTo: function(value) { section.radar.setEnabled(value) }
            }
            Item { width: 1; height: 10 }
            KitText {
                width: parent.width
                text: section.ghostName + " offers to record when he spots you on a call."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: section.palette.textTertiary
                font.pointSize: GhostTheme.type11
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            // Made only while something is muted.
            Loader {
                width: parent.width
                active: section.radar !== null && section.radar.mutedApps.length > 0
                sourceComponent: Column {
                    objectName: "muted-apps"
                    width: parent ? parent.width : 0
                    spacing: 0
                    Item { width: 1; height: 14 }
                    Rectangle { width: parent.width; height: 1; color: section.palette.cardHairline }
                    Item { width: 1; height: 12 }
                    KitText {
                        text: "MUTED APPS"
                        textFormat: Text.PlainText
                        color: section.palette.textSecondary
                        font.pointSize: GhostTheme.type10_5
                        font.weight: Font.DemiBold
                        font.letterSpacing: 1.4
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Item { width: 1; height: 8 }
                    Column {
                        width: parent.width
                        spacing: GhostTheme.space8
                        Repeater {
                            model: section.radar.mutedApps
                            Item {
                                id: mutedRow
                                required property var modelData
                                width: parent.width
                                height: 20
                                KitText {
                                    anchors.left: parent.left
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: mutedRow.modelData.displayName
                                    textFormat: Text.PlainText
                                    color: section.palette.textPrimary
                                    font.pointSize: GhostTheme.type13
                                    Accessible.role: Accessible.StaticText
                                    Accessible.name: text
                                }
                                HubButton {
                                    id: unmute
                                    objectName: "unmute-" + mutedRow.modelData.displayName
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    height: 18
                                    leftPadding: GhostTheme.space8
                                    rightPadding: GhostTheme.space8
                                    text: "Unmute"
                                    accessibleName: "Unmute " + mutedRow.modelData.displayName
                                    onClicked: section.radar.unmuteBundleIDs(mutedRow.modelData.bundleIDs)
                                    background: Rectangle {
                                        radius: height / 2
                                        antialiasing: true
                                        color: GhostTheme.shade(section.palette.accent, 0.16)
                                        border.width: 1
                                        border.color: GhostTheme.shade(section.palette.accent, 0.5)
                                    }
                                    contentItem: KitText {
                                        text: unmute.text
                                        textFormat: Text.PlainText
                                        verticalAlignment: Text.AlignVCenter
                                        color: section.palette.accentBright
                                        font.pointSize: GhostTheme.type10_5
                                        font.weight: Font.DemiBold
                                        font.letterSpacing: 0.3
                                        Accessible.ignored: true
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    SettingsCard {
        objectName: "settings-card-call-privacy"
        palette: section.palette
        title: "CALL PRIVACY"
        failureLine: section.liveCall && section.liveCall.saveFailed ? section.liveCall.saveFailedLine : ""
        Column {
            width: parent.width
            spacing: GhostTheme.space12
            // One container for assistive technology: the row, its switch and its help.
            Column {
                objectName: "live-transcription-block"
                width: parent.width
                spacing: GhostTheme.space6
                Accessible.role: Accessible.Grouping
                SettingsSwitch {
                    objectName: "live-transcription"
                    palette: section.palette
                    label: "Live call transcription"
                    checked: section.liveCall ? section.liveCall.isLiveEnabled : true
                    onToggledTo: function(value) { section.liveCall.isLiveEnabled = value }
                }
                KitText {
                    width: parent.width
                    text: "Transcript streams during calls — turn off to transcribe only after the call."
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: section.palette.textTertiary
                    font.pointSize: GhostTheme.type11
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            SettingsSwitch {
                objectName: "hide-in-shares"
                palette: section.palette
                label: "Hide Zib in screen shares"
                checked: section.share ? section.share.hidden : false
                onToggledTo: function(value) { section.share.hidden = value }
            }
            KitText {
                width: parent.width
                topPadding: -8
                text: "Off by default — Zib is in your share like any window. This desktop can't leave windows out of screen shares, so he stays in them either way."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: section.palette.textTertiary
                font.pointSize: GhostTheme.type11
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
