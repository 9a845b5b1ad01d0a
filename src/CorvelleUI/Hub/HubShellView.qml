import QtQuick
import QtQuick.Window
import CorvelleUI

// The hub window's shell: the page wash and the aurora behind a floating sidebar (brand, the
// seven sections, the channel block, Settings, the update pill) and, right of it, the page of
// the chosen section, at most 1180 wide and centred in the space left. Each section's page is
// made the first time the section shows and kept while the shell lives, so coming back keeps
// its scroll and drafts; each time a section comes on screen its page's on-screen action runs.
// A section without a registered page shows the placeholder; modes is the shell's own page.
Item {
    id: shell
    // The root view hands both in when it makes the shell.
    property QtObject shellModel: null
    property QtObject pages: null
    property string ghostName: "Zib"
    // null follows the desktop's setting (`systemReduceMotion`).
    property var reduceMotion: null
    property bool systemReduceMotion: false
    // Whether the window is drawn in software, where the backdrop rests.
    property bool drawsInSoftware: false
    readonly property bool effectiveReduceMotion: reduceMotion === null || reduceMotion === undefined
        ? systemReduceMotion : reduceMotion === true
    property QtObject updateAvailable: null
    // Home's statistics: observed by the shell, handed to no page of its own.
    property QtObject homeViewModel: null
    property QtObject links: null
    property QtObject account: null
    // The channel list model; null without accounts.
    property QtObject channels: null
    readonly property hubPalette palette: shellModel ? shellModel.palette : HubPalettes.day
    readonly property string section: shellModel ? shellModel.section : ""
    readonly property bool channelOpen: shellModel ? shellModel.selectedChannelID.length > 0 : false
    // The open channel while the list holds it; its page covers the section's.
    readonly property string shownChannel: {
        if (channels === null || !channelOpen)
            return ""
        void channels.channels // read again when the list changes
        return channels.channelName(shellModel.selectedChannelID).length > 0 ? shellModel.selectedChannelID : ""
    }
    readonly property bool windowShown: Window.window !== null && Window.window.visible
    readonly property bool showsUpdate: updateAvailable !== null && updateAvailable.version.length > 0
        && updateAvailable.downloadURL.toString().length > 0
    readonly property var sectionOrder: ["zibbo", "home", "library", "notepad", "calls", "modes", "dictionary", "settings"]

    implicitWidth: 1200
    implicitHeight: 820

    // Signing out closes an open channel at once.
    readonly property bool signedIn: account ? account.isSignedIn : true
    onSignedInChanged: if (!signedIn && shellModel) shellModel.clearChannelSelection()

    // Whether a made page holds text the user typed that lives nowhere else (its own
    // `holdsTypedText`): the window is then kept while closed.
    function holdsTypedText() {
        for (var i = 0; i < pageRepeater.count; ++i) {
            var holder = pageRepeater.itemAt(i)
            if (holder && holder.item && holder.item.holdsTypedText === true)
                return true
        }
        return false
    }
    function pageFor(name) {
        return pageRepeater.itemAt(sectionOrder.indexOf(name))
    }
    // The section whose page is on screen now; empty while a channel covers it.
    property string shownSection: ""
    function sectionShown() {
        if (!pages || channelOpen || section === shownSection || section.length === 0)
            return
        if (shownSection.length > 0)
            pages.pageHidden(shownSection)
        shownSection = section
        var holder = pageFor(section)
        if (holder) {
            holder.make()
            focusPage(holder)
        }
        pages.pageShown(section)
    }
    // A page that opens on a field (a search, an editor) names it `initialFocus`: it takes the
    // keyboard at each show, so the user types there at once.
    function focusPage(holder) {
        var page = holder.item
        if (page && page.initialFocus)
            page.initialFocus.forceActiveFocus(Qt.OtherFocusReason)
    }
    onSectionChanged: sectionShown()
    onPagesChanged: sectionShown()
    onChannelOpenChanged: {
        if (channelOpen) {
            if (pages && shownSection.length > 0)
                pages.pageHidden(shownSection)
            shownSection = ""
        } else
            sectionShown()
    }
    Component.onCompleted: sectionShown()

    // The page wash is the window's own clear colour while the shell shows: the same pixels as
    // a rectangle over the whole window, without a window-sized layer in every frame (on a
    // processor-drawn desktop, 3 ms a frame).
    Binding {
        objectName: "page-wash"
        target: shell.Window.window
        property: "color"
        value: shell.palette.pageWash
        when: shell.Window.window !== null
    }
    AuroraBackground {
        objectName: "shell-aurora"
        anchors.fill: parent
        palette: shell.palette
        reduceMotionOverride: shell.reduceMotion
        systemReduceMotion: shell.systemReduceMotion
        drawnInSoftware: shell.drawsInSoftware
    }

    Item {
        id: sidebarColumn
        width: 218
        anchors.top: parent.top
        anchors.bottom: parent.bottom

        // The panel: 18 in from the left, 20 from top and bottom, 200 wide.
        Item {
            id: panel
            objectName: "sidebar"
            x: 18
            y: 20
            width: 200
            height: parent.height - 40

            Repeater {
                model: 12
                Rectangle {
                    required property int index
                    readonly property real spread: (index + 1) * 1.5
                    x: -spread
                    y: 8 - spread
                    width: panel.width + 2 * spread
                    height: panel.height + 2 * spread
                    radius: 22 + spread
                    color: Qt.rgba(shell.palette.cardShadow.r, shell.palette.cardShadow.g, shell.palette.cardShadow.b, 1)
                    opacity: shell.palette.cardShadow.a / 12
                    antialiasing: true
                }
            }
            Rectangle {
                objectName: "sidebar-fill"
                anchors.fill: parent
                radius: GhostTheme.radius22
                antialiasing: true
                color: shell.palette.sidebarFill
                border.width: 1
                border.color: shell.palette.cardHairline
            }

            Column {
                id: sidebarStack
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 0

                Row {
                    objectName: "sidebar-brand"
                    leftPadding: GhostTheme.space6
                    topPadding: GhostTheme.space4
                    spacing: GhostTheme.space8
                    ZibGlyph {
                        width: 24
                        height: 26
                        marble: true
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    KitText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "voxlet"
                        textFormat: Text.PlainText
                        color: shell.palette.textPrimary
                        font.pointSize: GhostTheme.type15
                        font.weight: Font.DemiBold
                        font.letterSpacing: -0.2
                        Accessible.role: Accessible.StaticText
                        Accessible.name: "voxlet"
                    }
                }
                Item { width: 1; height: 26 }
                Column {
                    objectName: "sidebar-navigation"
                    width: parent.width
                    spacing: GhostTheme.space4
                    Repeater {
                        model: shell.shellModel ? shell.shellModel.sidebar : null
                        SidebarItem {
                            visible: group === "navigation"
                            objectName: visible ? "sidebar-" + section : ""
                            palette: shell.palette
                            onClicked: shell.shellModel.navigate(section)
                        }
                    }
                }
                SidebarChannelList {
                    id: channelBlock
                    objectName: "sidebar-channels"
                    width: parent.width
                    channels: shell.channels
                    shellModel: shell.shellModel
                    account: shell.account
                    palette: shell.palette
                }
                Item { width: 1; height: 6 }
                Column {
                    width: parent.width
                    spacing: GhostTheme.space4
                    Repeater {
                        model: shell.shellModel ? shell.shellModel.sidebar : null
                        SidebarItem {
                            visible: group === "settings"
                            objectName: visible ? "sidebar-" + section : ""
                            palette: shell.palette
                            onClicked: shell.shellModel.navigate(section)
                        }
                    }
                }
            }

            SidebarUpdatePill {
                objectName: "sidebar-update-pill"
                visible: shell.showsUpdate
                x: 16
                width: parent.width - 32
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 16 + 10
                palette: shell.palette
                version: shell.updateAvailable ? shell.updateAvailable.version : ""
                downloadURL: shell.updateAvailable ? shell.updateAvailable.downloadURL : ""
                websiteHost: shell.links ? shell.links.websiteHost : ""
                onOpenURL: function(address) { if (shell.links) shell.links.openURL(address) }
            }
        }
    }

    Item {
        id: contentColumn
        objectName: "shell-content"
        anchors.left: sidebarColumn.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom

        Item {
            id: content
            width: Math.min(1180, contentColumn.width)
            height: parent.height
            anchors.horizontalCenter: parent.horizontalCenter

            Repeater {
                id: pageRepeater
                model: shell.sectionOrder
                Loader {
                    id: holder
                    required property string modelData
                    required property int index
                    objectName: "page-" + modelData
                    anchors.fill: parent
                    visible: shell.section === modelData && shell.shownChannel.length === 0
                    // Made once, on the section's first show, and kept.
                    function make() {
                        if (status !== Loader.Null)
                            return
                        var properties = {
                            model: shell.pages.model(modelData),
                            palette: shell.palette,
                            ghostName: shell.ghostName,
                            reduceMotion: shell.effectiveReduceMotion,
                        }
                        if (shell.pages.hasPage(modelData)) {
                            setSource(shell.pages.view(modelData), properties)
                        } else if (modelData === "modes") {
                            setSource(Qt.resolvedUrl("HubModesPage.qml"), properties)
                        } else {
                            properties.title = titleOf(modelData)
                            setSource(Qt.resolvedUrl("HubPlaceholderPage.qml"), properties)
                        }
                    }
                    // The first section may come on screen before its holder exists.
                    Component.onCompleted: if (shell.shownSection === modelData) make()
                    function titleOf(name) {
                        var sidebar = shell.shellModel.sidebar
                        var row = sidebar.rowOf(name)
                        return row >= 0 ? sidebar.valueAt(row, "title") : name
                    }
                    onLoaded: {
                        item.palette = Qt.binding(function() { return shell.palette })
                        item.ghostName = Qt.binding(function() { return shell.ghostName })
                        item.reduceMotion = Qt.binding(function() { return shell.effectiveReduceMotion })
                        // A page with a moving stage rests it where the window is drawn in software.
                        if ("drawsInSoftware" in item)
                            item.drawsInSoftware = Qt.binding(function() { return shell.drawsInSoftware })
                    }
                }
            }

            // One page per channel opened while the window lives, the open one on show.
            ListModel { id: openedChannels }
            Repeater {
                id: channelPages
                // The hub, by a name the page's own "shell" (its frame's model) does not hide.
                readonly property Item hub: shell
                model: openedChannels
                ChannelPageView {
                    // The model's channel id is the view's own: it finds its page model by it. (An
                    // alias cannot be a required property a delegate is made with.)
                    channelID: model.channelID
                    objectName: "channel-page-" + channelID
                    anchors.fill: parent
                    visible: channelPages.hub.shownChannel === channelID
                    palette: channelPages.hub.palette
                    channels: channelPages.hub.channels
                    reduceMotion: channelPages.hub.effectiveReduceMotion
                }
            }
        }
    }

    // The open channel's page follows the window: shown, it loads and joins the channel's feed;
    // left or hidden, its feed stops.
    property string liveChannel: ""
    function followChannel() {
        var wanted = windowShown ? shownChannel : ""
        if (wanted === liveChannel)
            return
        if (liveChannel.length > 0 && channels)
            channels.pageHidden(liveChannel)
        liveChannel = wanted
        if (wanted.length === 0)
            return
        var known = false
        for (var i = 0; i < openedChannels.count; ++i)
            known = known || openedChannels.get(i).channelID === wanted
        if (!known)
            openedChannels.append({ channelID: wanted })
        channels.pageShown(wanted)
    }
    onShownChannelChanged: followChannel()
    onWindowShownChanged: followChannel()
}
