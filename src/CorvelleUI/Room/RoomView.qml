import QtQuick
import CorvelleUI

// The hub's home: the companion's room. The header, the stage (his glow, his floor shadow and
// the portrait, one button that pokes him) with his name, adoption and mood under it, the card
// column (away lines, mission, closet, guest room) and the week card; the naming card hangs
// under the stage while offered and no ceremony plays. Ceremonies play over the page (a scrim
// that ends them on a click, the content by kind) and end by themselves after their hold time
// (RoomCeremonyScheduler). The cards open their drill-ins full page, with a back capsule.
Item {
    id: page
    required property QtObject model
    required property hubPalette palette
    required property string ghostName
    required property bool reduceMotion
    // Whether the window is drawn in software: the companion then rests on its stage, as the
    // backdrop does, instead of costing a core to draw thirty times a second.
    property bool drawsInSoftware: false
    readonly property QtObject room: model
    // "", "wardrobe", "missions" or "month".
    property string drillIn: ""
    readonly property bool playing: room ? room.ceremonies.hasPlayingCeremony : false
    readonly property string kind: playing ? room.ceremonies.playingCeremony.kind : ""
    readonly property int fadeMilliseconds: reduceMotion ? 200 : 450

    RoomCeremonyScheduler {
        id: scheduler
        model: page.room
        reduceMotion: page.reduceMotion
        active: page.visible && page.drillIn === ""
    }

    function openDrillIn(name, holder) {
        if (holder && holder.reload)
            holder.reload()
        drillIn = name
        var view = room ? room.drillIns.view(name) : ""
        if (view.toString().length > 0 && holder) {
            var properties = { model: holder, palette: page.palette, ghostName: page.ghostName,
                               reduceMotion: page.reduceMotion }
            // The wardrobe draws its coats through the room's cache of skin styles.
            if (name === "wardrobe" && room)
                properties.styles = room.styles
            drillPage.setSource(view, properties)
        } else {
            drillPage.sourceComponent = drillPlaceholder
        }
    }
    function closeDrillIn() {
        drillIn = ""
        drillPage.source = ""
        drillPage.sourceComponent = undefined
        if (room) {
            room.refresh()
            room.hubOpened()
        }
    }

    Item {
        id: roomContent
        objectName: "room-content"
        anchors.fill: parent
        anchors.leftMargin: GhostTheme.space28
        anchors.rightMargin: GhostTheme.space28
        anchors.topMargin: GhostTheme.space24
        anchors.bottomMargin: GhostTheme.space24
        visible: page.drillIn === ""

        HubPageHeader {
            id: header
            width: parent.width
            palette: page.palette
            title: "His room."
            subtitle: "Trails, coats and a week of work — all at his pace."
        }

        Item {
            id: bodyRow
            objectName: "room-body"
            y: header.height + 18
            width: parent.width
            height: parent.height - y - 16 - weekCard.height

            Item {
                id: stageColumn
                objectName: "room-stage-column"
                width: RoomCards.stageColumnWidth(bodyRow.width)
                height: bodyRow.height

                Column {
                    id: stageStack
                    anchors.centerIn: parent
                    width: parent.width
                    spacing: 0

                    Item {
                        id: stage
                        objectName: "room-stage"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 380
                        height: 356
                        Accessible.role: Accessible.Button
                        Accessible.name: RoomCards.stageLabel(page.room ? page.room.name : page.ghostName)
                        Accessible.onPressAction: if (page.room) page.room.poke()

                        RadialGlow {
                            anchors.centerIn: parent
                            width: 380
                            height: 380
                            color: Qt.rgba(page.palette.zibGlow.r, page.palette.zibGlow.g, page.palette.zibGlow.b,
                                           page.palette.zibGlowOpacity)
                            innerRadius: 18
                            outerRadius: 190
                        }
                        RadialGlow {
                            objectName: "room-floor-shadow"
                            anchors.centerIn: parent
                            anchors.verticalCenterOffset: 158
                            width: 300
                            height: 60
                            color: Qt.rgba(page.palette.zibGlow.r, page.palette.zibGlow.g, page.palette.zibGlow.b,
                                           page.palette.zibGlowOpacity * 0.55)
                            innerRadius: 4
                            outerRadius: 150
                        }
                        ZibPortraitView {
                            id: portrait
                            objectName: "room-portrait"
                            anchors.centerIn: parent
                            width: 284
                            height: 320
                            characterState: page.room ? page.room.stageState : undefined
                            reduceMotionOverride: page.reduceMotion || page.drawsInSoftware
                            styles: page.room ? page.room.styles : null
                            skinID: page.room ? page.room.shownSkinID : "skin_common"
                            Accessible.ignored: true
                        }
                        // The whole frame takes the click, its clear corners included.
                        MouseArea {
                            objectName: "room-stage-hit"
                            anchors.fill: parent
                            onClicked: if (page.room) page.room.poke()
                        }
                    }
                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 260
                        height: 1
                        color: Qt.rgba(page.palette.hairline.r, page.palette.hairline.g, page.palette.hairline.b,
                                       page.palette.isDark ? 0.12 : 0.09)
                    }
                    Item { width: 1; height: 18 }
                    Text {
                        objectName: "room-name"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: Math.min(implicitWidth, stageColumn.width)
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        text: page.room ? page.room.name : page.ghostName
                        textFormat: Text.PlainText
                        color: page.palette.textPrimary
                        font.family: "serif"
                        font.pointSize: GhostTheme.points(34)
                        font.weight: Font.DemiBold
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Item { width: 1; height: 4; visible: adopted.visible }
                    KitText {
                        id: adopted
                        objectName: "room-adopted"
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: page.room ? page.room.deck.hasAdoptedLabel : false
                        text: page.room ? page.room.deck.adoptedLabel : ""
                        textFormat: Text.PlainText
                        color: page.palette.textTertiary
                        font.pointSize: GhostTheme.type11_5
                    }
                    Item { width: 1; height: 10 }
                    Rectangle {
                        objectName: "room-mood"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: moodText.implicitWidth + 20
                        height: moodText.implicitHeight + 10
                        radius: height / 2
                        color: Qt.rgba(page.palette.royal.r, page.palette.royal.g, page.palette.royal.b,
                                       page.palette.isDark ? 0.2 : 0.12)
                        KitText {
                            id: moodText
                            anchors.centerIn: parent
                            text: page.room ? page.room.deck.moodLabel : ""
                            textFormat: Text.PlainText
                            color: page.palette.royal
                            font.pointSize: GhostTheme.type11
                            font.weight: Font.Medium
                        }
                    }
                }

                BaptismCard {
                    id: baptism
                    objectName: "room-baptism"
                    readonly property bool offered: page.room !== null && page.room.showsBaptismCard && !page.playing
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: stageStack.y + stage.height - height + 26
                    palette: page.palette
                    opacity: offered ? 1 : 0
                    visible: opacity > 0
                    Behavior on opacity { NumberAnimation { duration: page.fadeMilliseconds } }
                    onConfirm: function(name, viaDice) { page.room.baptize(name, viaDice) }
                    onSkip: page.room.skipBaptism()
                }
            }

            Flickable {
                id: cardColumn
                objectName: "room-cards"
                x: stageColumn.width + 16
                width: bodyRow.width - x
                height: bodyRow.height
                contentHeight: cards.height
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                Column {
                    id: cards
                    width: cardColumn.width
                    spacing: GhostTheme.space14
                    RoomAwayCard {
                        objectName: "room-away"
                        width: parent.width
                        visible: page.room !== null && page.room.ceremonies.awaySummaries.length > 0
                        palette: page.palette
                        lines: page.room ? page.room.ceremonies.awaySummaries : []
                    }
                    RoomMissionCard {
                        objectName: "room-mission"
                        width: parent.width
                        palette: page.palette
                        present: page.room ? page.room.deck.hasMissionCard : false
                        mission: page.room ? page.room.deck.missionCard : undefined
                        styles: page.room ? page.room.styles : null
                        onOpen: page.openDrillIn("missions", page.room ? page.room.drillIns.missions : null)
                    }
                    RoomWardrobeCard {
                        objectName: "room-wardrobe"
                        width: parent.width
                        palette: page.palette
                        present: page.room ? page.room.deck.hasWardrobeCard : false
                        wardrobe: page.room ? page.room.deck.wardrobeCard : undefined
                        styles: page.room ? page.room.styles : null
                        onOpen: page.openDrillIn("wardrobe", page.room ? page.room.drillIns.wardrobe : null)
                    }
                    RoomReferralCard {
                        objectName: "room-referral"
                        width: parent.width
                        palette: page.palette
                    }
                }
            }
        }

        RoomWeekCard {
            id: weekCard
            objectName: "room-week"
            anchors.bottom: parent.bottom
            width: parent.width
            palette: page.palette
            dashboard: page.room ? page.room.deck.weekDashboard : undefined
            onOpen: page.openDrillIn("month", page.room ? page.room.drillIns.month : null)
        }

        // The ceremony: a scrim over the page that ends it on a click, and its content by kind,
        // which lets clicks through.
        Rectangle {
            id: scrim
            objectName: "ceremony-scrim"
            x: -28
            y: -24
            width: page.width
            height: page.height
            color: "black"
            opacity: page.playing ? (page.palette.isDark ? 0.3 : 0.14) : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: page.fadeMilliseconds; easing.type: Easing.InOutQuad } }
            Accessible.role: Accessible.Button
            Accessible.name: "Ceremony playing — tap to continue"
            Accessible.onPressAction: page.room.ceremonies.ceremonyFinished()
            MouseArea {
                anchors.fill: parent
                enabled: page.playing
                onClicked: page.room.ceremonies.ceremonyFinished()
            }
        }
        Item {
            id: ceremony
            objectName: "ceremony-content"
            x: -28
            y: -24
            width: page.width * 0.55
            height: page.height
            enabled: false
            opacity: page.playing ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: page.fadeMilliseconds; easing.type: Easing.InOutQuad } }
            // Where a ceremony writes a name: centred on the stage, in the band at its top above his
            // head, so that nothing is written over the portrait.
            readonly property real nameCentreX: 28 + stageStack.x + stage.x + stage.width / 2
            readonly property real nameTop: 24 + bodyRow.y + stageStack.y + 4

            HubCardBackground {
                objectName: "ceremony-card"
                visible: page.playing && RoomCards.ceremonyCardText(page.kind).length > 0
                anchors.centerIn: parent
                anchors.verticalCenterOffset: -150
                width: cardRow.implicitWidth + 36
                height: cardRow.implicitHeight + 24
                palette: page.palette
                radius: GhostTheme.radius14
                Row {
                    id: cardRow
                    anchors.centerIn: parent
                    spacing: GhostTheme.space8
                    SymbolGlyph {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "party.popper.fill"
                        size: GhostTheme.type13
                        color: page.palette.accentBright
                    }
                    KitText {
                        objectName: "ceremony-card-text"
                        anchors.verticalCenter: parent.verticalCenter
                        text: RoomCards.ceremonyCardText(page.kind)
                        textFormat: Text.PlainText
                        color: page.palette.textPrimary
                        font.pointSize: GhostTheme.type13_5
                        font.weight: Font.DemiBold
                    }
                }
            }
            Loader {
                objectName: "ceremony-naming"
                active: page.playing && page.kind === "cer_baptism"
                anchors.fill: parent
                sourceComponent: Item {
                    CeremonyGlitter {
                        anchors.centerIn: parent
                        anchors.verticalCenterOffset: -20
                        palette: page.palette
                        reduced: page.reduceMotion
                    }
                    CeremonyNameText {
                        x: ceremony.nameCentreX - width / 2
                        y: ceremony.nameTop
                        palette: page.palette
                        reduced: page.reduceMotion
                        name: page.room.ceremonies.playingCeremony.hasPayload ? page.room.ceremonies.playingCeremony.payload : page.room.name
                    }
                }
            }
            Item {
                id: coat
                objectName: "ceremony-coat"
                visible: page.playing && (page.kind === "cer_founding" || page.kind === "cer_skin_unlock")
                anchors.centerIn: parent
                RadialGlow {
                    anchors.centerIn: parent
                    anchors.verticalCenterOffset: -30
                    width: 480
                    height: 480
                    color: page.kind === "cer_founding" ? Qt.rgba(0.878, 0.745, 0.486, 0.34)
                         : Qt.rgba(1, 1, 1, page.palette.isDark ? 0.26 : 0.42)
                    innerRadius: 12
                    outerRadius: 240
                }
            }
            Text {
                objectName: "ceremony-coat-name"
                x: ceremony.nameCentreX - width / 2
                y: ceremony.nameTop
                visible: coat.visible && text.length > 0
                text: page.room ? page.room.ceremonies.ceremonySkinName : ""
                textFormat: Text.PlainText
                color: page.palette.textPrimary
                font.family: "serif"
                font.pointSize: GhostTheme.type21
                font.weight: Font.DemiBold
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    // A drill-in: the back capsule, then the page the card opened.
    Item {
        id: drillContent
        objectName: "room-drill-in"
        anchors.fill: parent
        visible: page.drillIn !== ""

        HubButton {
            id: back
            objectName: "room-back"
            x: 28
            y: 22
            height: 30
            leftPadding: GhostTheme.space12
            rightPadding: GhostTheme.space12
            accessibleName: "Back to the room"
            onClicked: page.closeDrillIn()
            background: Rectangle {
                radius: height / 2
                color: Qt.rgba(page.palette.hairline.r, page.palette.hairline.g, page.palette.hairline.b, 0.06)
                border.width: 1
                border.color: Qt.rgba(page.palette.hairline.r, page.palette.hairline.g, page.palette.hairline.b, 0.12)
                antialiasing: true
            }
            contentItem: Row {
                spacing: GhostTheme.space5
                SymbolGlyph {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "chevron.left"
                    size: GhostTheme.type11
                    weight: Font.Bold
                    color: page.palette.royal
                }
                KitText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Room"
                    textFormat: Text.PlainText
                    color: page.palette.royal
                    font.pointSize: GhostTheme.type12_5
                    font.weight: Font.DemiBold
                }
            }
        }
        // The drill-in's page: the view the application registered for it with its model, or a
        // placeholder while it has none.
        Loader {
            id: drillPage
            objectName: "room-drill-page"
            anchors.top: back.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            onLoaded: {
                item.palette = Qt.binding(function() { return page.palette })
                item.reduceMotion = Qt.binding(function() { return page.reduceMotion })
            }
        }
        Component {
            id: drillPlaceholder
            HubPlaceholderPage {
                model: null
                palette: page.palette
                ghostName: page.ghostName
                reduceMotion: page.reduceMotion
                title: page.drillIn === "month" ? "His month" : page.drillIn === "missions" ? "His trails" : "His closet"
            }
        }
    }
}
