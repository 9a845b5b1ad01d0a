import QtQuick
import CorvelleUI

// The common settings card: the upper-case title, 12 below it the content, then at least 12 of
// space and the subtitle, which wraps onto as many lines as it needs; 16 of padding on every
// edge, the full width offered, at least 148 high (a short content leaves the subtitle at the
// bottom), on the hub's card background of radius 15. While `failureLine` is not empty it shows
// under the content in the settings amber.
Item {
    id: card
    property hubPalette palette: HubPalettes.day
    property string title
    property string subtitle
    property string failureLine
    // The card's content, placed under the title; its height is its children's.
    default property alias content: contentHolder.data
    readonly property color amber: Qt.rgba(0.85, 0.55, 0.28, 1)
    // The call radar card has none.
    property int minimumHeight: 148

    width: parent ? parent.width : 460
    implicitHeight: Math.max(minimumHeight,
        column.implicitHeight + 12 + (subtitleText.visible ? subtitleText.implicitHeight : 0) + 32)
    height: implicitHeight

    HubCardBackground {
        anchors.fill: parent
        palette: card.palette
        radius: GhostTheme.radius15
    }

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: GhostTheme.space16
        spacing: 0
        KitText {
            objectName: "settings-card-title"
            text: card.title
            textFormat: Text.PlainText
            color: card.palette.textSecondary
            font.pointSize: GhostTheme.type11
            font.weight: Font.DemiBold
            font.letterSpacing: 1.6
            Accessible.role: Accessible.Heading
            Accessible.name: card.title
        }
        Item { width: 1; height: 12 }
        Item {
            id: contentHolder
            width: parent.width
            height: childrenRect.height
        }
        // Made when the line shows, so assistive technology hears of a new object.
        Loader {
            width: parent.width
            active: card.failureLine.length > 0
            sourceComponent: KitText {
                objectName: "settings-card-failure"
                width: parent ? parent.width : 0
                topPadding: GhostTheme.space8
                text: card.failureLine
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: card.amber
                font.pointSize: GhostTheme.type11_5
                font.weight: Font.Medium
                Accessible.role: Accessible.StaticText
                Accessible.name: card.failureLine
            }
        }
    }

    KitText {
        id: subtitleText
        objectName: "settings-card-subtitle"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: GhostTheme.space16
        visible: card.subtitle.length > 0
        text: card.subtitle
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: card.palette.textTertiary
        font.pointSize: GhostTheme.type11
        Accessible.role: Accessible.StaticText
        Accessible.name: card.subtitle
    }
}
