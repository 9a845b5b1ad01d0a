import QtQuick
import QtQuick.Controls
import CorvelleUI

// The month page's weekly recap: this week's words counting up, how long the companion wrote,
// the week's bars signed by the companion, and the "Share recap" pill whose menu opens the card
// in the image viewer, copies it or saves it in the Downloads folder.
Column {
    id: section
    property hubPalette palette: HubPalettes.day
    required property MonthViewModel viewModel
    property bool reduceMotion: false
    readonly property alias sharing: sharing

    spacing: 0

    RecapSharing {
        id: sharing
        weekWords: section.viewModel.weekWords
        wroteDuration: section.viewModel.weekWroteDuration
        weekBars: section.viewModel.weekBars
        ghostName: section.viewModel.name
    }

    Item {
        width: parent.width
        height: 26
        KitText {
            text: "WEEKLY RECAP"
            textFormat: Text.PlainText
            color: section.palette.textSecondary
            font.pointSize: GhostTheme.type10_5
            font.weight: Font.DemiBold
            font.letterSpacing: 1.5
        }
        ZibGlyph {
            anchors.right: parent.right
            width: 24
            height: 26
            marble: true
        }
    }
    Item { width: 1; height: 8 }
    Row {
        spacing: GhostTheme.space6
        CountUpText {
            id: weekCount
            objectName: "recap-count"
            target: section.viewModel.weekWords
            reduced: section.reduceMotion
            color: section.palette.textHero
            font.pointSize: GhostTheme.points(32)
            font.weight: Font.Black
            font.letterSpacing: -1.1
        }
        KitText {
            anchors.baseline: weekCount.baseline
            text: "words"
            textFormat: Text.PlainText
            color: section.palette.textSecondary
            font.pointSize: GhostTheme.type12
        }
    }
    Item { width: 1; height: 3 }
    Row {
        objectName: "recap-sentence"
        width: parent.width
        Accessible.role: Accessible.StaticText
        Accessible.name: section.viewModel.name + " wrote " + section.viewModel.weekWroteDuration + " for you this week."
        KitText {
            width: Math.min(implicitWidth, parent.width - duration.implicitWidth - rest.implicitWidth)
            elide: Text.ElideRight
            text: section.viewModel.name + " wrote "
            textFormat: Text.PlainText
            color: section.palette.textBody
            font.pointSize: GhostTheme.type12
        }
        KitText {
            id: duration
            text: section.viewModel.weekWroteDuration
            textFormat: Text.PlainText
            color: section.palette.textBody
            font.pointSize: GhostTheme.type12
            font.bold: true
        }
        KitText {
            id: rest
            text: " for you this week."
            textFormat: Text.PlainText
            color: section.palette.textBody
            font.pointSize: GhostTheme.type12
        }
    }
    Item {
        width: parent.width
        height: 58
        Row {
            anchors.bottom: parent.bottom
            spacing: GhostTheme.space13
            Repeater {
                model: 7
                Column {
                    required property int index
                    readonly property var bars: section.viewModel.weekBars
                    readonly property real highest: Math.max(1, Math.max.apply(null, bars.length ? bars : [0]))
                    readonly property int peak: bars.length ? bars.indexOf(Math.max.apply(null, bars)) : 0
                    anchors.bottom: parent.bottom
                    spacing: GhostTheme.space4
                    Rectangle {
                        objectName: "recap-bar-" + parent.index
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 5
                        height: Math.max((parent.bars[parent.index] || 0) / parent.highest * 42, 4)
                        radius: GhostTheme.radius2_5
                        color: parent.index === parent.peak && (parent.bars[parent.index] || 0) >= 1
                            ? section.palette.accentBright : GhostTheme.shade(section.palette.accent, 0.5)
                    }
                    KitText {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: ["M", "T", "W", "T", "F", "S", "S"][parent.index]
                        textFormat: Text.PlainText
                        color: section.palette.textTertiary
                        font.pointSize: GhostTheme.type8
                    }
                }
            }
        }
        Text {
            objectName: "recap-signature"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.bottomMargin: GhostTheme.space12
            width: Math.min(implicitWidth, parent.width - 170)
            elide: Text.ElideRight
            text: "— " + section.viewModel.name
            textFormat: Text.PlainText
            color: section.palette.signature
            readonly property bool script: Qt.fontFamilies().some(f => f === "Z003" || f.startsWith("Z003 ["))
            font.family: script ? "Z003" : "serif"
            font.italic: !script
            font.pointSize: GhostTheme.type18
        }
    }
    Rectangle {
        width: parent.width
        height: 1
        color: GhostTheme.shade(section.palette.hairline, section.palette.isDark ? 0.1 : 0.08)
    }
    Item { width: 1; height: 10 }
    Item {
        width: parent.width
        height: 28
        AbstractButton {
            id: pill
            objectName: "recap-share"
            width: pillRow.implicitWidth + 24
            height: 28
            Accessible.role: Accessible.ButtonMenu
            Accessible.name: "Share recap"
            onClicked: shareMenu.popup(pill, 0, pill.height + 4)
            background: Rectangle {
                radius: height / 2
                color: section.palette.shareFill
                border.width: 1
                border.color: section.palette.shareEdgeTop
            }
            contentItem: Row {
                id: pillRow
                spacing: GhostTheme.space6
                leftPadding: GhostTheme.space12
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: GhostTheme.glyph("square.and.arrow.up")
                    font.family: GhostTheme.symbolFontFamily
                    font.pointSize: GhostTheme.type11
                    color: section.palette.textPrimary
                }
                KitText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Share recap"
                    textFormat: Text.PlainText
                    color: section.palette.textPrimary
                    font.pointSize: GhostTheme.type11
                    font.bold: true
                }
            }
            Menu {
                id: shareMenu
                objectName: "recap-share-menu"
                MenuItem {
                    text: "Open Image"
                    onTriggered: sharing.openImage()
                }
                MenuItem {
                    text: "Copy Image"
                    onTriggered: sharing.copyImage()
                }
                MenuItem {
                    text: "Save to Downloads"
                    onTriggered: sharing.saveToDownloads()
                }
            }
        }
        KitText {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: "MADE WITH VELLACOR"
            textFormat: Text.PlainText
            color: section.palette.textTertiary
            font.pointSize: GhostTheme.points(7.5)
            font.weight: Font.DemiBold
            font.letterSpacing: 0.4
        }
    }
}
