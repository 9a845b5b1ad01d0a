import QtQuick
import CorvelleUI

// The settings page: "Settings." over "Small on purpose.", then the list of the eight sections
// (160 wide) beside the cards of the one on show in a scroll area, all in one column 640 wide,
// centred and pinned to the top. The page's model holds the section on show; choosing an entry
// of the list shows its section.
Item {
    id: page
    required property QtObject model
    required property hubPalette palette
    required property string ghostName
    required property bool reduceMotion

    Column {
        id: column
        objectName: "settings-column"
        width: 640
        // In from the left as every page's header is.
        anchors.left: parent.left
        anchors.leftMargin: GhostTheme.space28
        anchors.top: parent.top
        anchors.topMargin: GhostTheme.space24
        anchors.bottom: parent.bottom
        spacing: 0

        HubPageHeader {
            objectName: "settings-header"
            width: parent.width
            palette: page.palette
            title: "Settings."
            subtitle: "Small on purpose."
        }
        Item { width: 1; height: 18 }
        Row {
            id: body
            spacing: GhostTheme.space20
            height: column.height - y

            Column {
                id: sectionList
                objectName: "settings-sections"
                width: 160
                spacing: GhostTheme.space3
                Accessible.role: Accessible.List
                Accessible.name: "Settings sections"
                Repeater {
                    model: page.model.sections
                    HubButton {
                        id: entry
                        required property var modelData
                        objectName: "settings-section-" + modelData.section
                        width: sectionList.width
                        height: 32
                        leftPadding: GhostTheme.space10
                        rightPadding: GhostTheme.space10
                        accessibleName: modelData.title
                        selected: page.model.section === modelData.section
                        onClicked: page.model.chooseSection(modelData.section)
                        background: Rectangle {
                            objectName: "settings-selection"
                            visible: entry.selected
                            radius: GhostTheme.radius8
                            antialiasing: true
                            color: Qt.rgba(page.palette.royal.r, page.palette.royal.g, page.palette.royal.b,
                                page.palette.isDark ? 0.22 : 0.12)
                            border.width: 1
                            border.color: Qt.rgba(page.palette.royal.r, page.palette.royal.g, page.palette.royal.b, 0.25)
                        }
                        contentItem: Row {
                            spacing: GhostTheme.space9
                            SymbolGlyph {
                                width: 16
                                anchors.verticalCenter: parent.verticalCenter
                                horizontalAlignment: Text.AlignHCenter
                                symbol: entry.modelData.symbol
                                size: GhostTheme.type12
                                color: entry.selected ? page.palette.royal : page.palette.textSecondary
                            }
                            KitText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: entry.modelData.title
                                textFormat: Text.PlainText
                                color: entry.selected ? page.palette.textPrimary : page.palette.textSecondary
                                font.pointSize: GhostTheme.type12_5
                                font.weight: Font.Medium
                                font.letterSpacing: 0.1
                                Accessible.ignored: true
                            }
                        }
                    }
                }
            }

            Flickable {
                id: scroller
                objectName: "settings-scroll"
                width: column.width - sectionList.width - body.spacing
                height: body.height
                clip: true
                contentWidth: width
                contentHeight: sectionContent.height + 24
                boundsBehavior: Flickable.StopAtBounds
                Loader {
                    id: sectionContent
                    objectName: "settings-section-content"
                    width: scroller.width
                    sourceComponent: {
                        switch (page.model.section) {
                        case "general":
                            return generalSection
                        case "hotkeys":
                            return hotkeySection
                        case "microphone":
                            return microphoneSection
                        case "calls":
                            return callsSection
                        case "privacy":
                            return privacySection
                        case "account":
                            return accountSection
                        case "google":
                            return googleSection
                        case "about":
                            return aboutSection
                        default:
                            return null
                        }
                    }
                    onLoaded: scroller.contentY = 0
                }
            }
        }
    }

    Component {
        id: generalSection
        GeneralSection {
            pageModel: page.model
            palette: page.palette
        }
    }
    Component {
        id: hotkeySection
        HotkeySection {
            pageModel: page.model
            palette: page.palette
            ghostName: page.ghostName
        }
    }
    Component {
        id: microphoneSection
        MicrophoneSection {
            pageModel: page.model
            palette: page.palette
        }
    }
    Component {
        id: callsSection
        CallsSection {
            pageModel: page.model
            palette: page.palette
            ghostName: page.ghostName
        }
    }
    Component {
        id: privacySection
        PrivacySection {
            pageModel: page.model
            palette: page.palette
        }
    }
    Component {
        id: accountSection
        AccountSection {
            pageModel: page.model
            palette: page.palette
        }
    }
    Component {
        id: googleSection
        GoogleSection {
            pageModel: page.model
            palette: page.palette
        }
    }
    Component {
        id: aboutSection
        AboutSection {
            pageModel: page.model
            palette: page.palette
        }
    }
}
