import QtQuick
import CorvelleUI

// The week's seven bars, Monday first, over their base line and the weekday letters; the
// week's best day stands out. One accessible element, "Words per day this week".
Column {
    id: week
    property hubPalette palette: HubPalettes.day
    property var bars: [0, 0, 0, 0, 0, 0, 0]

    spacing: 0
    Accessible.role: Accessible.Graphic
    Accessible.name: "Words per day this week"

    WeekBarsPainter {
        objectName: "week-bars-painter"
        width: implicitWidth
        height: implicitHeight
        bars: week.bars
        highlight: week.palette.accentBright
        barTop: week.palette.barFill
        barBottom: week.palette.barFillBottom
        baseLine: GhostTheme.shade(week.palette.hairline, 0.22)
    }
    Item {
        width: 1
        height: 4
    }
    Row {
        spacing: GhostTheme.space6
        Repeater {
            model: ["M", "T", "W", "T", "F", "S", "S"]
            KitText {
                required property string modelData
                width: 10
                horizontalAlignment: Text.AlignHCenter
                text: modelData
                textFormat: Text.PlainText
                color: week.palette.textTertiary
                font.pointSize: GhostTheme.type8
                font.weight: Font.Medium
                font.letterSpacing: 0.5
                Accessible.ignored: true
            }
        }
    }
}
