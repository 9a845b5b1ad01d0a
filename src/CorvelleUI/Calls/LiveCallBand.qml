import QtQuick
import CorvelleUI

// The band under the recording bar: with a channel meeting, its ribbon (headline, type chip, who
// else records it, "Not this meeting?") and the live agenda pad when there is an agenda or an
// outcome; else, with channels to share into, the "Share to #channel" row; else nothing at all.
Column {
    id: band
    required property LiveCallPanelInputs inputs
    readonly property LiveCallPanelSelection selection: inputs.selection
    readonly property bool hasRibbon: selection.hasRibbon
    readonly property bool hasShareRow: !hasRibbon && selection.adHocShareTargets.length > 0
    readonly property callRibbonState ribbon: selection.ribbon
    readonly property LiveNoteModel note: inputs.insights
    // The note's revision and the transcript's are handed in so that the bindings follow them.
    readonly property int nextSteps: countOf("nextSteps", note ? note.revision : 0)
    readonly property int decisions: countOf("decisions", note ? note.revision : 0)
    function countOf(section, revision) { return note ? note.bulletCount(section) : 0 }
    function coverage(items, revision) { return inputs.state.agendaCoverage(inputs.transcript, items) }
    readonly property bool showsPad: hasRibbon && (ribbon.agendaItems.length > 0 || nextSteps > 0 || decisions > 0)

    visible: hasRibbon || hasShareRow
    spacing: GhostTheme.space6
    topPadding: visible ? 10 : 0

    // The ribbon.
    Item {
        objectName: "meeting-ribbon"
        visible: band.hasRibbon
        width: band.width
        height: visible ? ribbonRow.height + 10 : 0
        Accessible.role: Accessible.StaticText
        Accessible.name: band.ribbon.accessibilityLabel
        Rectangle {
            anchors.fill: parent
            radius: GhostTheme.radius8
            color: GhostTheme.shade(GhostTheme.ink, 0.05)
        }
        Item {
            id: ribbonRow
            x: 9
            y: 5
            width: parent.width - 18
            height: Math.max(headline.implicitHeight, menuLabel.implicitHeight, typeChip.height)
            Row {
                id: leading
                spacing: GhostTheme.space6
                anchors.verticalCenter: parent.verticalCenter
                KitText {
                    id: headline
                    objectName: "ribbon-headline"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, ribbonRow.width - trailing.width - 10
                                    - (typeChip.visible ? typeChip.width + 6 : 0))
                    text: band.ribbon.headline
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: GhostTheme.shade(GhostTheme.ink, 0.7)
                    font.pointSize: GhostTheme.type11
                    font.weight: Font.DemiBold
                }
                Item {
                    id: typeChip
                    objectName: "ribbon-type"
                    visible: band.ribbon.hasType
                    anchors.verticalCenter: parent.verticalCenter
                    width: (typeEmoji.visible ? typeEmoji.implicitWidth + 3 : 0) + typeName.implicitWidth + 10
                    height: Math.max(typeEmoji.implicitHeight, typeName.implicitHeight) + 4
                    Rectangle {
                        anchors.fill: parent
                        radius: height / 2
                        color: GhostTheme.shade(band.ribbon.typeColor, 0.16)
                        border.width: 1
                        border.color: GhostTheme.shade(band.ribbon.typeColor, 0.4)
                    }
                    Text {
                        id: typeEmoji
                        x: 5
                        anchors.verticalCenter: parent.verticalCenter
                        visible: band.ribbon.typeEmoji !== ""
                        text: band.ribbon.typeEmoji
                        textFormat: Text.PlainText
                        font.pointSize: GhostTheme.type9
                    }
                    KitText {
                        id: typeName
                        x: typeEmoji.visible ? typeEmoji.x + typeEmoji.implicitWidth + 3 : 5
                        anchors.verticalCenter: parent.verticalCenter
                        text: band.ribbon.typeName
                        textFormat: Text.PlainText
                        color: GhostTheme.shade(GhostTheme.ink, 0.8)
                        font.pointSize: GhostTheme.type9_5
                        font.weight: Font.DemiBold
                    }
                }
            }
            Row {
                id: trailing
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: GhostTheme.space6
                Repeater {
                    model: band.ribbon.presence
                    delegate: Row {
                        required property var modelData
                        objectName: "ribbon-presence"
                        spacing: GhostTheme.space3
                        Accessible.role: Accessible.StaticText
                        Accessible.name: modelData.recordingLabel
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 5
                            height: 5
                            radius: GhostTheme.radius2_5
                            color: Qt.rgba(0.93, 0.19, 0.2, 0.75)
                        }
                        KitText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.name
                            textFormat: Text.PlainText
                            color: GhostTheme.shade(GhostTheme.ink, 0.55)
                            font.pointSize: GhostTheme.type9_5
                            font.weight: Font.Medium
                        }
                    }
                }
                LivePanelButton {
                    id: meetingMenuButton
                    objectName: "ribbon-menu"
                    width: menuRow.implicitWidth
                    height: menuRow.implicitHeight
                    label: band.ribbon.notThisMeeting
                    onActivated: meetingMenu.open()
                    Row {
                        id: menuRow
                        spacing: GhostTheme.space2
                        KitText {
                            id: menuLabel
                            anchors.verticalCenter: parent.verticalCenter
                            text: band.ribbon.notThisMeeting
                            textFormat: Text.PlainText
                            color: GhostTheme.shade(GhostTheme.ink, 0.45)
                            font.pointSize: GhostTheme.type9_5
                            font.weight: Font.Medium
                        }
                        SymbolGlyph {
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: "chevron.down"
                            size: GhostTheme.type6
                            weight: Font.Bold
                            color: menuLabel.color
                        }
                    }
                    LivePanelMenu {
                        id: meetingMenu
                        objectName: "ribbon-menu-popup"
                        y: parent.height + 4
                        entries: {
                            var list = [{ title: "None" }]
                            var alternatives = band.ribbon.alternatives
                            if (alternatives.length > 0)
                                list.push({ divider: true })
                            for (var i = 0; i < alternatives.length; ++i)
                                list.push({ title: alternatives[i].title, meetingID: alternatives[i].meetingID })
                            return list
                        }
                        onChosen: function(index) {
                            var entry = entries[index]
                            band.inputs.ribbonPick(entry.meetingID === undefined ? "" : entry.meetingID)
                        }
                    }
                }
            }
        }
    }

    // Made while it shows, so that the user's own ticks go with the pad when it leaves.
    Loader {
        objectName: "channel-live-pad-slot"
        active: band.showsPad
        visible: active
        width: band.width
        height: active && item ? item.implicitHeight : 0
        sourceComponent: ChannelLivePadView {
            objectName: "channel-live-pad"
            width: band.width
            agendaItems: band.ribbon.agendaItems
            // Read again on each final change of the transcript; the state's cache answers the rest.
            coveredFlags: band.coverage(band.ribbon.agendaItems,
                                        band.inputs.transcript ? band.inputs.transcript.finalRevision : 0)
            nextSteps: band.nextSteps
            decisions: band.decisions
            degraded: band.selection.audioWatchdogFired || band.selection.liveCoverageBelowFloor
        }
    }

    // The share row.
    Item {
        objectName: "share-row"
        visible: band.hasShareRow
        width: band.width
        height: visible ? shareButton.height + 10 : 0
        Rectangle {
            anchors.fill: parent
            radius: GhostTheme.radius8
            color: GhostTheme.shade(GhostTheme.ink, 0.04)
        }
        LivePanelButton {
            id: shareButton
            objectName: "share-menu"
            x: 9
            y: 5
            width: shareRow.implicitWidth
            height: shareRow.implicitHeight
            label: "Share to #channel"
            onActivated: shareMenu.open()
            Row {
                id: shareRow
                spacing: GhostTheme.space3
                SymbolGlyph {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "number"
                    size: GhostTheme.type9
                    weight: Font.DemiBold
                    color: shareText.color
                }
                KitText {
                    id: shareText
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Share to #channel"
                    textFormat: Text.PlainText
                    color: GhostTheme.shade(GhostTheme.ink, 0.5)
                    font.pointSize: GhostTheme.type10
                    font.weight: Font.DemiBold
                }
                SymbolGlyph {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "chevron.down"
                    size: GhostTheme.type7
                    weight: Font.Bold
                    color: shareText.color
                }
            }
            LivePanelMenu {
                id: shareMenu
                objectName: "share-menu-popup"
                y: parent.height + 4
                // Each channel is a group titled "#name", holding its types or "Share".
                entries: {
                    var list = []
                    var targets = band.selection.adHocShareTargets
                    for (var i = 0; i < targets.length; ++i) {
                        if (i > 0)
                            list.push({ divider: true })
                        list.push({ title: targets[i].title, heading: true })
                        var types = targets[i].types
                        if (types.length === 0)
                            list.push({ title: "Share", indented: true, channelID: targets[i].channelID, typeID: "" })
                        for (var j = 0; j < types.length; ++j)
                            list.push({ title: types[j].title, indented: true, channelID: targets[i].channelID,
                                        typeID: types[j].hasTypeID ? types[j].typeID : "" })
                    }
                    return list
                }
                onChosen: function(index) {
                    var entry = entries[index]
                    band.inputs.adHocShare(entry.channelID, entry.typeID)
                }
            }
        }
    }
}
