import QtQuick
import CorvelleUI

// One entry of the dictionary page: its star, its right word over the form it was heard as,
// the LEARNED badge of a word learned from a correction, and its edit and remove buttons at the
// right end. Assistive technology sees the row as a group named by its word.
Item {
    id: row
    required property string rowId
    required property string rightWord
    required property string wrongWord
    required property bool starred
    required property bool learned
    property hubPalette palette: HubPalettes.day
    signal starClicked(string id)
    signal editClicked(string id)
    signal removeClicked(string id)

    implicitHeight: Math.max(words.implicitHeight, 28)
    // What the words may take: the row less the star, the badge, the buttons and the gaps.
    readonly property real wordsRoom: Math.max(0, buttons.x - star.width - 10 - 8 - (badge.visible ? badge.width + 10 : 0))

    Accessible.role: Accessible.Grouping
    Accessible.name: row.rightWord

    HubButton {
        id: star
        objectName: "entry-star"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: 20
        height: 28
        accessibleName: (row.starred ? "Unstar " : "Star ") + row.rightWord
        contentItem: SymbolGlyph {
            symbol: row.starred ? "star.fill" : "star"
            pixelSize: 12.5
            weight: Font.DemiBold
            color: row.starred ? row.palette.royal : row.palette.textTertiary
            horizontalAlignment: Text.AlignHCenter
        }
        onClicked: row.starClicked(row.rowId)
    }

    Column {
        id: words
        anchors.left: star.right
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 1
        Text {
            objectName: "entry-right"
            width: Math.min(implicitWidth, row.wordsRoom)
            text: row.rightWord
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: row.palette.textPrimary
            font.family: GhostTheme.fontFamily
            font.pointSize: GhostTheme.points(14)
            font.weight: Font.DemiBold
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            objectName: "entry-heard-as"
            visible: row.wrongWord.length > 0
            width: Math.min(implicitWidth, row.wordsRoom)
            text: "heard as \u201C" + row.wrongWord + "\u201D"
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: row.palette.textTertiary
            font.family: GhostTheme.fontFamily
            font.pointSize: GhostTheme.points(11.5)
            Accessible.role: Accessible.StaticText
            Accessible.name: visible ? text : ""
            Accessible.ignored: !visible
        }
    }

    Item {
        id: badge
        objectName: "entry-learned"
        visible: row.learned
        anchors.left: words.right
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        width: badgeText.implicitWidth + 14
        height: 16
        Accessible.role: Accessible.StaticText
        Accessible.name: "Learned from a correction"
        Accessible.ignored: !visible
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            antialiasing: true
            color: GhostTheme.shade(row.palette.accent, 0.16)
            border.width: 1
            border.color: GhostTheme.shade(row.palette.accent, 0.5)
        }
        Text {
            id: badgeText
            anchors.centerIn: parent
            text: "LEARNED"
            textFormat: Text.PlainText
            color: row.palette.accentBright
            font.family: GhostTheme.fontFamily
            font.pointSize: GhostTheme.points(9.5)
            font.weight: Font.DemiBold
            font.letterSpacing: 0.8
            Accessible.ignored: true
        }
    }

    Row {
        id: buttons
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        HubButton {
            objectName: "entry-edit"
            width: 20
            height: 28
            accessibleName: "Edit " + row.rightWord
            contentItem: SymbolGlyph {
                symbol: "pencil"
                pixelSize: 12
                weight: Font.DemiBold
                color: row.palette.textSecondary
                horizontalAlignment: Text.AlignHCenter
            }
            onClicked: row.editClicked(row.rowId)
        }
        HubButton {
            objectName: "entry-remove"
            width: 20
            height: 28
            accessibleName: "Remove " + row.rightWord
            contentItem: SymbolGlyph {
                symbol: "trash"
                pixelSize: 12
                weight: Font.DemiBold
                color: row.palette.textSecondary
                horizontalAlignment: Text.AlignHCenter
            }
            onClicked: row.removeClicked(row.rowId)
        }
    }
}
