import QtQuick
import QtQuick.Controls
import CorvelleUI

// A channel page's Reports tab: an activity indicator while the first load runs, "Couldn't load
// reports." with Retry, or the list: the "REPORTS" header with Generate, the generate card while
// it is open, and the reports newest first in a lazy list (or the empty sentence); a row opens
// its report in the detail sheet. The tab loads when it comes on screen until a load has worked.
Item {
    id: view
    required property QtObject reports
    property hubPalette palette: HubPalettes.day
    property color amber: Qt.rgba(0.85, 0.55, 0.28, 1)
    // ChannelsLoadPhase: idle 0, loading 1, loaded 2, failed 3.
    readonly property int phase: reports.phase

    objectName: "channel-reports-view"

    function appeared() {
        if (!view.reports.hasLoadedOnce)
            view.reports.load()
    }
    onVisibleChanged: if (visible) appeared()
    Component.onCompleted: if (visible) appeared()

    Item {
        objectName: "channel-reports-loading"
        visible: view.phase === 0 || view.phase === 1
        anchors.fill: parent
        BusyIndicator {
            anchors.centerIn: parent
            width: 24
            height: 24
            running: parent.visible
        }
    }

    Column {
        objectName: "channel-reports-failed"
        visible: view.phase === 3
        anchors.centerIn: parent
        spacing: GhostTheme.space10
        KitText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Couldn't load reports."
            textFormat: Text.PlainText
            color: view.palette.textSecondary
            font.pointSize: GhostTheme.type13
        }
        HubButton {
            objectName: "channel-reports-retry"
            anchors.horizontalCenter: parent.horizontalCenter
            accessibleName: "Retry loading reports"
            contentItem: RetryCapsuleLabel { palette: view.palette }
            onClicked: view.reports.load()
        }
    }

    Column {
        id: listState
        visible: view.phase === 2
        anchors.fill: parent
        spacing: GhostTheme.space14

        Item {
            width: listState.width
            height: 30
            KitText {
                anchors.verticalCenter: parent.verticalCenter
                text: "REPORTS"
                textFormat: Text.PlainText
                color: view.palette.textSecondary
                font.pointSize: GhostTheme.type11
                font.weight: Font.DemiBold
                font.letterSpacing: 1.6
            }
            HubButton {
                objectName: "channel-reports-generate"
                anchors.right: parent.right
                height: 30
                leftPadding: GhostTheme.space14
                rightPadding: GhostTheme.space14
                accessibleName: "Generate report"
                selected: view.reports.generator.showingGenerate
                background: Rectangle {
                    radius: height / 2
                    color: view.palette.royal
                }
                contentItem: Row {
                    spacing: GhostTheme.space6
                    SymbolGlyph {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "sparkles"
                        size: GhostTheme.type11
                        weight: Font.DemiBold
                        color: "white"
                    }
                    KitText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Generate"
                        textFormat: Text.PlainText
                        color: "white"
                        font.pointSize: GhostTheme.type12
                        font.weight: Font.DemiBold
                    }
                }
                onClicked: view.reports.generator.toggleGenerate()
            }
        }

        Item {
            objectName: "channel-reports-generate-card"
            visible: view.reports.generator.showingGenerate
            width: listState.width
            height: visible ? generateCard.implicitHeight + 32 : 0
            Accessible.role: Accessible.Grouping
            Accessible.name: "Generate a report"
            HubCardBackground {
                anchors.fill: parent
                palette: view.palette
                radius: GhostTheme.radius15
            }
            ChannelReportGenerateCard {
                id: generateCard
                x: 16
                y: 16
                width: parent.width - 32
                generator: view.reports.generator
                palette: view.palette
                amber: view.amber
            }
        }

        KitText {
            objectName: "channel-reports-empty"
            visible: view.reports.reportRows.count === 0
            width: listState.width
            topPadding: GhostTheme.space24
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "No reports yet — generate one or set a schedule."
            textFormat: Text.PlainText
            color: view.palette.textTertiary
            font.pointSize: GhostTheme.type13
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        ListView {
            id: list
            objectName: "channel-reports-list"
            visible: view.reports.reportRows.count > 0
            width: listState.width
            height: listState.height - y
            clip: true
            spacing: GhostTheme.space10
            boundsBehavior: Flickable.StopAtBounds
            keyNavigationEnabled: true
            activeFocusOnTab: true
            model: view.reports.reportRows
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOff }
            delegate: HubButton {
                id: row
                required property var model
                objectName: "channel-reports-row-" + model.reportID
                width: list.width
                height: rowContent.implicitHeight + 24
                accessibleName: model.accessibleLabel
                background: Rectangle {
                    radius: GhostTheme.radius12
                    color: view.palette.isDark ? Qt.rgba(1, 1, 1, 0.05) : "white"
                    border.width: 1
                    border.color: view.palette.cardHairline
                }
                contentItem: Item {
                    Column {
                        id: rowContent
                        x: 12
                        y: 12
                        width: row.width - 24
                        spacing: GhostTheme.space8
                        KitText {
                            width: parent.width
                            text: row.model.title
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: view.palette.textPrimary
                            font.pointSize: GhostTheme.type13_5
                            font.weight: Font.DemiBold
                        }
                        Item {
                            width: parent.width
                            height: 22
                            Row {
                                spacing: GhostTheme.space6
                                ReportKindChip {
                                    palette: view.palette
                                    kind: row.model.kitName
                                    maximumTextWidth: 160
                                }
                                ReportPeriodChip {
                                    palette: view.palette
                                    period: row.model.periodText
                                }
                            }
                            ReportAudienceChip {
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                palette: view.palette
                                amber: view.amber
                                restricted: row.model.restricted
                                audience: row.model.audience
                            }
                        }
                    }
                }
                onClicked: view.reports.open(model.reportID)
            }
        }
    }

    ChannelReportDetailSheet {
        reports: view.reports
        palette: view.palette
        amber: view.amber
    }
}
