import QtQuick
import QtQuick.Controls
import CorvelleUI

// The week along the bottom of the room: "HIS WEEK" with words, typing saved and meetings, the
// seven days as heat squares with today ringed, a chevron and the info button whose popover
// explains the estimate. 96 high; a click anywhere but the info button runs `open`; a royal
// border while the pointer is over it.
HubButton {
    id: card
    required property hubPalette palette
    property roomWeekDashboard dashboard
    signal open()
    readonly property alias showingFormula: formula.visible

    accessibleName: RoomCards.weekSummary(dashboard)
    height: 96
    onClicked: card.open()
    background: Item {
        HubCardBackground {
            anchors.fill: parent
            palette: card.palette
            radius: GhostTheme.radius16
        }
        Rectangle {
            objectName: "week-hover-border"
            anchors.fill: parent
            visible: card.hovered
            radius: GhostTheme.radius16
            color: "transparent"
            border.width: 1
            border.color: Qt.rgba(card.palette.royal.r, card.palette.royal.g, card.palette.royal.b, 0.35)
            antialiasing: true
        }
    }

    component Stat: Column {
        property string value
        property string label
        spacing: GhostTheme.space3
        KitText {
            text: parent.value
            textFormat: Text.PlainText
            color: card.palette.textPrimary
            font.pointSize: GhostTheme.type20
            font.weight: Font.DemiBold
        }
        KitText {
            text: parent.label
            textFormat: Text.PlainText
            color: card.palette.textSecondary
            font.pointSize: GhostTheme.type9
            font.weight: Font.DemiBold
            font.letterSpacing: 1.5
        }
    }

    contentItem: Item {
        Column {
            anchors.left: parent.left
            anchors.leftMargin: GhostTheme.space20
            anchors.verticalCenter: parent.verticalCenter
            spacing: GhostTheme.space9
            RoomCardCaption { palette: card.palette; text: "HIS WEEK" }
            Row {
                spacing: 26
                Stat { objectName: "week-words"; value: RoomCards.weekWords(card.dashboard.weekWords); label: "WORDS" }
                Stat { objectName: "week-saved"; value: RoomCards.typingSaved(card.dashboard.minutesSaved); label: "TYPING SAVED" }
                Stat { objectName: "week-meetings"; value: RoomCards.meetings(card.dashboard.meetings); label: "MEETINGS" }
            }
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: GhostTheme.space20
            anchors.verticalCenter: parent.verticalCenter
            spacing: GhostTheme.space16
            HeatSquares {
                objectName: "week-heat"
                anchors.verticalCenter: parent.verticalCenter
                values: card.dashboard.weekBars
                columns: 7
                palette: card.palette
                square: 22
                gap: 6
                highlight: card.dashboard.todayIndex
                leadingEmpty: 0
                weekdayLetters: true
            }
            SymbolGlyph {
                anchors.verticalCenter: parent.verticalCenter
                symbol: "chevron.right"
                size: GhostTheme.type10
                weight: Font.DemiBold
                color: card.palette.textTertiary
            }
            HubButton {
                id: info
                objectName: "week-info"
                anchors.verticalCenter: parent.verticalCenter
                width: 22
                height: 22
                accessibleName: "How these numbers are estimated"
                onClicked: formula.visible ? formula.close() : formula.open()
                background: Item {}
                contentItem: SymbolGlyph {
                    horizontalAlignment: Text.AlignHCenter
                    symbol: "info.circle"
                    size: GhostTheme.type12
                    color: card.palette.textTertiary
                }
                Popup {
                    id: formula
                    objectName: "week-formula"
                    y: info.height + 6
                    x: info.width / 2 - width / 2
                    padding: GhostTheme.space12
                    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
                    background: HubCardBackground { palette: card.palette; radius: GhostTheme.radius12 }
                    contentItem: KitText {
                        width: 250
                        text: "typing estimate = words ÷ 40 wpm · saved = typing estimate − speaking time. The ~ is honest: it's an estimate. Counts your dictations only — meetings are the number on the right."
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: card.palette.textPrimary
                        font.pointSize: GhostTheme.type11_5
                    }
                }
            }
        }
    }
}
