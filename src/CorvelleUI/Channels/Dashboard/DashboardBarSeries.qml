import QtQuick
import CorvelleUI

// Meetings per week as bars, oldest on the left: 16 points wide, 8 apart, bottoms aligned in a
// 48-point frame over a hairline baseline; the peak week solid accentBright, the others a
// gradient, an empty week a 3-point stub. Without a meeting, the no-meetings line at the chart's
// height. One accessible element reading the counts.
Column {
    id: series
    property hubPalette palette: HubPalettes.day
    property var counts: []
    readonly property bool hasMeetings: DashboardCharts.hasMeetings(counts)
    readonly property int peak: DashboardCharts.peakIndex(counts)
    readonly property var heights: DashboardCharts.barHeights(counts)

    spacing: GhostTheme.space6
    Accessible.role: Accessible.Graphic
    Accessible.name: DashboardCharts.weekSeriesLabel(counts)

    Item {
        width: series.width
        height: 48
        visible: series.hasMeetings
        Row {
            objectName: "bars"
            spacing: GhostTheme.space8
            Repeater {
                model: series.hasMeetings ? series.heights.length : 0
                // Each bar stands on the frame's bottom edge.
                Item {
                    id: slot
                    required property int index
                    width: 16
                    height: 48
                    Item {
                        id: bar
                        readonly property bool isPeak: slot.index === series.peak
                        objectName: "bar-" + slot.index
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: series.heights[slot.index]
                        clip: true
                        Accessible.ignored: true
                        // Rounded top corners of radius 2 over a square bottom.
                        Rectangle {
                            objectName: bar.isPeak ? "bar-solid" : "bar-gradient"
                            width: parent.width
                            height: parent.height + Math.min(2, parent.height)
                            radius: GhostTheme.radius2
                            antialiasing: true
                            color: series.palette.accentBright
                            gradient: bar.isPeak ? null : barGradient
                            Gradient {
                                id: barGradient
                                GradientStop { position: 0; color: series.palette.barFill }
                                GradientStop { position: 1; color: series.palette.barFillBottom }
                            }
                        }
                    }
                }
            }
        }
    }
    Rectangle {
        objectName: "baseline"
        width: series.width
        height: 1
        visible: series.hasMeetings
        color: Qt.rgba(series.palette.hairline.r, series.palette.hairline.g, series.palette.hairline.b,
                       series.palette.hairline.a * 0.18)
    }
    Item {
        width: series.width
        height: 48
        visible: !series.hasMeetings
        KitText {
            objectName: "channel-dashboard-no-meetings"
            anchors.verticalCenter: parent.verticalCenter
            // Without meetings the spoken series is the no-meetings sentence itself.
            text: series.Accessible.name
            textFormat: Text.PlainText
            color: series.palette.textTertiary
            font.pointSize: GhostTheme.type12
            Accessible.ignored: true
        }
    }
}
