import QtQuick
import CorvelleUI

// The card at the top of a new channel's page: "Welcome to #" and the name, "Got it", and the
// four first steps, three of them with a button that opens their tab (the card stays).
Item {
    id: card
    property hubPalette palette: HubPalettes.day
    property QtObject page: null
    property QtObject shell: null

    implicitHeight: column.implicitHeight + 32
    Accessible.role: Accessible.Grouping
    Accessible.name: shell ? shell.welcomeTitle : ""

    HubCardBackground {
        anchors.fill: parent
        palette: card.palette
        radius: GhostTheme.radius15
    }
    Column {
        id: column
        x: 16
        y: 16
        width: card.width - 32
        spacing: GhostTheme.space12

        Item {
            width: parent.width
            height: Math.max(gotIt.height, title.implicitHeight)
            SymbolGlyph {
                id: stars
                anchors.verticalCenter: parent.verticalCenter
                symbol: "sparkles"
                size: GhostTheme.type13
                weight: Font.DemiBold
                color: card.palette.royal
            }
            KitText {
                id: title
                objectName: "channel-welcome-title"
                anchors.left: stars.right
                anchors.leftMargin: GhostTheme.space8
                anchors.right: gotIt.left
                anchors.rightMargin: GhostTheme.space8
                anchors.verticalCenter: parent.verticalCenter
                text: card.shell ? card.shell.welcomeTitle : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: card.palette.textPrimary
                font.pointSize: GhostTheme.type15
                font.weight: Font.Bold
                font.letterSpacing: -0.3
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            HubButton {
                id: gotIt
                objectName: "channel-welcome-got-it"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: "Got it"
                contentItem: Item {
                    implicitWidth: gotItText.implicitWidth + 24
                    implicitHeight: 26
                    Rectangle {
                        anchors.fill: parent
                        radius: height / 2
                        antialiasing: true
                        color: Qt.rgba(card.palette.royal.r, card.palette.royal.g, card.palette.royal.b, 0.12)
                        border.width: 1
                        border.color: Qt.rgba(card.palette.royal.r, card.palette.royal.g, card.palette.royal.b, 0.35)
                    }
                    KitText {
                        id: gotItText
                        anchors.centerIn: parent
                        text: gotIt.text
                        textFormat: Text.PlainText
                        color: card.palette.royal
                        font.pointSize: GhostTheme.type11_5
                        font.weight: Font.DemiBold
                        Accessible.ignored: true
                    }
                }
                onClicked: if (card.page) card.page.dismissWelcome()
            }
        }

        Column {
            width: parent.width
            spacing: GhostTheme.space8
            Repeater {
                model: card.shell ? card.shell.welcomeSteps : []
                Item {
                    id: step
                    required property var modelData
                    width: parent.width
                    height: Math.max(stepText.implicitHeight, badge.height, stepButton.visible ? stepButton.height : 0)
                    Rectangle {
                        id: badge
                        width: 18
                        height: 18
                        radius: GhostTheme.radius9
                        antialiasing: true
                        color: card.palette.royal
                        Accessible.ignored: true
                        KitText {
                            anchors.centerIn: parent
                            text: step.modelData.number
                            textFormat: Text.PlainText
                            color: "white"
                            font.pointSize: GhostTheme.type10_5
                            font.weight: Font.Bold
                            Accessible.ignored: true
                        }
                    }
                    KitText {
                        id: stepText
                        objectName: "channel-welcome-step-" + step.modelData.number
                        anchors.left: badge.right
                        anchors.leftMargin: GhostTheme.space8
                        anchors.right: stepButton.visible ? stepButton.left : parent.right
                        anchors.rightMargin: stepButton.visible ? 8 : 0
                        text: step.modelData.text
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: card.palette.textSecondary
                        font.pointSize: GhostTheme.type12_5
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    HubButton {
                        id: stepButton
                        objectName: step.modelData.identifier
                        visible: step.modelData.label.length > 0
                        anchors.right: parent.right
                        text: step.modelData.label
                        contentItem: Item {
                            implicitWidth: stepLabel.implicitWidth + 20
                            implicitHeight: 24
                            Rectangle {
                                anchors.fill: parent
                                radius: height / 2
                                antialiasing: true
                                color: Qt.rgba(card.palette.royal.r, card.palette.royal.g, card.palette.royal.b, 0.10)
                                border.width: 1
                                border.color: Qt.rgba(card.palette.royal.r, card.palette.royal.g, card.palette.royal.b, 0.30)
                            }
                            KitText {
                                id: stepLabel
                                anchors.centerIn: parent
                                text: stepButton.text
                                textFormat: Text.PlainText
                                color: card.palette.royal
                                font.pointSize: GhostTheme.type11
                                font.weight: Font.DemiBold
                                Accessible.ignored: true
                            }
                        }
                        onClicked: if (card.page) card.page.subTab = step.modelData.tab
                    }
                }
            }
        }
    }
}
