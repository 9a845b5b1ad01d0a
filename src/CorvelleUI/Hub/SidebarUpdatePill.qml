import QtQuick
import QtQuick.Controls as Controls
import CorvelleUI

// The sidebar's offer of a newer version: "Update available" over the version, on a royal
// tint that strengthens under the pointer. A click anywhere on it hands the download address to
// `openURL` once; the pill itself changes nothing else. One accessible button, "Update to
// voxlet " and the version, whose hint names the product site's host.
HubButton {
    id: pill
    property hubPalette palette: HubPalettes.day
    property string version
    property url downloadURL
    property string websiteHost
    signal openURL(url address)

    height: 40
    leftPadding: GhostTheme.space10
    rightPadding: GhostTheme.space10
    accessibleName: "Update to voxlet " + version
    Accessible.description: "Opens " + websiteHost
    onClicked: pill.openURL(pill.downloadURL)

    readonly property real baseFill: palette.isDark ? 0.22 : 0.12
    background: Rectangle {
        objectName: "update-pill-surface"
        radius: GhostTheme.radius8
        antialiasing: true
        color: Qt.rgba(pill.palette.royal.r, pill.palette.royal.g, pill.palette.royal.b,
            pill.baseFill + (pill.hovered ? 0.08 : 0))
        border.width: 1
        border.color: Qt.rgba(pill.palette.royal.r, pill.palette.royal.g, pill.palette.royal.b, pill.hovered ? 0.55 : 0.3)
    }
    contentItem: Row {
        spacing: GhostTheme.space8
        SymbolGlyph {
            width: 15
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignHCenter
            symbol: "arrow.up.circle.fill"
            size: GhostTheme.type13
            weight: Font.DemiBold
            color: pill.palette.royal
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: pill.availableWidth - 15 - 8
            spacing: GhostTheme.space1
            KitText {
                width: parent.width
                text: "Update available"
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                color: pill.palette.textPrimary
                font.pointSize: GhostTheme.type11_5
                font.weight: Font.DemiBold
                font.letterSpacing: 0.05
                Accessible.ignored: true
            }
            KitText {
                objectName: "update-pill-version"
                width: parent.width
                text: pill.version
                textFormat: Text.PlainText
                maximumLineCount: 1
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
                color: pill.palette.textTertiary
                font.pointSize: GhostTheme.type10
                font.weight: Font.Medium
                Accessible.ignored: true
            }
        }
    }

    Controls.ToolTip.visible: hovered
    Controls.ToolTip.text: "Update to voxlet " + version
}
