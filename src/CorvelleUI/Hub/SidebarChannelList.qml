import QtQuick
import CorvelleUI

// The sidebar's team channels: the "CHANNELS" header, then the sign-in hint while signed out
// (or while accounts are off, when there is no channel list at all), the retry row after a
// failed load, else the channel rows with their unseen badges and the inline new-channel form.
// It keeps no state: the list, the form's name, its open state and its error live in the
// channel list model, the selection in the shell model.
Column {
    id: block
    // The channel list model (ChannelsViewModel); null without accounts.
    property QtObject channels: null
    property QtObject shellModel: null
    property QtObject account: null
    property hubPalette palette: HubPalettes.day

    readonly property bool signedIn: channels !== null && account !== null && account.isSignedIn
    readonly property bool failed: signedIn && channels.phase === 3
    readonly property string selectedID: shellModel ? shellModel.selectedChannelID : ""
    readonly property color errorAmber: Qt.rgba(0.85, 0.55, 0.28, 1)

    width: parent ? parent.width : 168
    spacing: GhostTheme.space6

    Item { width: 1; height: 8 }
    Rectangle {
        objectName: "channels-rule"
        width: parent.width
        height: 1
        color: block.palette.cardHairline
    }
    KitText {
        objectName: "channels-header"
        leftPadding: GhostTheme.space10
        topPadding: GhostTheme.space4
        text: "CHANNELS"
        textFormat: Text.PlainText
        color: block.palette.textSecondary
        font.pointSize: GhostTheme.type10
        font.weight: Font.DemiBold
        font.letterSpacing: 1.4
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    // Signed out, or no accounts: the way to the account settings.
    HubButton {
        id: signInRow
        objectName: "channels-sign-in"
        visible: !block.signedIn
        width: parent.width
        height: 32
        leftPadding: GhostTheme.space10
        rightPadding: GhostTheme.space10
        text: "Sign in to use channels"
        contentItem: KitText {
            text: signInRow.text
            textFormat: Text.PlainText
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            color: block.palette.textTertiary
            font.pointSize: GhostTheme.type12
            Accessible.ignored: true
        }
        onClicked: {
            if (!block.shellModel)
                return
            block.shellModel.clearChannelSelection()
            block.shellModel.navigate("settings")
            block.shellModel.showSettingsSection("account")
        }
    }

    HubButton {
        id: retryRow
        objectName: "channels-retry"
        visible: block.failed
        width: parent.width
        height: 30
        leftPadding: GhostTheme.space10
        rightPadding: GhostTheme.space10
        text: "Couldn't load — Retry"
        contentItem: KitText {
            text: retryRow.text
            textFormat: Text.PlainText
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            color: block.palette.textTertiary
            font.pointSize: GhostTheme.type12
            Accessible.ignored: true
        }
        onClicked: block.channels.load()
    }

    ListView {
        id: rows
        objectName: "channels-rows"
        visible: block.signedIn && !block.failed
        width: parent.width
        // Rows of 32 with 2 between them, at most 200 high; the rest scrolls.
        height: Math.min(count * 32 + Math.max(0, count - 1) * 2, 200)
        clip: true
        spacing: GhostTheme.space2
        boundsBehavior: Flickable.StopAtBounds
        model: block.signedIn ? block.channels.channelList : null
        delegate: HubButton {
            id: row
            required property string rowId
            required property string name
            required property int unseenCount
            readonly property bool isSelected: block.selectedID === rowId
            objectName: "channel-row-" + rowId
            width: rows.width
            height: 32
            leftPadding: GhostTheme.space10
            rightPadding: GhostTheme.space10
            accessibleName: "Channel " + name
            selected: isSelected
            background: Rectangle {
                visible: row.selected
                radius: GhostTheme.radius8
                antialiasing: true
                color: Qt.rgba(block.palette.royal.r, block.palette.royal.g, block.palette.royal.b,
                               block.palette.isDark ? 0.22 : 0.12)
                border.width: 1
                border.color: Qt.rgba(block.palette.royal.r, block.palette.royal.g, block.palette.royal.b, 0.25)
            }
            contentItem: Item {
                SymbolGlyph {
                    id: hash
                    width: 16
                    anchors.verticalCenter: parent.verticalCenter
                    horizontalAlignment: Text.AlignHCenter
                    symbol: "number"
                    size: GhostTheme.type12
                    color: row.selected ? block.palette.royal : block.palette.textSecondary
                }
                KitText {
                    objectName: "channel-name"
                    anchors.left: hash.right
                    anchors.leftMargin: GhostTheme.space9
                    anchors.right: badge.visible ? badge.left : parent.right
                    anchors.rightMargin: badge.visible ? 9 : 0
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: row.selected ? block.palette.textPrimary : block.palette.textSecondary
                    font.pointSize: GhostTheme.type13
                    font.weight: Font.Medium
                    font.letterSpacing: 0.1
                    Accessible.ignored: true
                }
                Rectangle {
                    id: badge
                    objectName: "channel-badge-" + row.rowId
                    visible: row.unseenCount >= 1
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(18, count.implicitWidth + 12)
                    height: 18
                    radius: height / 2
                    color: block.palette.royal
                    Accessible.role: Accessible.StaticText
                    Accessible.name: row.unseenCount + " unseen mentions"
                    KitText {
                        id: count
                        anchors.centerIn: parent
                        // In full: no cap, no grouping.
                        text: String(row.unseenCount)
                        textFormat: Text.PlainText
                        color: "white"
                        font.pointSize: GhostTheme.type10_5
                        font.weight: Font.DemiBold
                        Accessible.ignored: true
                    }
                }
            }
            onClicked: if (block.shellModel) block.shellModel.selectChannel(rowId)
        }
    }

    HubButton {
        id: newChannelRow
        objectName: "channels-new"
        visible: block.signedIn && !block.failed && !block.channels.isPresentingNewChannel
        width: parent.width
        height: 30
        leftPadding: GhostTheme.space10
        rightPadding: GhostTheme.space10
        text: "New channel"
        contentItem: Row {
            spacing: GhostTheme.space9
            SymbolGlyph {
                width: 16
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignHCenter
                symbol: "plus"
                size: GhostTheme.type11
                weight: Font.DemiBold
                color: block.palette.textTertiary
            }
            KitText {
                anchors.verticalCenter: parent.verticalCenter
                text: newChannelRow.text
                textFormat: Text.PlainText
                color: block.palette.textTertiary
                font.pointSize: GhostTheme.type12_5
                Accessible.ignored: true
            }
        }
        onClicked: block.channels.isPresentingNewChannel = true
    }

    Column {
        id: form
        objectName: "channels-form"
        visible: block.signedIn && !block.failed && block.channels.isPresentingNewChannel
        width: parent.width
        leftPadding: GhostTheme.space10
        rightPadding: GhostTheme.space10
        topPadding: GhostTheme.space4
        spacing: GhostTheme.space6

        KitBareTextField {
            id: nameField
            objectName: "channels-name-field"
            width: form.width - form.leftPadding - form.rightPadding
            height: 28
            leftPadding: GhostTheme.space10
            rightPadding: GhostTheme.space10
            verticalAlignment: TextInput.AlignVCenter
            text: block.channels ? block.channels.newChannelName : ""
            onTextEdited: block.channels.newChannelName = text
            placeholderText: "Channel name"
            placeholderTextColor: block.palette.textTertiary
            color: block.palette.textPrimary
            font.pointSize: GhostTheme.type12_5
            selectByMouse: true
            Accessible.role: Accessible.EditableText
            Accessible.name: "New channel name"
            background: Rectangle {
                radius: GhostTheme.radius8
                antialiasing: true
                color: block.palette.isDark ? Qt.rgba(1, 1, 1, 0.08) : "white"
                border.width: 1
                border.color: block.palette.cardHairline
            }
            // Return creates, unless a creation runs; no key closes the form.
            Keys.onReturnPressed: form.create()
            Keys.onEnterPressed: form.create()
        }

        Row {
            spacing: GhostTheme.space8
            HubButton {
                id: createButton
                objectName: "channels-create"
                height: 26
                leftPadding: GhostTheme.space12
                rightPadding: GhostTheme.space12
                text: "Create"
                accessibleName: "Create channel"
                enabled: block.channels !== null && !block.channels.isCreating
                background: Rectangle {
                    radius: height / 2
                    color: block.palette.royal
                    opacity: createButton.enabled ? 1 : 0.5
                }
                contentItem: KitText {
                    text: createButton.text
                    textFormat: Text.PlainText
                    verticalAlignment: Text.AlignVCenter
                    color: "white"
                    font.pointSize: GhostTheme.type11_5
                    font.weight: Font.DemiBold
                    Accessible.ignored: true
                }
                onClicked: form.create()
            }
            HubButton {
                id: cancelButton
                objectName: "channels-cancel"
                height: 26
                text: "Cancel"
                accessibleName: "Cancel new channel"
                contentItem: KitText {
                    text: cancelButton.text
                    textFormat: Text.PlainText
                    verticalAlignment: Text.AlignVCenter
                    color: block.palette.textSecondary
                    font.pointSize: GhostTheme.type11_5
                    font.weight: Font.Medium
                    Accessible.ignored: true
                }
                onClicked: block.channels.isPresentingNewChannel = false
            }
        }

        KitText {
            objectName: "channels-create-error"
            visible: block.channels !== null && block.channels.createError.length > 0
            width: form.width - form.leftPadding - form.rightPadding
            text: block.channels ? block.channels.createError : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: block.errorAmber
            font.pointSize: GhostTheme.type10_5
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        function create() {
            if (block.channels && !block.channels.isCreating)
                block.channels.createChannel()
        }
    }
}
