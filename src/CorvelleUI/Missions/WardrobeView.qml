import QtQuick
import QtQuick.Controls
import CorvelleUI

// The companion's closet: the stage card with the companion in the coat on show (the one tried
// on, else the one worn), and beside it his name (renamed in place), the founding coat on its
// pedestal and every other coat in its section. A click on an owned coat tries it on; Equip
// makes it his. Draws from one WardrobeViewModel; the room reloads it before opening the page.
Item {
    id: page
    property hubPalette palette: HubPalettes.day
    // What the room's drill-in hands over: the model, the companion's name and the room's own
    // reduce-motion flag (used when no override is set here).
    property QtObject model: null
    property string ghostName
    property var reduceMotion: null
    property WardrobeViewModel viewModel: model
    property SkinStyles styles: null
    // null follows `systemReduceMotion`; true or false overrides it.
    property var reduceMotionOverride: null
    property bool systemReduceMotion: false
    readonly property bool motionReduced: reduceMotionOverride !== null && reduceMotionOverride !== undefined
        ? reduceMotionOverride === true
        : reduceMotion !== null && reduceMotion !== undefined ? reduceMotion === true : systemReduceMotion
    property string hoveredID: ""
    property bool editingName: false
    property string nameDraft: ""
    readonly property color foundingGold: Qt.rgba(0.94, 0.76, 0.29, 1)
    readonly property string foundingID: viewModel.foundingCard.id || ""

    function startEditing() {
        if (page.editingName)
            return
        page.nameDraft = page.viewModel.isUnnamed ? "" : page.viewModel.displayName
        page.editingName = true
        nameField.forceActiveFocus()
    }

    Column {
        x: 28
        y: 24
        width: page.width - 56
        height: page.height - 48
        spacing: 0

        HubPageHeader {
            width: parent.width
            palette: page.palette
            title: "His closet."
            subtitle: "Every coat he's earned — try one on, make it his."
        }
        Item {
            width: 1
            height: 18
        }

        Row {
            id: columns
            width: parent.width
            height: parent.height - y
            spacing: GhostTheme.space16

            // The stage card.
            Item {
                id: stage
                objectName: "wardrobe-stage"
                width: 360
                height: columns.height
                Accessible.role: Accessible.Grouping
                Accessible.name: "Stage — " + (page.viewModel.displayedSkinName.length > 0
                    ? page.viewModel.displayedSkinName : "his look")
                HubCardBackground {
                    anchors.fill: parent
                    palette: page.palette
                    radius: GhostTheme.radius20
                }
                KitText {
                    x: 20
                    y: 20
                    text: "ON STAGE"
                    textFormat: Text.PlainText
                    color: page.palette.textSecondary
                    font.pointSize: GhostTheme.type10_5
                    font.weight: Font.DemiBold
                    font.letterSpacing: 1.5
                }
                Column {
                    anchors.centerIn: parent
                    width: parent.width - 40
                    spacing: 0
                    Item {
                        width: parent.width
                        height: 280
                        RadialGlowPainter {
                            anchors.centerIn: parent
                            width: 270
                            height: 270
                            color: GhostTheme.shade(page.palette.zibGlow, page.palette.zibGlowOpacity)
                        }
                        // The coat on show fades in over the one before.
                        Repeater {
                            model: [page.viewModel.displayedSkinID]
                            ZibPortraitView {
                                required property string modelData
                                objectName: "wardrobe-portrait"
                                anchors.centerIn: parent
                                width: 190
                                height: 214
                                skinID: modelData
                                styles: page.styles
                                reduceMotionOverride: page.reduceMotionOverride !== null && page.reduceMotionOverride !== undefined
                                    ? page.reduceMotionOverride : page.reduceMotion
                                systemReduceMotion: page.systemReduceMotion
                                opacity: 0
                                Component.onCompleted: opacity = 1
                                Behavior on opacity {
                                    enabled: !page.motionReduced
                                    NumberAnimation { duration: 800; easing.type: Easing.InOutQuad }
                                }
                            }
                        }
                    }
                    Item { width: 1; height: 12 }
                    KitText {
                        objectName: "wardrobe-stage-name"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        text: page.viewModel.displayedSkinName
                        textFormat: Text.PlainText
                        color: page.palette.textPrimary
                        font.pointSize: GhostTheme.type17
                        font.weight: Font.DemiBold
                        font.letterSpacing: -0.2
                    }
                    Item { width: 1; height: 4 }
                    KitText {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: page.viewModel.displayedSkinStory
                        textFormat: Text.PlainText
                        color: page.palette.textSecondary
                        font.pointSize: GhostTheme.type11_5
                    }
                    Item { width: 1; height: page.viewModel.tryingOnOther ? 8 : 0 }
                    KitText {
                        objectName: "wardrobe-trying-on"
                        visible: page.viewModel.tryingOnOther
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: "trying on — not his yet"
                        textFormat: Text.PlainText
                        color: page.palette.royal
                        font.pointSize: GhostTheme.type11
                        font.weight: Font.Medium
                    }
                }
            }

            Flickable {
                id: scroller
                objectName: "wardrobe-scroller"
                width: columns.width - 16 - stage.width
                height: columns.height
                contentWidth: width
                contentHeight: rightColumn.implicitHeight + 8
                clip: true
                boundsBehavior: Flickable.StopAtBounds

                Column {
                    id: rightColumn
                    width: scroller.width
                    spacing: GhostTheme.space16

                    // His name, renamed in place.
                    Column {
                        width: parent.width
                        spacing: GhostTheme.space6
                        KitText {
                            text: "HIS NAME"
                            textFormat: Text.PlainText
                            color: page.palette.textSecondary
                            font.pointSize: GhostTheme.type10_5
                            font.weight: Font.DemiBold
                            font.letterSpacing: 1.5
                        }
                        Item {
                            id: nameRow
                            objectName: "wardrobe-name-row"
                            width: parent.width
                            height: 44
                            Accessible.role: page.editingName ? Accessible.Grouping : Accessible.Button
                            Accessible.name: "His name — " + page.viewModel.displayName
                                + (page.viewModel.isUnnamed ? ". Click to name him." : ". Click to rename.")
                            HubCardBackground {
                                anchors.fill: parent
                                palette: page.palette
                                radius: GhostTheme.radius16
                            }
                            MouseArea {
                                id: nameHover
                                anchors.fill: parent
                                hoverEnabled: true
                                onClicked: page.startEditing()
                            }
                            KitText {
                                objectName: "wardrobe-name"
                                visible: !page.editingName
                                x: 14
                                width: parent.width - 28 - pencil.width - 8
                                anchors.verticalCenter: parent.verticalCenter
                                elide: Text.ElideRight
                                text: page.viewModel.displayName
                                textFormat: Text.PlainText
                                color: page.viewModel.isUnnamed ? page.palette.textSecondary : page.palette.textPrimary
                                font.pointSize: GhostTheme.type13
                                font.weight: page.viewModel.isUnnamed ? Font.Normal : Font.DemiBold
                                font.italic: page.viewModel.isUnnamed
                                Accessible.ignored: true
                            }
                            KitTextField {
                                id: nameField
                                objectName: "wardrobe-name-field"
                                visible: page.editingName
                                x: 8
                                width: parent.width - 22 - pencil.width - 8
                                anchors.verticalCenter: parent.verticalCenter
                                text: page.nameDraft
                                onTextEdited: page.nameDraft = text
                                placeholderText: "his name"
                                color: page.palette.textPrimary
                                font.pointSize: GhostTheme.type13
                                font.weight: Font.DemiBold
                                background: Item {}
                                Accessible.name: "his name"
                                Keys.onReturnPressed: {
                                    page.viewModel.rename(page.nameDraft)
                                    page.editingName = false
                                }
                                Keys.onEnterPressed: {
                                    page.viewModel.rename(page.nameDraft)
                                    page.editingName = false
                                }
                                Keys.onEscapePressed: page.editingName = false
                            }
                            Text {
                                id: pencil
                                anchors.right: parent.right
                                anchors.rightMargin: GhostTheme.space14
                                anchors.verticalCenter: parent.verticalCenter
                                text: GhostTheme.glyph("pencil")
                                font.family: GhostTheme.symbolFontFamily
                                font.pointSize: GhostTheme.type10
                                color: nameHover.containsMouse ? page.palette.royal : page.palette.textTertiary
                                Accessible.ignored: true
                            }
                            Rectangle {
                                anchors.fill: parent
                                radius: GhostTheme.radius16
                                color: "transparent"
                                border.width: 1
                                border.color: GhostTheme.shade(page.palette.royal, 0.35)
                                opacity: nameHover.containsMouse ? 1 : 0
                            }
                        }
                    }

                    // The founding coat on its pedestal.
                    Item {
                        id: pedestal
                        objectName: "wardrobe-pedestal"
                        visible: page.foundingID.length > 0
                        width: parent.width
                        height: visible ? 66 : 0
                        Accessible.role: Accessible.StaticText
                        Accessible.name: (page.viewModel.foundingCard.name || "") + " — "
                            + (page.viewModel.foundingCard.story || "")
                        Rectangle {
                            anchors.fill: parent
                            anchors.topMargin: GhostTheme.space2
                            anchors.bottomMargin: -2
                            radius: GhostTheme.radius16
                            color: "transparent"
                            border.width: 6
                            border.color: GhostTheme.shade(page.foundingGold, pedestalHover.containsMouse ? 0.3 : 0)
                        }
                        HubCardBackground {
                            anchors.fill: parent
                            palette: page.palette
                            radius: GhostTheme.radius16
                        }
                        MouseArea {
                            id: pedestalHover
                            anchors.fill: parent
                            hoverEnabled: true
                            acceptedButtons: Qt.NoButton
                        }
                        Row {
                            x: 16
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: GhostTheme.space14
                            Item {
                                width: 48
                                height: 48
                                anchors.verticalCenter: parent.verticalCenter
                                RadialGlowPainter {
                                    anchors.fill: parent
                                    color: GhostTheme.shade(page.foundingGold, 0.35)
                                }
                                SkinMiniBody {
                                    anchors.centerIn: parent
                                    width: 34
                                    height: 38
                                    skinID: page.foundingID
                                    styles: page.styles
                                }
                            }
                            Column {
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: GhostTheme.space3
                                Row {
                                    spacing: GhostTheme.space8
                                    KitText {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: page.viewModel.foundingCard.name || ""
                                        textFormat: Text.PlainText
                                        color: page.palette.textPrimary
                                        font.pointSize: GhostTheme.type14
                                        font.bold: true
                                        font.letterSpacing: -0.2
                                    }
                                    WardrobeFamilyBadge {
                                        anchors.verticalCenter: parent.verticalCenter
                                        palette: page.palette
                                        label: "founding"
                                    }
                                }
                                KitText {
                                    width: pedestal.width - 16 - 48 - 14 - 16 - 110
                                    elide: Text.ElideRight
                                    text: (page.viewModel.foundingCard.story || "")
                                        + (page.viewModel.foundingCard.dateLabel ? " · " + page.viewModel.foundingCard.dateLabel : "")
                                    textFormat: Text.PlainText
                                    color: page.palette.textSecondary
                                    font.pointSize: GhostTheme.type11
                                }
                            }
                        }
                        Item {
                            anchors.right: parent.right
                            anchors.rightMargin: GhostTheme.space16
                            anchors.verticalCenter: parent.verticalCenter
                            width: childrenRect.width
                            height: childrenRect.height
                            WardrobeOnHimNow {
                                visible: page.viewModel.foundingCard.state === "equipped"
                                palette: page.palette
                            }
                            WardrobeEquipButton {
                                visible: page.viewModel.foundingCard.state !== "equipped"
                                skinName: page.viewModel.foundingCard.name || ""
                                onClicked: page.viewModel.equip(page.foundingID)
                            }
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: GhostTheme.radius16
                            color: "transparent"
                            border.width: 1
                            border.color: GhostTheme.shade(page.foundingGold, 0.45)
                        }
                    }

                    // The sections, the founding coat left out of them.
                    Repeater {
                        model: page.viewModel.sectionTitles
                        Column {
                            id: block
                            required property string modelData
                            readonly property string sectionTitle: modelData
                            readonly property int shown: page.viewModel.shownCounts[modelData] || 0
                            objectName: "wardrobe-section-" + modelData
                            visible: shown > 0
                            width: rightColumn.width
                            height: visible ? implicitHeight : 0
                            spacing: GhostTheme.space6
                            KitText {
                                text: block.sectionTitle.toUpperCase()
                                textFormat: Text.PlainText
                                color: page.palette.textSecondary
                                font.pointSize: GhostTheme.type10_5
                                font.weight: Font.DemiBold
                                font.letterSpacing: 1.5
                            }
                            Item {
                                width: parent.width
                                height: rows.height + 8
                                HubCardBackground {
                                    anchors.fill: parent
                                    palette: page.palette
                                    radius: GhostTheme.radius16
                                }
                                Column {
                                    id: rows
                                    y: 4
                                    width: parent.width
                                    readonly property string sectionTitle: block.sectionTitle
                                    Repeater {
                                        model: page.viewModel.skins
                                        delegate: skinRow
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Component {
        id: skinRow
        WardrobeSkinRow {
            closet: page
        }
    }
}
