import QtQuick
import CorvelleUI

// The card that makes a report on demand, above the list: the enabled report types as a radio
// list with their audiences, the four periods, the error line and Generate ("Generating…" at half
// opacity while one runs, its name still "Generate"). Without an enabled type it only says to ask
// an admin. It keeps nothing: each control is one call of the generator.
Column {
    id: card
    required property QtObject generator
    property hubPalette palette: HubPalettes.day
    property color amber: Qt.rgba(0.85, 0.55, 0.28, 1)

    spacing: GhostTheme.space14

    component Heading: KitText {
        textFormat: Text.PlainText
        color: card.palette.textSecondary
        font.pointSize: GhostTheme.type10
        font.weight: Font.DemiBold
        font.letterSpacing: 1.4
        Accessible.ignored: true
    }

    Item {
        width: card.width
        height: 24
        KitText {
            anchors.verticalCenter: parent.verticalCenter
            text: "Generate a report"
            textFormat: Text.PlainText
            color: card.palette.textPrimary
            font.pointSize: GhostTheme.type14
            font.weight: Font.Bold
            font.letterSpacing: -0.2
        }
        HubButton {
            objectName: "channel-reports-generate-close"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            accessibleName: "Cancel"
            contentItem: ReportsCloseGlyph { palette: card.palette }
            onClicked: card.generator.cancelGenerate()
        }
    }

    KitText {
        objectName: "channel-reports-no-kits"
        visible: !card.generator.hasEnabledKits
        text: "Ask an admin to set up a report type."
        textFormat: Text.PlainText
        color: card.palette.textTertiary
        font.pointSize: GhostTheme.type12_5
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Column {
        visible: card.generator.hasEnabledKits
        width: card.width
        spacing: GhostTheme.space6
        Heading { text: "REPORT TYPE" }
        Column {
            objectName: "channel-reports-kit-picker"
            width: parent.width
            spacing: GhostTheme.space8
            Repeater {
                model: card.generator.kitRows
                HubButton {
                    id: kitRow
                    required property var model
                    objectName: "channel-reports-kit-" + model.kitID
                    width: card.width
                    height: 44
                    accessibleName: model.name + ", " + model.audience
                    selected: model.selected
                    background: Rectangle {
                        radius: GhostTheme.radius10
                        color: kitRow.selected ? GhostTheme.shade(card.palette.royal, card.palette.isDark ? 0.14 : 0.08)
                                               : (card.palette.isDark ? Qt.rgba(1, 1, 1, 0.05) : "white")
                        border.width: 1
                        border.color: kitRow.selected ? GhostTheme.shade(card.palette.royal, 0.45) : card.palette.cardHairline
                    }
                    contentItem: Item {
                        SymbolGlyph {
                            id: radio
                            x: 12
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: kitRow.selected ? "largecircle.fill.circle" : "circle"
                            size: GhostTheme.type14
                            color: kitRow.selected ? card.palette.royal : card.palette.textTertiary
                        }
                        Column {
                            anchors.left: radio.right
                            anchors.leftMargin: GhostTheme.space10
                            anchors.right: chip.left
                            anchors.rightMargin: GhostTheme.space8
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: GhostTheme.space2
                            KitText {
                                width: parent.width
                                text: kitRow.model.name
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                color: card.palette.textPrimary
                                font.pointSize: GhostTheme.type13
                                font.weight: kitRow.selected ? Font.DemiBold : Font.Medium
                            }
                            KitText {
                                text: kitRow.model.audience
                                textFormat: Text.PlainText
                                color: card.palette.textTertiary
                                font.pointSize: GhostTheme.type10_5
                            }
                        }
                        ReportAudienceChip {
                            id: chip
                            anchors.right: parent.right
                            anchors.rightMargin: GhostTheme.space12
                            anchors.verticalCenter: parent.verticalCenter
                            palette: card.palette
                            amber: card.amber
                            restricted: kitRow.model.audience !== "Everyone in channel"
                            audience: kitRow.model.audience
                        }
                    }
                    onClicked: card.generator.selectKit(model.kitID)
                }
            }
        }
    }

    Column {
        visible: card.generator.hasEnabledKits
        spacing: GhostTheme.space6
        Heading { text: "PERIOD" }
        Rectangle {
            objectName: "channel-reports-period"
            width: periodRow.implicitWidth + 4
            height: periodRow.implicitHeight + 4
            radius: height / 2
            color: card.palette.isDark ? Qt.rgba(1, 1, 1, 0.06) : GhostTheme.shade(GhostTheme.ink, 0.05)
            border.width: 1
            border.color: card.palette.cardHairline
            Accessible.role: Accessible.Grouping
            Accessible.name: "Period"
            Row {
                id: periodRow
                x: 2
                y: 2
                spacing: GhostTheme.space2
                Repeater {
                    model: card.generator.periods
                    HubButton {
                        required property var modelData
                        objectName: "channel-reports-period-" + modelData.key
                        accessibleName: modelData.title
                        selected: card.generator.selectedPeriod === modelData.key
                        contentItem: SegmentPillLabel {
                            palette: card.palette
                            title: parent.modelData.title
                            selected: parent.selected
                            labelHeight: 26
                            fontSize: 11.5
                            sidePadding: GhostTheme.space12
                        }
                        onClicked: card.generator.selectPeriodKey(modelData.key)
                    }
                }
            }
        }
    }

    KitText {
        objectName: "channel-reports-generate-error"
        visible: card.generator.hasEnabledKits && text.length > 0
        width: card.width
        text: card.generator.generateError
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: card.amber
        font.pointSize: GhostTheme.type11
        Accessible.role: Accessible.StaticText
        Accessible.name: "Generate error: " + text
    }

    Item {
        visible: card.generator.hasEnabledKits
        width: card.width
        height: 30
        HubButton {
            id: generate
            objectName: "channel-reports-generate-confirm"
            anchors.right: parent.right
            height: 30
            leftPadding: GhostTheme.space16
            rightPadding: GhostTheme.space16
            enabled: !card.generator.isGenerating
            accessibleName: "Generate"
            background: Rectangle {
                radius: height / 2
                color: card.palette.royal
                opacity: card.generator.isGenerating ? 0.5 : 1
            }
            contentItem: KitText {
                text: card.generator.isGenerating ? "Generating…" : "Generate"
                textFormat: Text.PlainText
                verticalAlignment: Text.AlignVCenter
                color: "white"
                font.pointSize: GhostTheme.type12
                font.weight: Font.DemiBold
            }
            onClicked: card.generator.generateSelected()
        }
    }
}
