import QtQuick
import CorvelleUI

// The month's words per day as a smoothed line over a soft area, three dashed guides and a
// marker on the best day; drawn by LineChartPainter at whatever size it is given. No text of
// its own: one accessible element, "Words per day".
Item {
    id: chart
    property hubPalette palette: HubPalettes.day
    property var values: []

    Accessible.role: Accessible.Graphic
    Accessible.name: "Words per day"

    LineChartPainter {
        objectName: "line-chart-painter"
        anchors.fill: parent
        values: chart.values
        accent: chart.palette.accent
        guide: GhostTheme.shade(chart.palette.hairline, chart.palette.isDark ? 0.1 : 0.07)
        marker: chart.palette.royal
        markerRing: chart.palette.cardFill
    }
}
