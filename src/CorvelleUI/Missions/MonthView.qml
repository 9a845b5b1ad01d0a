import QtQuick
import CorvelleUI

// The companion's month: the month's dictated words counting up over the words-per-day chart,
// the weeks together, the personal records, the day-by-day grid and the weekly recap. A month
// without dictated words shows the quiet card alone. Draws from one MonthViewModel and never
// reloads it (the room does, before it opens the page).
Item {
    id: page
    property hubPalette palette: HubPalettes.day
    // What the room's drill-in hands over: the model, the companion's name and the room's own
    // reduce-motion flag (used when no override is set here).
    property QtObject model: null
    property string ghostName
    property var reduceMotion: null
    property MonthViewModel viewModel: model
    // null follows `systemReduceMotion`; true or false overrides it.
    property var reduceMotionOverride: null
    property bool systemReduceMotion: false
    readonly property bool motionReduced: reduceMotionOverride !== null && reduceMotionOverride !== undefined
        ? reduceMotionOverride === true
        : reduceMotion !== null && reduceMotion !== undefined ? reduceMotion === true : systemReduceMotion
    // The weekly recap section, placed in the recap card.
    property Component recapSection: Component {
        WeeklyRecapSection {
            palette: page.palette
            viewModel: page.viewModel
            reduceMotion: page.motionReduced
        }
    }

    Flickable {
        id: scroller
        objectName: "month-scroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 4 + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            x: 28
            y: 4
            width: scroller.width - 56
            spacing: 0

            HubPageHeader {
                width: parent.width
                palette: page.palette
                title: "His month."
                subtitle: "Records against yourself only — counted in weeks, never streaks."
            }
            Item {
                width: 1
                height: 18
            }

            // The quiet month: the weeks together and one line, nothing else.
            Item {
                objectName: "month-quiet-card"
                visible: page.viewModel.quiet
                width: parent.width
                height: visible ? quietColumn.implicitHeight + 48 : 0
                Accessible.role: Accessible.StaticText
                Accessible.name: page.viewModel.weeksTogetherLabel + ", quiet month — he doesn't mind."
                HubCardBackground {
                    anchors.fill: parent
                    palette: page.palette
                    radius: GhostTheme.radius20
                }
                Column {
                    id: quietColumn
                    x: 24
                    y: 24
                    width: parent.width - 48
                    spacing: GhostTheme.space10
                    Text {
                        objectName: "month-quiet-weeks"
                        width: parent.width
                        text: page.viewModel.weeksTogetherLabel
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: page.palette.textPrimary
                        font.family: "serif"
                        font.pointSize: GhostTheme.type26
                        font.weight: Font.DemiBold
                        Accessible.ignored: true
                    }
                    KitText {
                        width: parent.width
                        text: "quiet month — he doesn't mind."
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: page.palette.textSecondary
                        font.pointSize: GhostTheme.type13
                        Accessible.ignored: true
                    }
                }
            }

            Column {
                objectName: "month-full"
                visible: !page.viewModel.quiet
                width: parent.width
                height: visible ? implicitHeight : 0
                spacing: GhostTheme.space16

                Row {
                    id: topRow
                    width: parent.width
                    height: 320
                    spacing: GhostTheme.space16

                    // The month's chart card.
                    Item {
                        id: chartCard
                        objectName: "month-chart-card"
                        width: (topRow.width - 16) * 0.58
                        height: topRow.height
                        Accessible.role: Accessible.Graphic
                        Accessible.name: page.viewModel.chartAccessibleName
                        HubCardBackground {
                            anchors.fill: parent
                            palette: page.palette
                            radius: GhostTheme.radius20
                        }
                        Column {
                            id: chartColumn
                            x: 20
                            y: 20
                            width: parent.width - 40
                            height: parent.height - 40
                            spacing: 0
                            CountUpText {
                                id: monthCount
                                objectName: "month-count"
                                target: page.viewModel.monthWords
                                reduced: page.motionReduced
                                visible: page.visible && !page.viewModel.quiet
                                color: page.palette.textHero
                                font.pointSize: GhostTheme.type30
                                font.weight: Font.Black
                                font.letterSpacing: -1
                                Accessible.ignored: true
                            }
                            Item {
                                width: 1
                                height: 2
                            }
                            KitText {
                                id: monthCaption
                                objectName: "month-caption"
                                text: "words in " + page.viewModel.monthLabel
                                textFormat: Text.PlainText
                                color: page.palette.textSecondary
                                font.pointSize: GhostTheme.type12
                                Accessible.ignored: true
                            }
                            Item {
                                width: 1
                                height: 12
                            }
                            BigLineChartView {
                                objectName: "month-chart"
                                width: parent.width
                                height: chartColumn.height - monthCount.height - 2 - monthCaption.height - 12
                                    - 6 - axis.height
                                palette: page.palette
                                values: page.viewModel.dayWords
                                Accessible.ignored: true
                            }
                            Item {
                                width: 1
                                height: 6
                            }
                            Row {
                                id: axis
                                objectName: "month-axis"
                                width: parent.width
                                Repeater {
                                    model: page.viewModel.axisDays
                                    KitText {
                                        required property var modelData
                                        required property int index
                                        width: axis.width / 5
                                        horizontalAlignment: index === 0 ? Text.AlignLeft
                                            : index === 4 ? Text.AlignRight : Text.AlignHCenter
                                        text: String(modelData)
                                        textFormat: Text.PlainText
                                        color: page.palette.textTertiary
                                        font.pointSize: GhostTheme.type9
                                        font.weight: Font.Medium
                                        Accessible.ignored: true
                                    }
                                }
                            }
                        }
                    }

                    // The weeks together over the personal records.
                    Column {
                        id: rightColumn
                        width: topRow.width - 16 - chartCard.width
                        height: topRow.height
                        spacing: GhostTheme.space16

                        Item {
                            id: togetherCard
                            objectName: "month-together-card"
                            width: parent.width
                            height: togetherColumn.implicitHeight + 32
                            Accessible.role: Accessible.StaticText
                            Accessible.name: "TOGETHER, " + page.viewModel.weeksTogetherLabel
                            HubCardBackground {
                                anchors.fill: parent
                                palette: page.palette
                                radius: GhostTheme.radius16
                            }
                            Column {
                                id: togetherColumn
                                x: 16
                                y: 16
                                width: parent.width - 32
                                spacing: GhostTheme.space6
                                KitText {
                                    text: "TOGETHER"
                                    textFormat: Text.PlainText
                                    color: page.palette.textSecondary
                                    font.pointSize: GhostTheme.type10_5
                                    font.weight: Font.DemiBold
                                    font.letterSpacing: 1.5
                                    Accessible.ignored: true
                                }
                                Text {
                                    objectName: "month-together-weeks"
                                    width: parent.width
                                    text: page.viewModel.weeksTogetherLabel
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    color: page.palette.textPrimary
                                    font.family: "serif"
                                    font.pointSize: GhostTheme.points(19)
                                    font.weight: Font.DemiBold
                                    Accessible.ignored: true
                                }
                            }
                        }

                        Item {
                            id: recordsCard
                            objectName: "month-records-card"
                            width: parent.width
                            height: rightColumn.height - togetherCard.height - 16
                            Accessible.role: Accessible.StaticText
                            Accessible.name: page.recordsSpoken()
                            HubCardBackground {
                                anchors.fill: parent
                                palette: page.palette
                                radius: GhostTheme.radius16
                            }
                            Column {
                                x: 16
                                y: 16
                                width: parent.width - 32
                                spacing: GhostTheme.space12
                                KitText {
                                    text: "PERSONAL RECORDS"
                                    textFormat: Text.PlainText
                                    color: page.palette.textSecondary
                                    font.pointSize: GhostTheme.type10_5
                                    font.weight: Font.DemiBold
                                    font.letterSpacing: 1.5
                                    Accessible.ignored: true
                                }
                                KitText {
                                    objectName: "month-no-records"
                                    visible: page.viewModel.records.length === 0
                                    width: parent.width
                                    text: "records will find you — no rush."
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    color: page.palette.textSecondary
                                    font.pointSize: GhostTheme.type12
                                    Accessible.ignored: true
                                }
                                Repeater {
                                    model: page.viewModel.records
                                    Column {
                                        required property var modelData
                                        objectName: "month-record-" + modelData.id
                                        width: parent.width
                                        spacing: GhostTheme.space2
                                        KitText {
                                            width: parent.width
                                            text: modelData.title
                                            textFormat: Text.PlainText
                                            elide: Text.ElideRight
                                            color: page.palette.textSecondary
                                            font.pointSize: GhostTheme.type11_5
                                            Accessible.ignored: true
                                        }
                                        KitText {
                                            width: parent.width
                                            text: modelData.value
                                            textFormat: Text.PlainText
                                            elide: Text.ElideRight
                                            color: page.palette.textPrimary
                                            font.pointSize: GhostTheme.type13_5
                                            font.weight: Font.DemiBold
                                            font.letterSpacing: -0.2
                                            Accessible.ignored: true
                                        }
                                    }
                                }
                            }
                        }
                    }
                }

                Row {
                    id: bottomRow
                    width: parent.width
                    spacing: GhostTheme.space16
                    readonly property real share: (width - 16) / 2
                    height: Math.max(dayCard.contentHeight, recapCard.height)

                    Item {
                        id: dayCard
                        objectName: "month-day-card"
                        width: bottomRow.share
                        height: bottomRow.height
                        readonly property real contentHeight: dayColumn.implicitHeight + 36
                        Accessible.role: Accessible.Graphic
                        Accessible.name: "DAY BY DAY, " + page.viewModel.dayByDaySummary
                        HubCardBackground {
                            anchors.fill: parent
                            palette: page.palette
                            radius: GhostTheme.radius20
                        }
                        Column {
                            id: dayColumn
                            x: 18
                            y: 18
                            width: parent.width - 36
                            spacing: 0
                            KitText {
                                text: "DAY BY DAY"
                                textFormat: Text.PlainText
                                color: page.palette.textSecondary
                                font.pointSize: GhostTheme.type10_5
                                font.weight: Font.DemiBold
                                font.letterSpacing: 1.5
                                Accessible.ignored: true
                            }
                            Item {
                                width: 1
                                height: 12
                            }
                            HeatSquares {
                                objectName: "month-day-grid"
                                anchors.horizontalCenter: parent.horizontalCenter
                                values: page.viewModel.dayWords
                                columns: 7
                                palette: page.palette
                                square: 16
                                gap: 5
                                highlight: page.viewModel.chattiestDayIndex < 0 ? undefined
                                    : page.viewModel.chattiestDayIndex
                                leadingEmpty: page.viewModel.leadingEmptyDays
                                weekdayLetters: true
                                accessibilitySummary: page.viewModel.dayByDaySummary
                            }
                        }
                    }

                    Item {
                        id: recapCard
                        objectName: "month-recap-card"
                        width: bottomRow.share
                        height: recapLoader.height + 36
                        HubCardBackground {
                            anchors.fill: parent
                            palette: page.palette
                            radius: GhostTheme.radius20
                        }
                        Loader {
                            id: recapLoader
                            x: 18
                            y: 18
                            width: parent.width - 36
                            height: item ? item.implicitHeight : 0
                            sourceComponent: page.recapSection
                        }
                    }
                }
            }
        }
    }

    // The records as one sentence: the caption, then each title with its value.
    function recordsSpoken() {
        const records = page.viewModel.records
        if (records.length === 0)
            return "PERSONAL RECORDS, records will find you — no rush."
        let spoken = "PERSONAL RECORDS"
        for (let i = 0; i < records.length; ++i)
            spoken += ", " + records[i].title + ": " + records[i].value
        return spoken
    }
}
