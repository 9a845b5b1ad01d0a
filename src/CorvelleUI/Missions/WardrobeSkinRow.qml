import QtQuick
import QtQuick.Controls
import CorvelleUI

// One coat in a section of the closet: its name, family and story, its progress or the day it was
// unlocked, and for an owned coat the try-on on a click, Equip, or "on him now".
Item {
    id: row
    // The closet page (WardrobeView): its model, hover and name editing.
    required property Item closet
    required property string rowId
    required property string section
    required property string name
    required property string familyLabel
    required property string story
    required property string dateLabel
    required property string state
    required property real fraction
    required property string closedLine
    required property string progressLabel
    required property bool owned
    required property string accessibleName
    required property bool firstInSection
    readonly property bool inSection: parent !== null && section === parent.sectionTitle
        && rowId !== closet.foundingID
    readonly property bool hovered: closet.hoveredID === rowId
    readonly property bool tryingOn: closet.viewModel.tryingOn === rowId
    readonly property bool first: firstInSection

    objectName: "skin-" + rowId
    visible: inSection
    width: parent ? parent.width : 0
    height: inSection ? 54 : 0
    Accessible.role: Accessible.ListItem
    Accessible.name: accessibleName

    Rectangle {
        visible: !row.first
        width: parent.width
        height: 1
        color: GhostTheme.shade(closet.palette.hairline, 0.08)
    }
    Rectangle {
        objectName: "skin-trying-on"
        visible: row.tryingOn
        x: 6
        width: parent.width - 12
        height: parent.height
        radius: GhostTheme.radius10
        color: closet.palette.navPillFill
    }
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        onEntered: closet.hoveredID = row.rowId
        onExited: if (closet.hoveredID === row.rowId) closet.hoveredID = ""
        onClicked: closet.viewModel.tryOn(row.rowId)
    }
    Item {
        id: art
        x: 14
        width: 30
        height: 33
        anchors.verticalCenter: parent.verticalCenter
        SkinMiniBody {
            visible: row.owned
            anchors.fill: parent
            skinID: row.rowId
            styles: closet.styles
        }
        ZibGlyphBody {
            visible: !row.owned
            anchors.fill: parent
            fill: GhostTheme.shade(closet.palette.textPrimary, row.state === "secret" ? 0.12 : 0.14)
        }
        KitText {
            visible: row.state === "secret"
            anchors.centerIn: parent
            text: "?"
            textFormat: Text.PlainText
            color: closet.palette.textTertiary
            font.pointSize: GhostTheme.type13
            font.bold: true
        }
    }
    Column {
        anchors.left: art.right
        anchors.leftMargin: GhostTheme.space12
        anchors.right: trailing.left
        anchors.rightMargin: GhostTheme.space8
        anchors.verticalCenter: parent.verticalCenter
        spacing: GhostTheme.space3
        Row {
            spacing: GhostTheme.space8
            KitText {
                anchors.verticalCenter: parent.verticalCenter
                text: row.name
                textFormat: Text.PlainText
                color: closet.palette.textPrimary
                font.pointSize: GhostTheme.type12_5
                font.weight: Font.DemiBold
            }
            WardrobeFamilyBadge {
                visible: row.state !== "secret"
                anchors.verticalCenter: parent.verticalCenter
                palette: closet.palette
                label: row.familyLabel
            }
        }
        KitText {
            visible: row.story.length > 0
            width: parent.width
            elide: Text.ElideRight
            text: row.story
            textFormat: Text.PlainText
            color: closet.palette.textSecondary
            font.pointSize: GhostTheme.type11
        }
    }
    Item {
        id: trailing
        objectName: "skin-trailing"
        anchors.right: parent.right
        anchors.rightMargin: GhostTheme.space14
        anchors.verticalCenter: parent.verticalCenter
        // As wide and tall as the one accessory on show.
        width: {
            let widest = 0
            for (let i = 0; i < children.length; ++i)
                if (children[i].visible)
                    widest = Math.max(widest, children[i].implicitWidth || children[i].width)
            return widest
        }
        height: {
            let tallest = 0
            for (let i = 0; i < children.length; ++i)
                if (children[i].visible)
                    tallest = Math.max(tallest, children[i].implicitHeight || children[i].height)
            return tallest
        }
        Column {
            anchors.right: parent.right
            visible: row.state === "inProgress"
            spacing: GhostTheme.space5
            KitText {
                anchors.right: parent.right
                visible: row.progressLabel.length > 0
                text: row.progressLabel
                textFormat: Text.PlainText
                color: closet.palette.textSecondary
                font.pointSize: GhostTheme.type11
            }
            Rectangle {
                objectName: "skin-progress"
                width: 70
                height: 4
                radius: GhostTheme.radius2
                color: GhostTheme.shade(closet.palette.hairline, 0.12)
                Rectangle {
                    width: 70 * Math.max(0, Math.min(1, row.fraction))
                    height: 4
                    radius: GhostTheme.radius2
                    color: closet.palette.royal
                }
            }
        }
        KitText {
            anchors.right: parent.right
            visible: row.state === "seasonalClosed"
            text: row.closedLine
            textFormat: Text.PlainText
            color: closet.palette.textTertiary
            font.pointSize: GhostTheme.type11
        }
        WardrobeOnHimNow {
            anchors.right: parent.right
            visible: row.state === "equipped"
            palette: closet.palette
        }
        WardrobeEquipButton {
            anchors.right: parent.right
            objectName: "skin-equip"
            visible: row.state === "unlocked" && (row.hovered || row.tryingOn)
            skinName: row.name
            onClicked: closet.viewModel.equip(row.rowId)
        }
        KitText {
            anchors.right: parent.right
            objectName: "skin-date"
            visible: row.state === "unlocked" && !row.hovered && !row.tryingOn && row.dateLabel.length > 0
            text: row.dateLabel
            textFormat: Text.PlainText
            color: closet.palette.textTime
            font.pointSize: GhostTheme.type11
        }
        Text {
            anchors.right: parent.right
            visible: row.state === "lockedVisible"
            text: GhostTheme.glyph("lock.fill")
            font.family: GhostTheme.symbolFontFamily
            font.pointSize: GhostTheme.type10
            color: closet.palette.textTertiary
        }
    }
}
