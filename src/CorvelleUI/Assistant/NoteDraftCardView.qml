import QtQuick
import CorvelleUI

// A note the companion proposes: its title, its body drawn as a reply (e-mail and event drafts in
// it as chips, one nested note card at most), and "Save note" with "Dismiss". The save goes through
// `saveHandler` (→ whether it saved); a failure shows "Couldn't save — try again." and the button
// stays for a retry. Saved is decided outside, through `isSaved`.
Item {
    id: card
    property hubPalette palette: HubPalettes.day
    property string title
    property string noteBody
    property bool isSaved: false
    // A function taking nothing and returning whether the note was saved.
    property var saveHandler: null
    property int nestingLevel: 1
    readonly property color noteErrorRed: Qt.rgba(0.86, 0.34, 0.34, 1)

    objectName: "note-card"
    implicitHeight: stack.implicitHeight + 24

    NoteDraftCard {
        id: model
        isSaved: card.isSaved
        saver: card.saveHandler
    }

    Rectangle {
        anchors.fill: parent
        radius: GhostTheme.radius12
        antialiasing: true
        color: GhostTheme.shade(card.palette.accent, card.palette.isDark ? 0.12 : 0.08)
        border.width: 1
        border.color: GhostTheme.shade(card.palette.accent, 0.35)
    }

    Column {
        id: stack
        x: 12
        y: 12
        width: card.width - 24
        spacing: GhostTheme.space8

        Row {
            spacing: GhostTheme.space6
            SymbolGlyph {
                anchors.verticalCenter: parent.verticalCenter
                symbol: "note.text"
                size: GhostTheme.type12
                weight: Font.DemiBold
                color: card.palette.accent
            }
            Text {
                objectName: "note-card-title"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, stack.width - 24)
                text: card.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: card.palette.textPrimary
                font.pointSize: GhostTheme.type13_5
                font.weight: Font.DemiBold
            }
        }

        Loader {
            id: body
            objectName: "note-card-body"
            width: stack.width
            source: "ZibboMarkdownView.qml"
            onLoaded: {
                item.nestingLevel = card.nestingLevel
                item.palette = Qt.binding(() => card.palette)
                item.text = Qt.binding(() => card.noteBody)
            }
        }

        Row {
            objectName: "note-card-actions"
            visible: model.showsActions
            spacing: GhostTheme.space10

            Item {
                id: saveButton
                objectName: "note-card-save"
                implicitWidth: saveLabel.implicitWidth + 24
                implicitHeight: saveLabel.implicitHeight + 12
                anchors.verticalCenter: parent.verticalCenter
                enabled: !card.isSaved
                Accessible.role: Accessible.Button
                Accessible.name: model.saveLabel
                Accessible.onPressAction: model.save()

                Rectangle {
                    anchors.fill: parent
                    radius: height / 2
                    antialiasing: true
                    opacity: card.isSaved ? 0.55 : 1
                    gradient: Gradient {
                        GradientStop { position: 0; color: HubPalettes.royalGradient[0] }
                        GradientStop { position: 1; color: HubPalettes.royalGradient[1] }
                    }
                }
                Row {
                    id: saveLabel
                    anchors.centerIn: parent
                    spacing: GhostTheme.space5
                    // The pencil turns into the check mark with a short cross-fade once saved.
                    SymbolSwap {
                        objectName: "note-card-save-symbol"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 10
                        height: 10
                        symbol: model.saveSymbol
                        color: "white"
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: model.saveLabel
                        textFormat: Text.PlainText
                        color: "white"
                        font.pointSize: GhostTheme.type11_5
                        font.weight: Font.DemiBold
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: model.save()
                }
            }

            Text {
                objectName: "note-card-dismiss"
                anchors.verticalCenter: parent.verticalCenter
                visible: model.showsDismiss
                text: "Dismiss"
                textFormat: Text.PlainText
                color: card.palette.textTertiary
                font.pointSize: GhostTheme.type11_5
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: model.dismiss()
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: model.dismiss()
                }
            }

            Text {
                objectName: "note-card-error"
                anchors.verticalCenter: parent.verticalCenter
                visible: model.errorText !== ""
                text: model.errorText
                textFormat: Text.PlainText
                color: card.noteErrorRed
                font.pointSize: GhostTheme.type11
            }
        }
    }
}
