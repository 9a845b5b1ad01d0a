import QtQuick
import CorvelleUI

// One member's task counts: the initials avatar, the name (one line, its middle cut when it does
// not fit) and the open, done and overdue chips at the trailing edge. One accessible element.
Item {
    id: person
    property hubPalette palette: HubPalettes.day
    property color royalRed: Qt.rgba(0.8, 0.22, 0.27, 1)
    // { userID, name, initials, identifier, accessibleLabel, chips } of the model's person rows.
    property var row: ({})

    objectName: row.identifier || ""
    implicitHeight: 26
    Accessible.role: Accessible.StaticText
    Accessible.name: row.accessibleLabel || ""

    function tint(key) {
        return key === "royal" ? palette.royal : key === "secondary" ? palette.textSecondary
            : key === "alarm" ? royalRed : palette.textTertiary
    }

    Item {
        id: avatar
        objectName: "person-avatar"
        width: 26
        height: 26
        anchors.verticalCenter: parent.verticalCenter
        Accessible.ignored: true
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            antialiasing: true
            color: Qt.rgba(person.palette.accent.r, person.palette.accent.g, person.palette.accent.b, 0.18)
            border.width: 1
            border.color: Qt.rgba(person.palette.royal.r, person.palette.royal.g, person.palette.royal.b, 0.25)
        }
        KitText {
            anchors.centerIn: parent
            text: person.row.initials || ""
            textFormat: Text.PlainText
            color: person.palette.accentBright
            font.pointSize: GhostTheme.points(26 * 0.42)
            font.weight: Font.DemiBold
            Accessible.ignored: true
        }
    }
    KitText {
        objectName: "person-name"
        anchors.left: avatar.right
        anchors.leftMargin: GhostTheme.space10
        anchors.right: chips.left
        anchors.rightMargin: GhostTheme.space8
        anchors.verticalCenter: parent.verticalCenter
        text: person.row.name || ""
        textFormat: Text.PlainText
        elide: Text.ElideMiddle
        maximumLineCount: 1
        color: person.palette.textPrimary
        font.pointSize: GhostTheme.type13
        font.weight: Font.Medium
        Accessible.ignored: true
    }
    Row {
        id: chips
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: GhostTheme.space10
        Repeater {
            model: person.row.chips || []
            DashboardCountChip {
                required property var modelData
                objectName: modelData.identifier
                text: modelData.text
                tint: person.tint(modelData.tint)
                Accessible.ignored: true
            }
        }
    }
}
