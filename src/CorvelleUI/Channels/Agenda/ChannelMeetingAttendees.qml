import QtQuick
import QtQuick.Controls
import CorvelleUI

// The meeting editor's attendees: the teammate caption with "Invite", the member chips and the
// outside invitees' chips.
Column {
    id: attendees
    // The meeting sheet (ChannelMeetingSheet): its agenda model, palette and colours.
    required property QtObject sheet
    width: parent.width
    spacing: GhostTheme.space6
    AgendaSectionLabel { palette: sheet.palette; text: "ATTENDEES" }
    Item {
        width: parent.width
        height: teammateText.implicitHeight
        visible: sheet.agenda !== null && sheet.agenda.attendees.needsTeammate
        KitText {
            id: teammateText
            objectName: "agenda-need-teammate-caption"
            width: parent.width - (invite.visible ? invite.width + 16 : 0)
            wrapMode: Text.WordWrap
            text: "You need a teammate for this type \u2014 invite someone first."
            textFormat: Text.PlainText
            color: sheet.amber
            font.pointSize: GhostTheme.type11
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        HubButton {
            id: invite
            objectName: "agenda-invite"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: sheet.agenda !== null && sheet.agenda.attendees.showInvite
            accessibleName: "Invite"
            contentItem: ChannelMeetingCapsule {
                title: "Invite"
                points: 11
                sideMargin: GhostTheme.space10
                capsuleHeight: 24
                textColor: sheet.palette.royal
                fill: Qt.rgba(sheet.palette.royal.r, sheet.palette.royal.g, sheet.palette.royal.b, 0.12)
                edge: Qt.rgba(sheet.palette.royal.r, sheet.palette.royal.g, sheet.palette.royal.b, 0.35)
            }
            onClicked: sheet.agenda.attendees.inviteTeammate()
        }
    }
    KitText {
        objectName: "agenda-pick-attendees-caption"
        visible: sheet.agenda !== null && !sheet.agenda.attendees.needsTeammate && sheet.agenda.attendees.showPickCaption
        text: "Pick who's in this meeting."
        textFormat: Text.PlainText
        color: sheet.palette.textTertiary
        font.pointSize: GhostTheme.type11
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    FlowChips {
        id: memberChips
        objectName: "agenda-member-chips"
        width: parent.width
        rows: sheet.agenda ? sheet.agenda.attendees.memberChipRows : []
        chip: Component {
            HubButton {
                id: memberChip
                readonly property var member: parent ? parent.modelData : ({})
                readonly property bool chosen: member.selected === true
                objectName: "agenda-attendee-" + member.userID
                width: Math.min(implicitWidth, parent ? parent.maximumWidth : implicitWidth)
                enabled: sheet.editable
                selected: chosen
                accessibleName: member.name
                onClicked: sheet.agenda.attendees.toggleEntry(member.userID)
                contentItem: Item {
                    implicitWidth: 8 + 16 + 5 + chipName.implicitWidth + 8
                    implicitHeight: 26
                    Accessible.ignored: true
                    Rectangle {
                        anchors.fill: parent
                        radius: height / 2
                        antialiasing: true
                        color: memberChip.chosen ? sheet.palette.royal
                            : sheet.palette.isDark ? Qt.rgba(1, 1, 1, 0.06)
                            : Qt.rgba(sheet.ink.r, sheet.ink.g, sheet.ink.b, 0.05)
                        border.width: memberChip.chosen ? 0 : 1
                        border.color: sheet.palette.cardHairline
                        opacity: memberChip.enabled ? 1 : 0.6
                    }
                    Row {
                        id: chipRow
                        x: 8
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: GhostTheme.space5
                        Rectangle {
                            width: 16
                            height: 16
                            radius: GhostTheme.radius8
                            antialiasing: true
                            color: memberChip.chosen ? Qt.rgba(1, 1, 1, 0.25)
                                : Qt.rgba(sheet.palette.accent.r, sheet.palette.accent.g,
                                          sheet.palette.accent.b, 0.18)
                            KitText {
                                anchors.centerIn: parent
                                text: memberChip.member.initials
                                textFormat: Text.PlainText
                                color: memberChip.chosen ? "white" : sheet.palette.accentBright
                                font.pointSize: GhostTheme.type9
                                font.weight: Font.DemiBold
                            }
                        }
                        KitText {
                            id: chipName
                            objectName: "agenda-attendee-name"
                            width: Math.max(0, Math.min(implicitWidth, memberChip.width - 37))
                            anchors.verticalCenter: parent.verticalCenter
                            text: memberChip.member.name
                            textFormat: Text.PlainText
                            elide: Text.ElideMiddle
                            color: memberChip.chosen ? "white" : sheet.palette.textSecondary
                            font.pointSize: GhostTheme.type11_5
                            font.weight: memberChip.chosen ? Font.DemiBold : Font.Medium
                        }
                    }
                }
            }
        }
    }
    Column {
        objectName: "agenda-external-invitees"
        width: parent.width
        spacing: GhostTheme.space6
        visible: sheet.agenda !== null && sheet.agenda.attendees.externalRows.length > 0
        Repeater {
            model: sheet.agenda ? sheet.agenda.attendees.externalRows : []
            delegate: Row {
                id: externalRow
                required property var modelData
                spacing: GhostTheme.space6
                Repeater {
                    model: externalRow.modelData
                    delegate: HubButton {
                        id: externalChip
                        required property string modelData
                        objectName: "agenda-external-chip-" + modelData
                        width: Math.min(implicitWidth, (attendees.width - 6) / 2)
                        enabled: sheet.editable
                        accessibleName: "Remove " + modelData
                        onClicked: sheet.agenda.attendees.toggleEntry(modelData)
                        contentItem: Item {
                            implicitWidth: 9 + envelope.implicitWidth + 5 + address.implicitWidth + 5
                                           + cross.implicitWidth + 9
                            implicitHeight: 26
                            Accessible.ignored: true
                            Rectangle {
                                anchors.fill: parent
                                radius: height / 2
                                antialiasing: true
                                color: sheet.palette.royal
                                opacity: externalChip.enabled ? 1 : 0.6
                            }
                            Row {
                                id: externalContent
                                x: 9
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: GhostTheme.space5
                                SymbolGlyph {
                                    id: envelope
                                    anchors.verticalCenter: parent.verticalCenter
                                    symbol: "envelope"
                                    size: GhostTheme.type9
                                    weight: Font.DemiBold
                                    color: "white"
                                }
                                KitText {
                                    id: address
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: Math.max(0, Math.min(implicitWidth, externalChip.width - 28
                                                    - envelope.implicitWidth - cross.implicitWidth))
                                    text: externalChip.modelData
                                    textFormat: Text.PlainText
                                    elide: Text.ElideMiddle
                                    color: "white"
                                    font.pointSize: GhostTheme.type11_5
                                    font.weight: Font.DemiBold
                                }
                                SymbolGlyph {
                                    id: cross
                                    anchors.verticalCenter: parent.verticalCenter
                                    symbol: "xmark"
                                    size: GhostTheme.type8
                                    weight: Font.Bold
                                    color: Qt.rgba(1, 1, 1, 0.75)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
