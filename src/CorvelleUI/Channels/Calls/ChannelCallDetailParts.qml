import QtQuick
import CorvelleUI

// The pieces of a call's detail sheet that are about the call and its people: the meta row
// under the title (type chip, start, Private), the banners above the transcript, the section
// headings and one row of SIDES. They draw what the calls model's `detail` and `sides` give.
QtObject {
    // Type chip, start label and Private badge of the open call; `detail` is the model's map.
    component MetaRow: Row {
        id: meta
        property hubPalette palette: HubPalettes.day
        property color amber: Qt.rgba(0.85, 0.55, 0.28, 1)
        property var detail: ({})
        readonly property bool hasSession: detail.sessionID !== undefined

        spacing: GhostTheme.space6
        height: 18

        Rectangle {
            id: chip
            objectName: "channel-call-detail-type"
            readonly property color tint: meta.palette.meetingTypeColor(meta.detail.typeColor || "")
            anchors.verticalCenter: parent.verticalCenter
            visible: meta.hasSession && meta.detail.hasType === true
            width: chipRow.implicitWidth + 14
            height: 18
            radius: GhostTheme.radius9
            antialiasing: true
            color: GhostTheme.shade(tint, 0.14)
            border.width: 1
            border.color: GhostTheme.shade(tint, 0.35)
            Accessible.role: Accessible.StaticText
            Accessible.name: "Type " + (meta.detail.typeName || "")

            Row {
                id: chipRow
                anchors.centerIn: parent
                spacing: GhostTheme.space4
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 8
                    height: 8
                    radius: GhostTheme.radius4
                    color: chip.tint
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: (meta.detail.typeEmoji || "") !== ""
                    text: meta.detail.typeEmoji || ""
                    textFormat: Text.PlainText
                    font.pointSize: GhostTheme.type10
                    Accessible.ignored: true
                }
                KitText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: meta.detail.typeName || ""
                    textFormat: Text.PlainText
                    color: meta.palette.textSecondary
                    font.pointSize: GhostTheme.type10
                    font.weight: Font.DemiBold
                    Accessible.ignored: true
                }
            }
        }
        KitText {
            objectName: "channel-call-detail-start"
            anchors.verticalCenter: parent.verticalCenter
            visible: meta.hasSession
            text: meta.detail.startLabel || ""
            textFormat: Text.PlainText
            color: meta.palette.textTertiary
            font.pointSize: GhostTheme.type11
        }
        RestrictedBadge {
            objectName: "channel-call-detail-private"
            anchors.verticalCenter: parent.verticalCenter
            visible: meta.hasSession && meta.detail.isPrivate === true
            amber: meta.amber
            word: "Private"
        }
    }

    // One note above the transcript: a symbol and a line on a soft full-width plate.
    component Banner: Rectangle {
        id: banner
        property hubPalette palette: HubPalettes.day
        property string text
        property string symbol

        implicitHeight: bannerRow.implicitHeight + 12
        radius: GhostTheme.radius8
        antialiasing: true
        color: palette.isDark ? Qt.rgba(1, 1, 1, 0.05) : GhostTheme.shade(GhostTheme.ink, 0.04)
        Accessible.role: Accessible.StaticText
        Accessible.name: banner.text

        Row {
            id: bannerRow
            x: 10
            y: 6
            width: banner.width - 20
            spacing: GhostTheme.space6
            SymbolGlyph {
                id: bannerGlyph
                anchors.verticalCenter: parent.verticalCenter
                symbol: banner.symbol
                size: GhostTheme.type10
                color: banner.palette.textSecondary
            }
            KitText {
                width: bannerRow.width - bannerGlyph.width - 6
                anchors.verticalCenter: parent.verticalCenter
                text: banner.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: banner.palette.textSecondary
                font.pointSize: GhostTheme.type11
                font.weight: Font.Medium
                Accessible.ignored: true
            }
        }
    }

    // The three banners in their order, each on its own condition.
    component Banners: Column {
        id: banners
        property hubPalette palette: HubPalettes.day
        property var detail: ({})

        spacing: GhostTheme.space8

        Banner {
            objectName: "channel-call-inperson-banner"
            width: banners.width
            visible: banners.detail.hasInPersonBanner === true
            palette: banners.palette
            text: banners.detail.inPersonBanner || ""
            symbol: "person.wave.2"
        }
        Banner {
            objectName: "channel-call-newside-banner"
            width: banners.width
            visible: banners.detail.hasNewSideBanner === true
            palette: banners.palette
            text: banners.detail.newSideBanner || ""
            symbol: "sparkles"
        }
        Banner {
            objectName: "channel-call-approx-banner"
            width: banners.width
            visible: banners.detail.approximate === true
            palette: banners.palette
            text: "Timing approximate for some parts."
            symbol: "clock.badge.questionmark"
        }
    }

    // "TRANSCRIPT", "SUMMARY", "NOTE", "PERFORMANCE", "SIDES".
    component SectionHeading: KitText {
        property hubPalette palette: HubPalettes.day
        textFormat: Text.PlainText
        color: palette.textSecondary
        font.pointSize: GhostTheme.type10
        font.weight: Font.DemiBold
        font.letterSpacing: 1.4
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    // One member under SIDES: avatar and name, dimmed with "hasn't shared a side yet" while
    // the member has not shared one; read by its name alone.
    component SideRow: Item {
        id: side
        property hubPalette palette: HubPalettes.day
        // A row of the calls model's `sides`: userID, name, initials, isMe, pending.
        property var member: ({})

        objectName: "channel-call-side-" + (member.userID || "")
        implicitHeight: 22
        Accessible.role: Accessible.StaticText
        Accessible.name: (member.name || "") + (member.pending ? ", hasn't shared a side yet" : "")

        Row {
            anchors.verticalCenter: parent.verticalCenter
            width: side.width
            spacing: GhostTheme.space8
            ChannelAvatarBadge {
                anchors.verticalCenter: parent.verticalCenter
                palette: side.palette
                diameter: 22
                initials: side.member.initials || ""
                emphasised: side.member.isMe === true
            }
            KitText {
                id: sideName
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, side.width - 30 - (pendingText.visible ? pendingText.implicitWidth + 8 : 0))
                text: side.member.name || ""
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                maximumLineCount: 1
                color: side.member.pending ? side.palette.textTertiary : side.palette.textPrimary
                font.pointSize: GhostTheme.type12
                font.weight: Font.Medium
                Accessible.ignored: true
            }
            KitText {
                id: pendingText
                anchors.verticalCenter: parent.verticalCenter
                visible: side.member.pending === true
                text: "hasn't shared a side yet"
                textFormat: Text.PlainText
                color: side.palette.textTertiary
                font.pointSize: GhostTheme.type10_5
                Accessible.ignored: true
            }
        }
    }
}
