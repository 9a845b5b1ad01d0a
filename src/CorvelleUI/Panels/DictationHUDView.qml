import QtQuick
import CorvelleUI

// The dictation HUD: two tail dots towards the ghost, then the card with its mark, the words
// heard so far (or "Listening…") and, by phase, the level meter, the thinking dots or the
// destination. Everything that moves is the model's: this view only draws its values. The stack
// springs in from its top corner on the ghost's side.
Item {
    id: root
    required property QtObject actions
    required property DictationHUDModel model
    property bool ghostOnRight: false
    property bool shadowed: false
    readonly property real plateRadius: 14
    readonly property bool delivered: model.delivered
    readonly property bool thinking: model.thinking

    implicitWidth: card.width
    implicitHeight: stack.implicitHeight

    component TailDot: Rectangle {
        property real inset
        width: height
        radius: height / 2
        antialiasing: true
        color: "white"
        border.width: 0.8
        border.color: Qt.rgba(0.55, 0.55, 0.55, 0.14)
        x: root.ghostOnRight ? stack.width - inset - width : inset
    }

    Column {
        id: stack
        width: root.width
        spacing: 2.5
        transformOrigin: root.ghostOnRight ? Item.TopRight : Item.TopLeft
        scale: root.model.stackScale
        opacity: root.model.stackOpacity

        TailDot { height: 3.5; inset: 4 }
        TailDot { height: 5; inset: 8 }

        Item {
            id: card
            objectName: "hud-card"
            width: Math.min(260, row.implicitWidth + 24)
            height: 18 + 18
            x: root.ghostOnRight ? stack.width - width : 0

            BalloonSurface {
                anchors.fill: parent
                radius: root.plateRadius
                shadowed: root.shadowed
            }
            Row {
                id: row
                x: 12
                y: 9
                height: 18
                spacing: GhostTheme.space8
                readonly property real textRoom: 260 - 24 - mark.width - accessory.width - 2 * spacing

                Item {
                    id: mark
                    width: root.delivered ? check.implicitWidth : 6
                    height: 18
                    SymbolGlyph {
                        id: check
                        objectName: "hud-check"
                        visible: root.delivered
                        anchors.centerIn: parent
                        symbol: "checkmark.circle.fill"
                        size: GhostTheme.type11
                        weight: Font.DemiBold
                        scale: root.model.glyphs.markScale
                        opacity: root.model.glyphs.markOpacity
                    }
                    Rectangle {
                        objectName: "hud-dot"
                        visible: !root.delivered
                        anchors.centerIn: parent
                        width: 6
                        height: 6
                        radius: GhostTheme.radius3
                        color: root.model.heavyMark ? GhostTheme.ink : GhostTheme.accent
                    }
                }
                KitText {
                    id: words
                    objectName: "hud-text"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, row.textRoom)
                    text: root.model.shownText
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    // The newest words stay in sight.
                    elide: Text.ElideLeft
                    font.pointSize: GhostTheme.type12
                    font.italic: root.model.showsListening
                    color: GhostTheme.shade(GhostTheme.ink,
                        root.model.showsListening ? 0.4 : (root.thinking ? 0.45 : 1))
                    // The leading 26 px fade out into the card.
                    Rectangle {
                        visible: !root.model.showsListening && words.implicitWidth > words.width
                        width: 26
                        height: parent.height
                        gradient: Gradient {
                            orientation: Gradient.Horizontal
                            GradientStop { position: 0; color: Qt.tint(GhostTheme.surfaceTop, Qt.rgba(0.87, 0.91, 0.99, 0.5)) }
                            GradientStop { position: 0.35; color: Qt.tint(GhostTheme.surfaceTop, Qt.rgba(0.87, 0.91, 0.99, 0.5)) }
                            GradientStop { position: 1; color: "transparent" }
                        }
                    }
                }
                Item {
                    id: accessory
                    width: root.thinking ? dots.width : (root.delivered ? destination.width : meter.width)
                    height: 18
                    Row {
                        id: dots
                        objectName: "hud-dots"
                        visible: root.thinking
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: GhostTheme.space3
                        Repeater {
                            model: 3
                            Rectangle {
                                required property int index
                                width: 4
                                height: 4
                                radius: GhostTheme.radius2
                                color: GhostTheme.accent
                                opacity: root.model.glyphs.dotOpacities[index]
                                scale: root.model.glyphs.dotScales[index]
                            }
                        }
                    }
                    KitText {
                        id: destination
                        objectName: "hud-destination"
                        visible: root.delivered
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, 90)
                        text: root.model.destinationText
                        textFormat: Text.PlainText
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        opacity: root.model.destinationOpacity
                        color: GhostTheme.shade(GhostTheme.ink, 0.55)
                        font.pointSize: GhostTheme.type9
                        font.weight: Font.DemiBold
                        font.letterSpacing: 0.5
                    }
                    Row {
                        id: meter
                        objectName: "hud-meter"
                        visible: !root.thinking && !root.delivered
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: GhostTheme.space3
                        Repeater {
                            model: root.model.glyphs.meterHeights
                            Rectangle {
                                required property real modelData
                                anchors.verticalCenter: parent.verticalCenter
                                width: 3
                                height: modelData
                                radius: GhostTheme.radius1_5
                                color: GhostTheme.shade(GhostTheme.accent, 0.9)
                            }
                        }
                    }
                }
            }
        }
    }
    Accessible.role: Accessible.StaticText
    Accessible.name: root.model.shownText
}
