import QtQuick
import CorvelleUI

// "New mode" or "New lens": a full-width gradient capsule with a plus.
HubButton {
    id: button
    property hubPalette palette: HubPalettes.day
    property string title

    accessibleName: title
    topPadding: 9
    bottomPadding: 9
    focusPolicy: Qt.TabFocus
    background: Item {
        Rectangle {
            anchors.fill: parent
            anchors.topMargin: 3
            anchors.bottomMargin: -3
            radius: height / 2
            color: GhostTheme.shade(button.palette.accent, 0.18)
            antialiasing: true
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            antialiasing: true
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(0.357, 0.553, 0.937, 1) }
                GradientStop { position: 1; color: Qt.rgba(0.173, 0.373, 0.816, 1) }
            }
        }
    }
    contentItem: Item {
        implicitHeight: label.implicitHeight
        Row {
            id: label
            anchors.centerIn: parent
            spacing: 6
            SymbolGlyph {
                anchors.verticalCenter: parent.verticalCenter
                symbol: "plus"
                pixelSize: 11
                weight: Font.DemiBold
                color: button.palette.isDark ? "white" : button.palette.ctaText
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.title
                textFormat: Text.PlainText
                color: button.palette.isDark ? "white" : button.palette.ctaText
                font.family: GhostTheme.fontFamily
                font.pointSize: GhostTheme.points(12.5)
                font.weight: Font.DemiBold
            }
        }
    }
}
