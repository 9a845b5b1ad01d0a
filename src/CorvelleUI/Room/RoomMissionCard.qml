import QtQuick
import CorvelleUI

// The current mission: "ON THE TRAIL", the ring, the title and detail, the coat it earns, and
// "See the trails". One button for assistive technology; a click anywhere runs `open`.
HubButton {
    id: card
    required property hubPalette palette
    property bool present: false
    property roomMissionCard mission
    property QtObject styles: null
    signal open()
    readonly property bool rewarded: present && mission.hasRewardSkinID && mission.hasRewardSkinName

    accessibleName: RoomCards.missionSummary(present, mission)
    implicitHeight: content.implicitHeight + 32
    onClicked: card.open()
    background: HubCardBackground { palette: card.palette; radius: GhostTheme.radius16 }

    contentItem: Item {
        Column {
            id: content
            x: 16
            y: 16
            width: card.width - 32
            spacing: GhostTheme.space12
            RoomCardCaption { palette: card.palette; text: "ON THE TRAIL" }
            Row {
                visible: card.present
                width: parent.width
                spacing: GhostTheme.space12
                RoomProgressRing {
                    objectName: "mission-ring"
                    anchors.verticalCenter: parent.verticalCenter
                    palette: card.palette
                    fraction: RoomCards.ringFraction(card.mission.progress, card.mission.target)
                    text: RoomCards.progressText(card.mission.progress, card.mission.target)
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 42 - 12 - (reward.visible ? reward.width + 20 : 8)
                    spacing: GhostTheme.space3
                    KitText {
                        objectName: "mission-title"
                        width: parent.width
                        text: card.mission.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: card.palette.textPrimary
                        font.pointSize: GhostTheme.type14
                        font.weight: Font.DemiBold
                        font.letterSpacing: -0.2
                    }
                    KitText {
                        objectName: "mission-detail"
                        width: parent.width
                        text: card.mission.detail
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: card.palette.textSecondary
                        font.pointSize: GhostTheme.type11_5
                    }
                }
                Item { width: reward.visible ? 8 : 0; height: 1 }
                Column {
                    id: reward
                    objectName: "mission-reward"
                    visible: card.rewarded
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(78, Math.max(26, rewardName.implicitWidth))
                    spacing: GhostTheme.space4
                    Item {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 26
                        height: 29
                        ZibGlyphBody {
                            objectName: "reward-gradient"
                            anchors.fill: parent
                            fill: "transparent"
                            gradientStops: card.styles && card.rewarded ? card.styles.bodyGradient(card.mission.rewardSkinID) : []
                            diagonal: card.styles && card.rewarded ? card.styles.isDiagonal(card.mission.rewardSkinID) : false
                            gradientOpacity: 0.45
                        }
                        ZibGlyphBody {
                            anchors.fill: parent
                            fill: Qt.rgba(card.palette.textPrimary.r, card.palette.textPrimary.g, card.palette.textPrimary.b, 0.1)
                            stroke: Qt.rgba(card.palette.hairline.r, card.palette.hairline.g, card.palette.hairline.b, 0.18)
                            strokeWidth: 0.7
                        }
                    }
                    KitText {
                        id: rewardName
                        objectName: "reward-name"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: card.mission.rewardSkinName
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: card.palette.textTertiary
                        font.pointSize: GhostTheme.type9
                        font.weight: Font.Medium
                    }
                }
            }
            KitText {
                objectName: "mission-none"
                visible: !card.present
                width: parent.width
                text: "Every trail walked — new adventures will find him."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: card.palette.textSecondary
                font.pointSize: GhostTheme.type12
            }
            RoomCardCTA {
                objectName: "mission-cta"
                palette: card.palette
                label: "See the trails"
                Accessible.ignored: true
                onClicked: card.open()
            }
        }
    }
}
