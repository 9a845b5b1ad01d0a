import QtQuick
import QtQuick.Controls
import CorvelleUI

// One all-time figure: the value in 30-point bold on one line (shrinking to 60 % rather than
// wrapping), its label, and the help line when there is one, whose tooltip repeats it. The
// meetings count counts up unless `reduced`. One accessible element, read with the plain number.
Item {
    id: stat
    property hubPalette palette: HubPalettes.day
    // { key, value, label, help, identifier, accessibleLabel } of the model's stat cards.
    property var card: ({})
    property bool countsUp: false
    property real countTarget: 0
    property bool reduced: false
    readonly property alias valueItem: valueLoader.item

    objectName: card.identifier || ""
    implicitHeight: column.implicitHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: card.accessibleLabel || ""

    Column {
        id: column
        width: stat.width
        spacing: GhostTheme.space4
        Loader {
            id: valueLoader
            width: parent.width
            sourceComponent: stat.countsUp ? countingValue : plainValue
        }
        KitText {
            objectName: "stat-label"
            width: parent.width
            text: stat.card.label || ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: stat.palette.textSecondary
            font.pointSize: GhostTheme.type11
            font.weight: Font.Medium
            Accessible.ignored: true
        }
        KitText {
            id: help
            objectName: "stat-help"
            width: parent.width
            visible: text.length > 0
            text: stat.card.help || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: stat.palette.textTertiary
            font.pointSize: GhostTheme.type10
            Accessible.ignored: true
            HoverHandler { id: helpHover }
            ToolTip.visible: helpHover.hovered && help.visible
            ToolTip.text: help.text
        }
    }

    Component {
        id: countingValue
        CountUpText {
            objectName: "stat-value"
            target: stat.countTarget
            reduced: stat.reduced
            width: parent ? parent.width : 0
            height: implicitHeight
            fontSizeMode: Text.HorizontalFit
            minimumPointSize: font.pointSize * 0.6
            color: stat.palette.textPrimary
            font.pointSize: GhostTheme.type30
            font.weight: Font.Bold
            font.letterSpacing: -0.8
            Accessible.ignored: true
        }
    }
    Component {
        id: plainValue
        KitText {
            objectName: "stat-value"
            width: parent ? parent.width : 0
            height: implicitHeight
            text: stat.card.value || ""
            textFormat: Text.PlainText
            fontSizeMode: Text.HorizontalFit
            minimumPointSize: font.pointSize * 0.6
            color: stat.palette.textPrimary
            font.pointSize: GhostTheme.type30
            font.weight: Font.Bold
            font.letterSpacing: -0.8
            Accessible.ignored: true
        }
    }
}
