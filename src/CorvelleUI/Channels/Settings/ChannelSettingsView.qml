import QtQuick
import QtQuick.Controls as Controls
import CorvelleUI

// A channel's Settings tab: the rail of seven sections beside the chosen section's card, or
// the failure card with Retry while the load failed. Loads each time it is shown while its
// model has not loaded yet. Every member sees every section; a member who cannot manage the
// channel sees them read-only.
Item {
    id: view
    property hubPalette colors: HubPalettes.day
    required property var settings
    // The section shown; the view's own state, kept across loads.
    property string section: "members"
    readonly property var sections: [
        { raw: "members", title: "Members", symbol: "person.2" },
        { raw: "invites", title: "Invites", symbol: "envelope" },
        { raw: "meetingTypes", title: "Meeting types", symbol: "square.grid.2x2" },
        { raw: "lenses", title: "Lenses", symbol: "camera.aperture" },
        { raw: "policies", title: "Policies", symbol: "slider.horizontal.3" },
        { raw: "reports", title: "Reports", symbol: "doc.text.magnifyingglass" },
        { raw: "dangerZone", title: "Danger zone", symbol: "exclamationmark.triangle" }
    ]
    // ChannelsLoadPhase: idle, loading, loaded, failed. The model is gone (null) for the moment
    // between its page's end and this view's.
    readonly property bool failed: settings !== null && settings.phase === 3
    objectName: "channel-settings"

    function loadIfNeeded() {
        if (visible && settings !== null && !settings.hasLoaded)
            settings.load()
    }
    Component.onCompleted: loadIfNeeded()
    onVisibleChanged: loadIfNeeded()

    HubCardBackground {
        id: failureCard
        anchors.fill: parent
        visible: view.failed
        palette: view.colors
        radius: GhostTheme.radius15
        Column {
            anchors.centerIn: parent
            spacing: GhostTheme.space10
            KitText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Couldn't load settings."
                textFormat: Text.PlainText
                color: view.colors.textSecondary
                font.pointSize: GhostTheme.type13
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            SettingsPillButton {
                objectName: "channel-settings-retry"
                anchors.horizontalCenter: parent.horizontalCenter
                colors: view.colors
                kind: "accent"
                implicitHeight: 28
                text: "Retry"
                accessibleName: "Retry loading settings"
                onClicked: view.settings.load()
            }
        }
    }

    Item {
        anchors.fill: parent
        visible: !view.failed

        Column {
            id: rail
            objectName: "channel-settings-rail"
            width: 160
            spacing: GhostTheme.space3
            Accessible.role: Accessible.List
            Accessible.name: "Sections"
            Repeater {
                model: view.sections
                HubButton {
                    id: railRow
                    required property var modelData
                    readonly property bool isSelected: view.section === modelData.raw
                    objectName: "channel-settings-rail-" + modelData.raw
                    width: rail.width
                    height: 32
                    text: modelData.title
                    selected: isSelected
                    onClicked: view.section = modelData.raw
                    background: Rectangle {
                        radius: GhostTheme.radius8
                        visible: railRow.isSelected
                        color: Qt.rgba(view.colors.royal.r, view.colors.royal.g, view.colors.royal.b,
                                       view.colors.isDark ? 0.22 : 0.12)
                        border.width: 1
                        border.color: Qt.rgba(view.colors.royal.r, view.colors.royal.g, view.colors.royal.b, 0.25)
                    }
                    contentItem: Row {
                        leftPadding: GhostTheme.space10
                        spacing: GhostTheme.space9
                        SymbolGlyph {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 16
                            horizontalAlignment: Text.AlignHCenter
                            symbol: railRow.modelData.symbol
                            size: GhostTheme.type12
                            color: railRow.isSelected ? view.colors.royal : view.colors.textSecondary
                        }
                        KitText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: railRow.modelData.title
                            textFormat: Text.PlainText
                            color: railRow.isSelected ? view.colors.textPrimary : view.colors.textSecondary
                            font.pointSize: GhostTheme.type12_5
                            font.weight: Font.Medium
                            font.letterSpacing: 0.1
                        }
                    }
                }
            }
        }

        HubCardBackground {
            id: card
            objectName: "channel-settings-card"
            anchors.left: rail.right
            anchors.leftMargin: GhostTheme.space20
            anchors.right: parent.right
            anchors.top: parent.top
            height: Math.min(parent.height - 8, pane.implicitHeight + 32)
            palette: view.colors
            radius: GhostTheme.radius15
            // The section scrolls inside its card when taller than the window (an open editor).
            Flickable {
                id: scroller
                objectName: "channel-settings-scroll"
                anchors.fill: parent
                anchors.margins: GhostTheme.space16
                contentWidth: width
                contentHeight: pane.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                Controls.ScrollBar.vertical: Controls.ScrollBar { policy: Controls.ScrollBar.AsNeeded }

                // Keyboard focus reaching a control of the section above or below what the card
                // shows scrolls it in, so that what is typed into is seen, and reads as shown
                // to assistive technology. A control inside a list or a scrolled field is brought
                // in with that frame, as much of it as the card can show.
                readonly property Item focused: view.Window.activeFocusItem
                onFocusedChanged: reveal(focused)
                function reveal(item) {
                    let frame = item
                    let at = item
                    while (at !== null && at !== pane) {
                        if (at.clip)
                            frame = at
                        at = at.parent
                    }
                    if (at === null)
                        return
                    // With a little room around it, so that its edge and focus ring show.
                    const top = frame.mapToItem(pane, 0, 0).y - 8
                    const bottom = top + Math.min(frame.height + 16, height)
                    let y = contentY
                    if (top < contentY)
                        y = top
                    else if (bottom > contentY + height)
                        y = bottom - height
                    contentY = Math.max(0, Math.min(y, contentHeight - height))
                }
                Column {
                    id: pane
                    width: scroller.width
                    spacing: 0
                    readonly property real listHeight: Math.max(120, view.height - 140)
                    KitText {
                        objectName: "channel-settings-header"
                        text: view.sections.find(s => s.raw === view.section).title.toUpperCase()
                        textFormat: Text.PlainText
                        color: view.colors.textSecondary
                        font.pointSize: GhostTheme.type11
                        font.weight: Font.DemiBold
                        font.letterSpacing: 1.6
                        Accessible.role: Accessible.Heading
                        Accessible.name: view.sections.find(s => s.raw === view.section).title
                    }
                    Item { width: 1; height: 12 }
                    Loader {
                        width: pane.width
                        active: view.settings !== null
                        sourceComponent: {
                            switch (view.section) {
                            case "invites": return invitesPane
                            case "meetingTypes": return meetingTypesPane
                            case "lenses": return lensesPane
                            case "policies": return policiesPane
                            case "reports": return reportsPane
                            case "dangerZone": return dangerZonePane
                            default: return membersPane
                            }
                        }
                    }
                }
            }
        }
    }

    Component {
        id: membersPane
        MembersSection { colors: view.colors; settings: view.settings; listHeight: pane.listHeight }
    }
    Component {
        id: invitesPane
        InvitesSection { colors: view.colors; settings: view.settings; listHeight: pane.listHeight }
    }
    Component {
        id: meetingTypesPane
        MeetingTypesSection { colors: view.colors; settings: view.settings; listHeight: pane.listHeight }
    }
    Component {
        id: lensesPane
        LensesSection { colors: view.colors; settings: view.settings; listHeight: pane.listHeight }
    }
    Component {
        id: policiesPane
        PoliciesSection { colors: view.colors; settings: view.settings }
    }
    Component {
        id: reportsPane
        ReportsSection { colors: view.colors; settings: view.settings; listHeight: pane.listHeight }
    }
    Component {
        id: dangerZonePane
        DangerZoneSection { colors: view.colors; settings: view.settings }
    }
}
