import QtQuick
import QtQuick.Controls as Controls
import CorvelleUI

// One row of the mode or lens list: its symbol tile, its name (on a second line where one is too
// narrow for it, cut only after that), then its marks (a mode's weight pill, a lens's playbook
// mark, the lock of a built-in). A click anywhere on it
// selects it; a right click asks for its menu.
HubButton {
    id: row
    property hubPalette palette: HubPalettes.day
    property string name
    property string symbol
    property bool isBuiltin: false
    // A mode's weight; empty for a lens.
    property string weight
    property bool hasPlaybook: false
    // A right click: the page opens the row's menu ("Duplicate", and "Delete…" for the user's
    // own) over it.
    signal menuRequested()

    accessibleName: name
    leftPadding: GhostTheme.space8
    rightPadding: GhostTheme.space8
    topPadding: GhostTheme.space6
    bottomPadding: GhostTheme.space6
    focusPolicy: Qt.TabFocus

    background: Rectangle {
        visible: row.selected
        radius: GhostTheme.radius10
        antialiasing: true
        color: row.palette.navPillFill
        border.width: 1
        border.color: row.palette.navPillEdge
    }
    contentItem: Item {
        implicitHeight: Math.max(28, nameText.implicitHeight)
        ModesSymbolTile {
            id: tile
            anchors.verticalCenter: parent.verticalCenter
            palette: row.palette
            symbol: row.symbol
            size: 28
            glyphSize: GhostTheme.type12
            cornerRadius: 9
        }
        KitText {
            id: nameText
            objectName: "row-name"
            anchors.verticalCenter: parent.verticalCenter
            x: tile.width + 10
            width: Math.max(0, marks.x - x - 4)
            text: row.name
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            maximumLineCount: 2
            color: row.selected ? row.palette.textPrimary : row.palette.textSecondary
            font.pointSize: GhostTheme.type12_5
            font.weight: Font.DemiBold
            Accessible.ignored: true
        }
        Row {
            id: marks
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: parent.right
            spacing: GhostTheme.space6
            ModesWeightPill {
                anchors.verticalCenter: parent.verticalCenter
                visible: row.weight.length > 0
                palette: row.palette
                weight: row.weight
                size: 9
            }
            SymbolGlyph {
                anchors.verticalCenter: parent.verticalCenter
                visible: row.hasPlaybook
                symbol: "text.book.closed"
                size: GhostTheme.type9
                color: row.palette.textTertiary
                Accessible.ignored: false
                Accessible.role: Accessible.Graphic
                Accessible.name: "Has playbook"
            }
            SymbolGlyph {
                anchors.verticalCenter: parent.verticalCenter
                visible: row.isBuiltin
                symbol: "lock.fill"
                size: GhostTheme.type8
                color: row.palette.textTertiary
            }
        }
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: row.menuRequested()
    }
}
