import QtQuick
import QtQuick.Controls
import CorvelleUI

// One report in a modal sheet of 540 × 640: "REPORT" with its audience, the title, its type and
// period, and the body as Markdown (another member's text: drawn, its links not followed). It
// reads only; Close, Escape or a click outside clears the open report.
Popup {
    id: sheet
    // The reports tab's model (ChannelReportsViewModel).
    required property QtObject reports
    property hubPalette palette: HubPalettes.day
    property color amber: Qt.rgba(0.85, 0.55, 0.28, 1)
    readonly property var report: reports.openReportDetail

    objectName: "channel-reports-detail-sheet"
    parent: Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    width: 540
    height: 640
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onClosed: if (reports.hasOpenReport) reports.closeReport()
    Component.onCompleted: if (reports.hasOpenReport) open()
    Connections {
        target: sheet.reports
        function onOpenReportChanged() {
            if (sheet.reports.hasOpenReport && !sheet.opened)
                sheet.open()
            else if (!sheet.reports.hasOpenReport && sheet.opened)
                sheet.close()
        }
    }

    background: Rectangle {
        color: sheet.palette.isDark ? GhostTheme.ink : "white"
        radius: GhostTheme.radius14
        border.width: 1
        border.color: sheet.palette.cardHairline
    }

    contentItem: Flickable {
        id: scroller
        clip: true
        contentWidth: width
        contentHeight: column.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            visible: sheet.reports.hasOpenReport
            x: 20
            y: 20
            width: scroller.width - 40
            spacing: GhostTheme.space16

            Item {
                width: column.width
                height: 24
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: GhostTheme.space8
                    KitText {
                        objectName: "channel-reports-detail-eyebrow"
                        anchors.verticalCenter: parent.verticalCenter
                        text: "REPORT"
                        textFormat: Text.PlainText
                        color: sheet.palette.textSecondary
                        font.pointSize: GhostTheme.type12
                        font.weight: Font.DemiBold
                        font.letterSpacing: 1.6
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    ReportAudienceChip {
                        objectName: "channel-reports-detail-audience"
                        anchors.verticalCenter: parent.verticalCenter
                        palette: sheet.palette
                        amber: sheet.amber
                        restricted: sheet.report.restricted !== false
                        audience: sheet.report.audience || ""
                        speaks: true
                    }
                }
                HubButton {
                    objectName: "channel-reports-detail-close"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    accessibleName: "Close"
                    contentItem: ReportsCloseGlyph { palette: sheet.palette }
                    onClicked: sheet.reports.closeReport()
                }
            }
            KitText {
                objectName: "channel-reports-detail-title"
                width: column.width
                text: sheet.report.title || ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: sheet.palette.textPrimary
                font.pointSize: GhostTheme.type20
                font.weight: Font.Bold
                font.letterSpacing: -0.4
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Row {
                spacing: GhostTheme.space6
                ReportKindChip {
                    objectName: "channel-reports-detail-kind"
                    palette: sheet.palette
                    kind: sheet.report.kitName || ""
                    maximumTextWidth: 220
                }
                ReportPeriodChip {
                    objectName: "channel-reports-detail-period"
                    palette: sheet.palette
                    period: sheet.report.periodText || ""
                }
            }
            KitText {
                objectName: "channel-reports-detail-author"
                visible: text !== ""
                width: column.width
                text: sheet.report.author || ""
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                maximumLineCount: 1
                color: sheet.palette.textTertiary
                font.pointSize: GhostTheme.type11
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Rectangle {
                width: column.width
                height: 1
                color: sheet.palette.cardHairline
            }
            ZibboMarkdownView {
                objectName: "channel-reports-detail-body"
                width: column.width
                palette: sheet.palette
                text: sheet.report.body || ""
                writtenByMembers: true
                messageId: ""
                savedDraftIds: []
                saveDraftHandler: function () { return false }
                actionViewModel: null
                linkOpener: memberLinks
            }
        }
    }

    // A teammate's link opens only once its real host was shown and the user said so.
    MemberLinkOpener { id: memberLinks }
    MemberLinkConfirmation {
        parent: sheet.contentItem
        anchors.centerIn: parent
        width: Math.min(360, parent.width - 28)
        z: 10
        colors: sheet.palette
        opener: memberLinks
    }
}
