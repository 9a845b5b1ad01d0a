import QtQuick
import QtQml.Models
import QtQuick.Controls as Controls
import CorvelleUI

// How a call was analysed, and the way to analyse it again: while any call is processed, a
// pill with the processing message; while a call is recorded, the lens pill alone; otherwise
// the lens pill opens a menu of "Standard" and every lens, the call's own one checked.
Item {
    id: control
    required property hubPalette palette
    required property QtObject page
    required property var phase
    readonly property bool processing: phase !== null && phase.isProcessing
    readonly property bool recording: phase !== null && phase.isRecording

    implicitWidth: processing ? processingSlot.implicitWidth : lensPill.implicitWidth
    implicitHeight: 24

    // Made the first time any call is processed while the page shows.
    KeptLoader {
        id: processingSlot
        shown: control.processing
        sourceComponent: Rectangle {
            id: processingPill
            objectName: "lens-processing"
            implicitWidth: processingRow.implicitWidth + 20
            height: 24
            radius: height / 2
            color: GhostTheme.shade(control.palette.hairline, 0.06)
            Accessible.role: Accessible.StaticText
            Accessible.name: control.phase !== null ? control.phase.text : ""
            Row {
                id: processingRow
                anchors.centerIn: parent
                spacing: GhostTheme.space5
                // Made only while a call is processed.
                Loader {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 12
                    height: 12
                    active: control.processing
                    sourceComponent: Controls.BusyIndicator {
                        running: true
                    }
                }
                KitText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: processingPill.Accessible.name
                    textFormat: Text.PlainText
                    color: control.palette.textSecondary
                    font.pointSize: GhostTheme.type11
                    font.weight: Font.DemiBold
                }
            }
        }
    }

    HubButton {
        id: lensPill
        objectName: "lens-control"
        visible: !control.processing
        enabled: !control.recording
        height: 24
        leftPadding: GhostTheme.space10
        rightPadding: GhostTheme.space10
        accessibleName: control.recording ? "" : "Analyzed with " + control.page.lensName + " \u2014 change lens"
        Accessible.ignored: control.recording
        onClicked: {
            if (control.lensMenu === null)
                control.lensMenu = lensMenuComponent.createObject(control)
            control.lensMenu.popup(lensPill, 0, lensPill.height + 4)
        }
        background: Rectangle {
            radius: height / 2
            color: GhostTheme.shade(control.palette.hairline, 0.06)
            border.width: 1
            border.color: GhostTheme.shade(control.palette.hairline, 0.12)
            antialiasing: true
        }
        contentItem: Row {
            spacing: GhostTheme.space4
            SymbolGlyph {
                anchors.verticalCenter: parent.verticalCenter
                symbol: "magnifyingglass"
                size: GhostTheme.type9
                weight: Font.DemiBold
                color: control.palette.accentBright
            }
            KitText {
                anchors.verticalCenter: parent.verticalCenter
                text: "Analyzed with: "
                textFormat: Text.PlainText
                color: control.palette.textSecondary
                font.pointSize: GhostTheme.type11
            }
            KitText {
                objectName: "lens-display-name"
                anchors.verticalCenter: parent.verticalCenter
                text: control.page.lensName
                textFormat: Text.PlainText
                color: control.palette.textPrimary
                font.pointSize: GhostTheme.type11
                font.weight: Font.DemiBold
            }
            SymbolGlyph {
                anchors.verticalCenter: parent.verticalCenter
                symbol: "chevron.down"
                size: GhostTheme.type8
                weight: Font.Bold
                color: control.palette.textSecondary
            }
        }
    }

    // The menu, made the first time the pill opens it and kept: a call only read never builds it.
    property QtObject lensMenu: null
    Component {
        id: lensMenuComponent
        Controls.Menu {
            id: lensMenu
            objectName: "lens-menu"
            property var entries: []
            onAboutToShow: entries = control.page.lensMenu()
            Instantiator {
                model: lensMenu.entries
                onObjectAdded: (index, item) => lensMenu.insertItem(index, item)
                onObjectRemoved: (index, item) => lensMenu.removeItem(item)
                delegate: Controls.MenuItem {
                    id: lensItem
                    // A lens's name is the user's text: shown as typed, never as markup.
                    contentItem: Text {
                        leftPadding: lensItem.indicator ? lensItem.indicator.width + lensItem.spacing : 0
                        text: lensItem.text
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        verticalAlignment: Text.AlignVCenter
                        color: lensItem.palette.windowText
                        font: lensItem.font
                    }
                    objectName: "lens-item-" + (modelData.id.length > 0 ? modelData.id : "standard")
                    text: modelData.name
                    checkable: true
                    checked: modelData.checked
                    Accessible.name: modelData.name
                    onTriggered: control.page.chooseLens(modelData.id)
                }
            }
        }
    }
}
