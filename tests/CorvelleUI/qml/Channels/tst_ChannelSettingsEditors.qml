import QtQuick
import QtTest
import CorvelleUI

// The settings' three editors (meeting types, lenses, report types) and their playbook block.
Item {
    id: stage
    width: 900
    height: 760

    Rectangle {
        id: wash
        anchors.fill: parent
        color: HubPalettes.day.pageWash
    }

    Component {
        id: settingsView
        ChannelSettingsView {
            anchors.fill: parent
            anchors.margins: 16
        }
    }

    TestCase {
        name: "ChannelSettingsEditors"
        when: windowShown

        function init() {
            channelSettingsFixtures.reset()
            stage.height = 760
        }
        function make(role, content, dark) {
            var model = channelSettingsFixtures.makeSettings(role, content)
            var palette = dark === true ? HubPalettes.night : HubPalettes.day
            wash.color = palette.pageWash
            var view = createTemporaryObject(settingsView, stage, { settings: model, colors: palette })
            verify(view)
            tryCompare(model, "hasLoaded", true, 5000)
            viewFrames.rendered(view)
            return { view: view, model: model }
        }
        function child(parent, name) {
            var found = findChild(parent, name)
            verify(found, name)
            return found
        }
        function open(made, section) {
            mouseClick(child(made.view, "channel-settings-rail-" + section))
            viewFrames.rendered(made.view)
        }
        // Clicks `item` once the view has placed it: its place in the window is the same over two
        // frames (a section just opened can still be laid out when its first frame is drawn).
        function clickWhenPlaced(made, item) {
            var last = item.mapToItem(null, 0, 0)
            for (var tries = 0; tries < 20; ++tries) {
                viewFrames.rendered(made.view)
                var now = item.mapToItem(null, 0, 0)
                if (now.x === last.x && now.y === last.y)
                    break
                last = now
            }
            mouseClick(item)
        }
        function shoot(view, name) {
            viewFrames.rendered(view)
            grabImage(view).save(screenshotFolder + "/ChannelSettingsEditors-" + name + ".png")
        }
        // Scrolls the section so that `item` is on screen.
        function reveal(made, item) {
            var scroller = child(made.view, "channel-settings-scroll")
            var at = item.mapToItem(scroller.contentItem, 0, 0).y
            scroller.contentY = Math.max(0, Math.min(at - 40, scroller.contentHeight - scroller.height))
            viewFrames.rendered(made.view)
        }
        function choose(made, picker, entryName) {
            reveal(made, picker)
            mouseClick(picker)
            var menu = child(picker, picker.objectName + "-menu")
            tryCompare(menu, "opened", true, 2000)
            var entry = child(menu, entryName)
            mouseClick(entry)
            tryCompare(menu, "opened", false, 2000)
            // The keyboard is back on the picker, Tab going on from there.
            tryVerify(() => picker.activeFocus, 2000, "the focus went back to " + picker.objectName)
        }
        function type(field, text) {
            mouseClick(field)
            for (var i = 0; i < text.length; ++i)
                keyClick(text[i])
        }
        function calls(prefix) {
            return channelSettingsFixtures.calls().filter(c => c.startsWith(prefix))
        }

        function test_theMeetingTypesListAndItsEditor_data() {
            return [{ tag: "day", night: false }, { tag: "night", night: true }]
        }
        function test_theMeetingTypesListAndItsEditor(data) {
            var made = make("owner", "full", data.night)
            open(made, "meetingTypes")
            compare(child(made.view, "meeting-type-row-t1").Accessible.name, "Meeting type Weekly sync, Everyone in channel")
            compare(child(made.view, "channel-meeting-type-edit-t1").Accessible.name, "Edit Weekly sync")
            compare(child(made.view, "channel-meeting-type-delete-t1").Accessible.name, "Delete Weekly sync")
            var add = child(made.view, "channel-add-meeting-type")
            compare(add.text, "Add meeting type")
            shoot(made.view, "types-owner-" + data.tag)
            mouseClick(add)
            verify(made.model.meetingTypesEditor.typeEditor.open)
            verify(!add.visible, "one editor at a time, in the button's place")
            compare(child(made.view, "meeting-type-name").placeholderText, "Name")
            compare(child(made.view, "meeting-type-emoji").width, 70)
            compare(child(made.view, "meeting-type-save").text, "Add")
            compare(child(made.view, "meeting-type-lens").Accessible.name, "Lens: None (use inline)")
            compare(child(made.view, "meeting-type-lens-caption").text, "Analysis of this call type uses this lens.")
            compare(child(made.view, "meeting-type-visibility").Accessible.name, "Everyone in channel, picker")
            compare(child(made.view, "meeting-type-cadence").Accessible.name, "No cadence, picker")
            compare(child(made.view, "meeting-type-analysis-caption").text,
                    "New analyses of this meeting type start visible to: everyone who can see the call")
            compare(child(made.view, "playbook-counter").text, "0 / 12000")
            verify(child(made.view, "channel-color-royal").selected)
            shoot(made.view, "type-editor-" + data.tag)

            type(child(made.view, "meeting-type-name"), "Retro")
            mouseClick(child(made.view, "channel-color-teal"))
            compare(made.model.meetingTypesEditor.typeEditor.color, "teal")
            compare(child(made.view, "channel-color-teal").Accessible.name, "Color teal")
            verify(child(made.view, "channel-color-teal").Accessible.selected)
            choose(made, child(made.view, "meeting-type-lens"), "meeting-type-lens-builtin.lens_discovery")
            compare(made.model.meetingTypesEditor.typeEditor.lensRef, "builtin.lens_discovery")
            compare(child(made.view, "meeting-type-lens").Accessible.name, "Lens: Client discovery")
            choose(made, child(made.view, "meeting-type-cadence"), "meeting-type-cadence-weekly")
            compare(made.model.meetingTypesEditor.typeEditor.cadenceHint, "weekly")
            choose(made, child(made.view, "meeting-type-analysis-visibility"), "meeting-type-analysis-visibility-custom")
            var viewers = child(made.view, "meeting-type-analysis-viewers")
            verify(viewers.visible)
            compare(viewers.count, 3)
            reveal(made, viewers)
            var bo = child(made.view, "meeting-type-analysis-viewer-u-bo")
            compare(bo.Accessible.name, "bo@example.com")
            reveal(made, bo)
            mouseClick(bo, bo.width - 4, bo.height / 2)
            compare(made.model.meetingTypesEditor.typeEditor.analysisViewers, ["u-bo"])
            verify(bo.Accessible.selected)
            shoot(made.view, "type-editor-filled-" + data.tag)
            var save = child(made.view, "meeting-type-save")
            reveal(made, save)
            mouseClick(save)
            tryVerify(() => !made.model.meetingTypesEditor.typeEditor.open, 5000)
            compare(calls("createMeetingType"), ["createMeetingType:Retro@1"])
            compare(calls("updateMeetingType").length, 1, "the follow-up carries the lens and viewers")
            verify(child(made.view, "channel-add-meeting-type").visible)
        }

        function test_theLensMenuListsNoneThenTheBuiltInsThenTheChannelsOwn() {
            var made = make("owner", "full")
            open(made, "meetingTypes")
            mouseClick(child(made.view, "channel-meeting-type-edit-t1"))
            var picker = child(made.view, "meeting-type-lens")
            reveal(made, picker)
            mouseClick(picker)
            var menu = child(picker, "meeting-type-lens-menu")
            tryCompare(menu, "opened", true, 2000)
            compare(menu.count, 11)
            compare(menu.itemAt(0).text, "None (use inline)")
            compare(menu.itemAt(1).text, "\u{1F4BC}  Sales call")
            compare(menu.itemAt(4).text, "\u{1F50D}  Client discovery")
            compare(menu.itemAt(10).text, "Our discovery")
            compare(menu.itemAt(10).objectName, "meeting-type-lens-l1")
            shoot(made.view, "type-lens-menu-day")
            keyClick(Qt.Key_Escape)
            tryCompare(menu, "opened", false, 2000)
            compare(child(made.view, "meeting-type-save").text, "Save")
        }

        function test_thePlaybookBlocksTemplatesAndImport() {
            var made = make("owner", "full")
            open(made, "lenses")
            mouseClick(child(made.view, "channel-add-lens"))
            var menuButton = child(made.view, "lens-template-menu")
            compare(menuButton.Accessible.name, "Start from a template")
            compare(child(made.view, "lens-import").Accessible.name, "Import document\u2026")
            reveal(made, menuButton)
            menuButton.forceActiveFocus()
            keyClick(Qt.Key_Space)
            var menu = child(menuButton, "lens-template-menu-popup")
            tryCompare(menu, "opened", true, 2000)
            compare(menu.count, 9)
            compare(menu.itemAt(0).text, "\u{1F4BC}  Sales call")
            compare(menu.itemAt(0).objectName, "lens-template-lens_sales")
            mouseClick(menu.itemAt(3))
            tryCompare(menu, "opened", false, 2000)
            verify(made.model.lensesEditor.lensEditor.playbook.startsWith("A good **"), made.model.lensesEditor.lensEditor.playbook)
            compare(child(made.view, "lens-playbook-counter").text,
                    made.model.lensesEditor.lensEditor.playbookCount)

            // A cancelled chooser changes nothing; a web address is no file to read.
            var dialog = child(made.view, "lens-import-dialog")
            compare(dialog.nameFilters, ["Text or Markdown (*.txt *.text *.md *.markdown)"])
            var before = made.model.lensesEditor.lensEditor.playbook
            dialog.open()
            dialog.reject()
            compare(made.model.lensesEditor.lensEditor.playbook, before)
            compare(made.model.lensesEditor.lensImportError, "")
            dialog.selectedFile = "https://example.com/plan.md"
            dialog.accepted()
            tryCompare(made.model.lensesEditor, "lensImportError", "Couldn't read that file.", 2000)
            var error = child(made.view, "lens-import-error")
            verify(error.visible)
            compare(error.Accessible.name, "Lens import error: Couldn't read that file.")
            compare(made.model.lensesEditor.lensEditor.playbook, before)
            reveal(made, error)
            shoot(made.view, "lens-import-error-day")
        }

        function test_aPathTypedInTheChooserImportsTheDocumentCut() {
            var made = make("owner", "full")
            open(made, "meetingTypes")
            mouseClick(child(made.view, "channel-add-meeting-type"))
            var path = channelSettingsFixtures.writeDocument("plan.md", 12500)
            var dialog = child(made.view, "playbook-import-dialog")
            var importButton = child(made.view, "playbook-import")
            reveal(made, importButton)
            mouseClick(importButton)
            tryCompare(dialog, "visible", true, 5000)
            wait(300)
            keyClick(Qt.Key_L, Qt.ControlModifier)
            wait(200)
            for (var i = 0; i < path.length; ++i)
                keyClick(path[i])
            keyClick(Qt.Key_Return)
            tryCompare(made.model.meetingTypesEditor.typeEditor, "playbookCount", "12000 / 12000", 5000)
            // The keyboard is back on the button that opened the chooser, and Tab goes on from
            // there to the next picker.
            tryVerify(() => importButton.activeFocus, 2000, "the focus went back to Import document")
            keyClick(Qt.Key_Tab)
            verify(child(made.view, "meeting-type-analysis-visibility").activeFocus)
            compare(made.model.meetingTypesEditor.playbookImportNotice, "Trimmed to 12,000 characters.")
            var notice = child(made.view, "playbook-import-notice")
            compare(notice.Accessible.name, "Trimmed to 12,000 characters.")
            reveal(made, notice)
            shoot(made.view, "type-import-trimmed-day")
        }

        // Whether all of `item` lies inside what the section's card shows.
        function inView(made, item) {
            var scroller = child(made.view, "channel-settings-scroll")
            var top = item.mapToItem(scroller, 0, 0).y
            return top >= 0 && top + item.height <= scroller.height + 0.5
        }
        function test_keyboardFocusBringsAnEditorsControlIntoView_data() {
            return [
                { tag: "playbook", section: "meetingTypes", add: "channel-add-meeting-type",
                  first: "meeting-type-name", target: "meeting-type-playbook-area" },
                { tag: "playbook import", section: "meetingTypes", add: "channel-add-meeting-type",
                  first: "meeting-type-name", target: "playbook-import" },
                { tag: "meeting type save", section: "meetingTypes", add: "channel-add-meeting-type",
                  first: "meeting-type-name", target: "meeting-type-save" },
                { tag: "report audience", section: "reports", add: "channel-add-report-kit",
                  first: "report-kit-name", target: "report-kit-visibility" },
                { tag: "report schedule", section: "reports", add: "channel-add-report-kit",
                  first: "report-kit-name", target: "report-kit-schedule" },
                { tag: "report save", section: "reports", add: "channel-add-report-kit",
                  first: "report-kit-name", target: "report-kit-save" },
            ]
        }
        // On a window as short as the hub's on a laptop, the editors reach below the card.
        function test_keyboardFocusBringsAnEditorsControlIntoView(data) {
            stage.height = 520
            var made = make("owner", "full")
            open(made, data.section)
            mouseClick(child(made.view, data.add))
            viewFrames.rendered(made.view)
            var first = child(made.view, data.first)
            var target = child(made.view, data.target)
            verify(inView(made, first))
            verify(!inView(made, target), "the control starts outside the card's view")
            target.forceActiveFocus(Qt.TabFocusReason)
            verify(target.activeFocus)
            tryVerify(() => inView(made, target), 2000, "focused, it is scrolled into view")
            shoot(made.view, "focus-" + data.tag.replace(/ /g, "-"))
            // Back to the top of the editor the same way.
            first.forceActiveFocus(Qt.BacktabFocusReason)
            tryVerify(() => inView(made, first), 2000)
        }
        // The Tab key itself walks from the lens instructions down to the playbook, which follows
        // into view with the text typed there.
        function test_tabbingDownTheMeetingTypeEditorKeepsTheFocusedFieldShown() {
            stage.height = 520
            var made = make("owner", "full")
            open(made, "meetingTypes")
            mouseClick(child(made.view, "channel-add-meeting-type"))
            viewFrames.rendered(made.view)
            var instructions = child(made.view, "meeting-type-lens-instructions-area")
            var playbook = child(made.view, "meeting-type-playbook-area")
            verify(!inView(made, playbook))
            mouseClick(instructions)
            verify(instructions.activeFocus)
            for (var presses = 0; presses < 12 && !playbook.activeFocus; ++presses)
                keyClick(Qt.Key_Tab)
            verify(playbook.activeFocus, "Tab reaches the playbook")
            tryVerify(() => inView(made, playbook), 2000)
            keyClick(Qt.Key_A)
            compare(made.model.meetingTypesEditor.typeEditor.playbook, "a")
            verify(inView(made, playbook))
        }

        function test_theLensesSection_data() {
            return [{ tag: "day", night: false }, { tag: "night", night: true }]
        }
        function test_theLensesSection(data) {
            var made = make("owner", "full", data.night)
            open(made, "lenses")
            compare(child(made.view, "channel-lenses-intro").text, "Reusable analysis lenses your meeting types can share.")
            compare(child(made.view, "channel-lens-builtin-lens_sales").Accessible.name, "Sales call, Built-in")
            compare(child(made.view, "channel-lens-builtin-lens_project_review").Accessible.name, "Project review, Built-in")
            compare(child(made.view, "channel-lens-l1").Accessible.name, "Lens Our discovery")
            shoot(made.view, "lenses-owner-" + data.tag)
            mouseClick(child(made.view, "channel-lens-delete-l1"))
            compare(made.model.lensesEditor.confirmingDeleteLensID, "l1")
            verify(!child(made.view, "channel-lens-edit-l1").visible, "the confirmation hides the row's buttons")
            shoot(made.view, "lens-confirm-" + data.tag)
            mouseClick(child(made.view, "channel-lens-delete-confirm-l1"))
            tryCompare(made.model.lensesEditor.lensRows, "count", 0, 5000)
            mouseClick(child(made.view, "channel-add-lens"))
            compare(child(made.view, "channel-lens-save").text, "Add")
            compare(child(made.view, "channel-lens-instructions").accessibleName, "Lens instructions")
            type(child(made.view, "channel-lens-name"), "Pricing")
            shoot(made.view, "lens-editor-" + data.tag)
            var save = child(made.view, "channel-lens-save")
            reveal(made, save)
            mouseClick(save)
            tryCompare(made.model.lensesEditor.lensRows, "count", 1, 5000)
            verify(!made.model.lensesEditor.lensEditor.open)
        }

        function test_theReportTypesSection_data() {
            return [{ tag: "day", night: false }, { tag: "night", night: true }]
        }
        function test_theReportTypesSection(data) {
            var made = make("owner", "full", data.night)
            open(made, "reports")
            compare(child(made.view, "report-kit-row-k1").Accessible.name, "Report type Weekly digest, Admins only, Weekly")
            shoot(made.view, "reports-owner-" + data.tag)
            mouseClick(child(made.view, "channel-report-kit-edit-k1"))
            compare(child(made.view, "report-kit-save").text, "Save")
            compare(child(made.view, "report-kit-covers-caption").text, "All call types")
            var cover = child(made.view, "report-kit-cover-t1")
            reveal(made, cover)
            mouseClick(cover)
            compare(made.model.reportKitsEditor.reportKitEditor.meetingTypeIDs, ["t1"])
            compare(child(made.view, "report-kit-covers-caption").text,
                    "Which call types this report covers. Cover none to include every call.")
            compare(child(made.view, "report-kit-visibility-caption").text, "Only admins can see this report.")
            choose(made, child(made.view, "report-kit-visibility"), "report-kit-visibility-owner_admins")
            var subject = child(made.view, "report-kit-subject")
            compare(subject.Accessible.name, "About: No specific person")
            choose(made, subject, "report-kit-subject-u-cy")
            compare(made.model.reportKitsEditor.reportKitEditor.subjectID, "u-cy")
            compare(subject.Accessible.name, "About: cy@example.com")
            choose(made, child(made.view, "report-kit-visibility"), "report-kit-visibility-custom")
            verify(!subject.visible)
            verify(child(made.view, "report-kit-viewers").visible)
            shoot(made.view, "report-editor-" + data.tag)
            var save = child(made.view, "report-kit-save")
            reveal(made, save)
            mouseClick(save)
            tryVerify(() => !made.model.reportKitsEditor.reportKitEditor.open, 5000)
            compare(calls("updateReportKit"), ["updateReportKit:k1"])
        }

        function test_aPlainMemberGetsNoEditorControls() {
            var made = make("member", "full")
            var adds = [["meetingTypes", "channel-add-meeting-type", "channel-meeting-type-edit-t1"],
                        ["lenses", "channel-add-lens", "channel-lens-edit-l1"],
                        ["reports", "channel-add-report-kit", "channel-report-kit-edit-k1"]]
            for (var i = 0; i < adds.length; ++i) {
                open(made, adds[i][0])
                var add = child(made.view, adds[i][1])
                verify(!add.enabled, adds[i][1])
                verify(add.dimmed, adds[i][1])
                verify(!child(made.view, adds[i][2]).visible, adds[i][2])
                mouseClick(add)
                shoot(made.view, adds[i][0] + "-member-day")
            }
            verify(!made.model.meetingTypesEditor.typeEditor.open && !made.model.lensesEditor.lensEditor.open && !made.model.reportKitsEditor.reportKitEditor.open)
        }

        function test_emptyListsSayTheirTexts() {
            var made = make("owner", "empty")
            open(made, "meetingTypes")
            compare(child(made.view, "channel-meeting-types-empty").text, "No meeting types yet.")
            open(made, "reports")
            compare(child(made.view, "channel-reports-empty").text, "No report types yet.")
            compare(child(made.view, "channel-reports-intro").text, "Report types Zibbo composes over this channel's calls.")
            var add = child(made.view, "channel-add-report-kit")
            verify(add.enabled, "an owner may add a report type")
            clickWhenPlaced(made, add)
            tryVerify(() => findChild(made.view, "report-kit-save") !== null, 5000, "the editor opens")
            compare(child(made.view, "report-kit-save").text, "Add")
            compare(child(made.view, "report-kit-schedule").Accessible.name, "Off, picker")
            verify(made.model.reportKitsEditor.reportKitEditor.enabled)
            shoot(made.view, "report-editor-empty-day")
        }

        function test_markupInNamesIsShownAsTyped() {
            var made = make("owner", "awkward")
            open(made, "meetingTypes")
            compare(child(made.view, "meeting-type-row-t-odd").Accessible.name,
                    "Meeting type <b>Sync</b> & \u05e9\u05dc\u05d5\u05dd, Everyone in channel")
            shoot(made.view, "types-awkward-day")
        }
    }
}
