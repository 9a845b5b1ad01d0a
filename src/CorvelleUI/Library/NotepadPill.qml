import QtQuick
import QtQuick.Controls
import CorvelleUI

// A footer button of the notepad: a symbol and a word on a 28 px capsule, 12 px of room on each
// side, the whole capsule clickable, without button chrome. Its look comes from the caller:
// `fill` (or a top-to-bottom `gradientColors`), an inside edge from `edgeTop` to `edgeBottom`, and
// a shadow in `shadowColor` where the window has per-pixel alpha.
Item {
    id: pill
    property string symbol
    property string label
    property string help: ""
    property color textColor: "white"
    property real symbolSize: GhostTheme.type11
    property int symbolWeight: Font.Normal
    property real labelPixels: 11
    property int labelWeight: Font.Bold
    property real labelSpacing: 0
    property color fill: "transparent"
    property var gradientColors: []
    property color edgeTop: "transparent"
    property color edgeBottom: "transparent"
    property color shadowColor: "transparent"
    property bool shadowed: false
    signal activated()

    implicitWidth: content.implicitWidth + 24
    implicitHeight: 28

    Repeater {
        model: pill.shadowed && pill.shadowColor.a > 0 ? 6 : 0
        Rectangle {
            required property int index
            readonly property real spread: index + 1
            x: -spread
            y: 3 - spread
            width: pill.width + 2 * spread
            height: pill.height + 2 * spread
            radius: height / 2
            color: Qt.rgba(pill.shadowColor.r, pill.shadowColor.g, pill.shadowColor.b, 1)
            opacity: pill.shadowColor.a / 6 * 1.1
            antialiasing: true
        }
    }
    Rectangle {
        objectName: "pill-fill"
        anchors.fill: parent
        radius: height / 2
        antialiasing: true
        color: pill.fill
        visible: pill.gradientColors.length !== 2
    }
    Rectangle {
        objectName: "pill-gradient"
        anchors.fill: parent
        radius: height / 2
        antialiasing: true
        visible: pill.gradientColors.length === 2
        gradient: Gradient {
            GradientStop { position: 0; color: pill.gradientColors.length === 2 ? pill.gradientColors[0] : "transparent" }
            GradientStop { position: 1; color: pill.gradientColors.length === 2 ? pill.gradientColors[1] : "transparent" }
        }
    }
    // The inside edge, whose colour runs from top to bottom.
    Canvas {
        anchors.fill: parent
        visible: pill.edgeTop.a > 0 || pill.edgeBottom.a > 0
        antialiasing: true
        onWidthChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const r = (height - 1) / 2
            ctx.beginPath()
            ctx.roundedRect(0.5, 0.5, width - 1, height - 1, r, r)
            const edge = ctx.createLinearGradient(0, 0, 0, height)
            edge.addColorStop(0, pill.edgeTop)
            edge.addColorStop(1, pill.edgeBottom)
            ctx.strokeStyle = edge
            ctx.lineWidth = 1
            ctx.stroke()
        }
    }
    Row {
        id: content
        anchors.centerIn: parent
        spacing: GhostTheme.space6
        SymbolGlyph {
            anchors.verticalCenter: parent.verticalCenter
            symbol: pill.symbol
            size: pill.symbolSize
            weight: pill.symbolWeight
            color: pill.textColor
        }
        KitText {
            anchors.verticalCenter: parent.verticalCenter
            text: pill.label
            textFormat: Text.PlainText
            color: pill.textColor
            font.pointSize: GhostTheme.points(pill.labelPixels)
            font.weight: pill.labelWeight
            font.letterSpacing: pill.labelSpacing
            Accessible.ignored: true
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: pill.help.length > 0
        onClicked: pill.activated()
    }
    ToolTip.visible: area.containsMouse && help.length > 0
    ToolTip.text: help
    ToolTip.delay: 600
    Accessible.role: Accessible.Button
    Accessible.description: pill.help
    Accessible.onPressAction: pill.activated()
}
