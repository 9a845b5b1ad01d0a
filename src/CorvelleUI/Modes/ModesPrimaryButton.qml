import QtQuick
import CorvelleUI

// The filled capsule of a header's main button ("Edit", "Duplicate & Edit", "Save"): the
// call-to-action gradient, white text on the night palette, dimmed to 0.4 without its shadow
// while disabled.
HubButton {
    id: button
    property hubPalette palette: HubPalettes.day
    property string symbol
    property string title

    accessibleName: title
    leftPadding: 14
    rightPadding: 14
    topPadding: 8
    bottomPadding: 8
    opacity: enabled ? 1 : 0.4
    focusPolicy: Qt.TabFocus

    background: Item {
        Rectangle {
            anchors.fill: parent
            anchors.topMargin: 3
            anchors.bottomMargin: -3
            radius: height / 2
            visible: button.enabled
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
    contentItem: Row {
        spacing: 6
        SymbolGlyph {
            anchors.verticalCenter: parent.verticalCenter
            visible: button.symbol.length > 0
            symbol: button.symbol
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
