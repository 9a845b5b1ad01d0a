import QtQuick
import CorvelleUI

// The recordings a reply cites: the header "FROM YOUR RECORDINGS" over one capsule chip per
// recording (its kind's symbol, its title cut at 180, "·" and its date), flowing onto new rows 6
// apart by ChipFlowLayout. A chip under the pointer brightens, casts its shadow and lifts by one
// (no lift and no animation under reduced motion); a click anywhere on it opens its recording
// through `opened(index)`.
Column {
    id: chips
    required property hubPalette palette
    // { id, kind, title, dateLabel } each.
    required property var sources
    property bool reduceMotion: false
    // The id of the source whose chip is under the pointer; empty for none.
    property string hoveredID: ""

    signal opened(int index)

    // A chip's symbol by its source's kind, compared exactly.
    function kindSymbol(kind) {
        if (kind === "note")
            return "note.text"
        if (kind === "call")
            return "phone"
        return "mic"
    }

    spacing: GhostTheme.space5
    leftPadding: GhostTheme.space2

    KitText {
        objectName: "source-chips-header"
        text: qsTr("FROM YOUR RECORDINGS")
        textFormat: Text.PlainText
        color: chips.palette.textSecondary
        font.pointSize: GhostTheme.type10_5
        font.weight: Font.DemiBold
        font.letterSpacing: 1.5
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    ChipFlowLayout {
        objectName: "source-chips-flow"
        width: chips.width - chips.leftPadding
        spacing: GhostTheme.space6

        Repeater {
            model: chips.sources
            Item {
                id: chip
                required property var modelData
                required property int index
                readonly property bool hovered: chips.hoveredID !== "" && chips.hoveredID === modelData.id
                readonly property real ease: chips.reduceMotion ? 0 : 150
                objectName: "source-chip-" + index
                width: content.width + 20
                height: content.height + 10
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("Open %1 in your recordings").arg(modelData.title)
                Accessible.onPressAction: chips.opened(index)

                // Everything the chip draws, lifted as one while hovered.
                Item {
                    id: face
                    objectName: "source-chip-face"
                    width: chip.width
                    height: chip.height
                    y: chip.hovered && !chips.reduceMotion ? -1 : 0
                    Behavior on y { NumberAnimation { duration: chip.ease; easing.type: Easing.OutQuad } }

                    // The shadow: stacked rings, 2 down, 5 out, shown while hovered.
                    Item {
                        objectName: "source-chip-shadow"
                        anchors.fill: parent
                        opacity: chip.hovered ? 0.7 : 0
                        Behavior on opacity { NumberAnimation { duration: chip.ease; easing.type: Easing.OutQuad } }
                        Repeater {
                            model: 5
                            Rectangle {
                                required property int index
                                readonly property real spread: index + 1
                                x: -spread
                                y: 2 - spread
                                width: face.width + 2 * spread
                                height: face.height + 2 * spread
                                radius: height / 2
                                color: Qt.rgba(chips.palette.cardShadow.r, chips.palette.cardShadow.g,
                                               chips.palette.cardShadow.b, 1)
                                opacity: chips.palette.cardShadow.a / 5
                            }
                        }
                    }
                    Rectangle {
                        objectName: "source-chip-fill"
                        anchors.fill: parent
                        radius: height / 2
                        antialiasing: true
                        color: chips.palette.glassPlate
                        opacity: chips.palette.glassPlateOpacity * (chip.hovered ? 1.6 : 1)
                        Behavior on opacity { NumberAnimation { duration: chip.ease; easing.type: Easing.OutQuad } }
                    }
                    Rectangle {
                        objectName: "source-chip-border"
                        anchors.fill: parent
                        radius: height / 2
                        antialiasing: true
                        color: "transparent"
                        border.width: 1
                        border.color: Qt.rgba(chips.palette.hairline.r, chips.palette.hairline.g,
                                              chips.palette.hairline.b, chip.hovered ? 0.28 : 0.16)
                    }
                    Row {
                        id: content
                        x: 10
                        y: 5
                        spacing: GhostTheme.space5
                        SymbolGlyph {
                            objectName: "source-chip-symbol"
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: chips.kindSymbol(chip.modelData.kind)
                            size: GhostTheme.type9
                            weight: Font.Medium
                            color: chips.palette.accentBright
                        }
                        KitText {
                            objectName: "source-chip-title"
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth, 180)
                            text: chip.modelData.title
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: chips.palette.textSecondary
                            font.pointSize: GhostTheme.type11
                            font.weight: Font.Medium
                        }
                        KitText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTr("\u00B7")
                            textFormat: Text.PlainText
                            color: chips.palette.textTertiary
                            font.pointSize: GhostTheme.type10
                        }
                        KitText {
                            objectName: "source-chip-date"
                            anchors.verticalCenter: parent.verticalCenter
                            text: chip.modelData.dateLabel
                            textFormat: Text.PlainText
                            color: chips.palette.textTertiary
                            font.pointSize: GhostTheme.type10
                        }
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onEntered: chips.hoveredID = chip.modelData.id
                    onExited: {
                        if (chips.hoveredID === chip.modelData.id)
                            chips.hoveredID = ""
                    }
                    onClicked: chips.opened(chip.index)
                }
            }
        }
    }
}
