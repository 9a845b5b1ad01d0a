import QtQuick
import QtTest
import CorvelleUI

// A call's page over the calls model: the header's controls and the delete confirmation, the
// title block with its lens control, the retry banner, the topic tabs and what each topic
// shows; and a transcript of thousands of lines that scrolls.
Item {
    id: stage
    width: 1200
    height: 820

    property hubPalette palette: HubPalettes.day

    Rectangle {
        anchors.fill: parent
        color: stage.palette.pageWash
    }
    Component {
        id: detailComponent
        CallDetailPage {
            width: stage.width
            height: stage.height
            palette: stage.palette
        }
    }

    TestCase {
        name: "CallDetailPage"
        when: windowShown

        property var fixture: null
        property int backs: 0

        function open(callID, transcriptLines) {
            fixture = callsFixtures.makePage(3, transcriptLines === undefined ? 0 : transcriptLines)
            tryCompare(fixture.viewModel.calls, "count", 3, 5000)
            var page = createTemporaryObject(detailComponent, stage, { viewModel: fixture.viewModel, callID: callID })
            page.back.connect(function() { backs += 1 })
            tryCompare(page.pageModel, "present", true, 5000)
            return page
        }
        function shoot(page, state) {
            viewFrames.rendered(page)
            grabImage(stage).save(screenshotFolder + "/CallDetailPage-" + state + ".png")
        }
        function tab(page, id) {
            return findChild(page, "topic-" + id)
        }
        function cleanup() {
            stage.palette = HubPalettes.day
            backs = 0
        }

        function test_theTabsOfAFullCallAndWhatEachShows() {
            var page = open("call-0")
            compare(findChild(page, "call-title").text, "Quarterly <b>planning</b> &amp; \u05e9\u05dc\u05d5\u05dd review")
            var ids = ["summary", "TL;DR", "What went well", "To improve", "Decisions", "Action items", "moments",
                       "livenotes", "transcript", "notes"]
            var labels = ["Summary", "TL;DR", "Went well", "To improve", "Decisions", "Actions", "Moments",
                          "Live notes", "Transcript", "Notes"]
            for (var i = 0; i < ids.length; ++i) {
                verify(tab(page, ids[i]) !== null, ids[i])
                compare(tab(page, ids[i]).Accessible.name, labels[i])
            }
            // The first tab is active and carries the selected state.
            compare(tab(page, "summary").Accessible.selected, true)
            compare(findChild(page, "recap-text").text, "We met about the launch.")
            shoot(page, "summary")

            mouseClick(tab(page, "TL;DR"))
            compare(tab(page, "TL;DR").Accessible.selected, true)
            compare(tab(page, "summary").Accessible.selected, false)
            tryCompare(findChild(page, "recap-text"), "text", "Launch moves to Friday.\n")
            shoot(page, "tldr")

            mouseClick(tab(page, "Action items"))
            tryCompare(findChild(page, "recap-items"), "visible", true)
            compare(findChild(findChild(page, "recap-heading"), "topic-heading").text, "Action items")
            shoot(page, "actions")

            mouseClick(tab(page, "moments"))
            tryVerify(function() { return findChild(page, "moment-stamp") !== null && findChild(page, "moment-stamp").visible })
            compare(findChild(page, "moment-stamp").text, "02:05")
            compare(findChild(page, "moment-excerpt").text,
                    "[02:05] Bo: The launch moves to Friday.\n[02:30] Ann: Agreed.")
            shoot(page, "moments")

            mouseClick(tab(page, "livenotes"))
            tryVerify(function() { var line = findChild(page, "live-note-header"); return line !== null && line.visible })
            compare(findChild(page, "live-note-header").text, "Key points")
            compare(findChild(page, "live-note-bullet").text, "Launch moves to Friday")
            shoot(page, "live-notes")

            mouseClick(tab(page, "notes"))
            tryVerify(function() { var line = findChild(page, "note-expansion"); return line !== null && line.visible })
            compare(findChild(page, "note-expansion").text, "\u2192 Bo: The launch moves to Friday.")
            shoot(page, "notes")

            mouseClick(tab(page, "transcript"))
            var list = findChild(page, "transcript-list")
            tryCompare(list, "count", 4)
            var toggle = findChild(page, "transcript-switch")
            compare(toggle.visible, true)
            compare(toggle.Accessible.name, "Show original transcript")
            mouseClick(toggle)
            tryCompare(list, "count", 1)
            compare(toggle.Accessible.name, "Show polished transcript")
            shoot(page, "transcript-original")
        }

        function test_theMenusAreMadeWhenFirstOpenedAndKept() {
            var page = open("call-0")
            compare(findChild(page, "lens-menu"), null)
            compare(findChild(page, "share-menu"), null)
            var lens = findChild(page, "lens-control")
            mouseClick(lens)
            var menu = findChild(page, "lens-menu")
            verify(menu !== null)
            tryCompare(menu, "opened", true)
            verify(findChild(menu.contentItem, "lens-item-standard") !== null)
            keyClick(Qt.Key_Escape)
            tryCompare(menu, "opened", false)
            mouseClick(lens)
            tryCompare(menu, "opened", true)
            compare(findChild(page, "lens-menu"), menu)
            keyClick(Qt.Key_Escape)
            tryCompare(menu, "opened", false)
        }

        function test_copyLensAndDeleteGoThroughTheCallsModel() {
            var page = open("call-0")
            mouseClick(findChild(page, "copy-recap"))
            verify(fixture.copied.indexOf("We met about the launch.") === 0)
            verify(fixture.copied.indexOf("\n\n[00:05] Ann: Let's start.") > 0)

            var lens = findChild(page, "lens-control")
            compare(lens.Accessible.name, "Analyzed with Sales call \u2014 change lens")
            compare(findChild(page, "lens-display-name").text, "Sales call")
            mouseClick(lens)
            var menu = findChild(page, "lens-menu")
            tryCompare(menu, "opened", true)
            shoot(page, "lens-menu")
            var standard = findChild(menu.contentItem, "lens-item-standard")
            verify(standard !== null)
            compare(standard.checked, false)
            compare(findChild(menu.contentItem, "lens-item-lens_sales").checked, true)
            var rtl = findChild(menu.contentItem, "lens-item-lens_rtl")
            compare(rtl.contentItem.text, "\u05e4\u05d2\u05d9\u05e9\u05d4 <b>&amp;</b>")
            compare(rtl.contentItem.textFormat, Text.PlainText)
            mouseClick(standard)
            compare(fixture.reanalysed, "call-0 standard")

            // While a call is recorded the pill has no menu; while one is processed, the message.
            fixture.setRecording(5)
            tryCompare(lens, "enabled", false)
            fixture.setProcessing("Re-analysing\u2026")
            tryCompare(findChild(page, "lens-processing"), "visible", true)
            compare(findChild(page, "lens-processing").Accessible.name, "Re-analysing\u2026")
            shoot(page, "processing")
            fixture.setIdle()

            mouseClick(findChild(page, "delete-call"))
            tryCompare(findChild(page, "confirm-delete"), "visible", true)
            compare(findChild(page, "confirm-delete").Accessible.name, "Confirm delete")
            shoot(page, "confirm-delete")
            mouseClick(findChild(page, "keep-call"))
            tryCompare(findChild(page, "delete-call"), "visible", true)
            mouseClick(findChild(page, "delete-call"))
            mouseClick(findChild(page, "confirm-delete"))
            tryCompare(page.pageModel, "present", false, 5000)

            mouseClick(findChild(page, "back-to-calls"))
            compare(backs, 1)
        }

        function test_theFollowUpButtonShowsADraftCardAndHidesIt() {
            var page = open("call-0")
            var button = findChild(page, "follow-up-email")
            compare(button.Accessible.name, "Follow-up email")
            var card = findChild(page, "follow-up-card")
            compare(card.visible, false)
            mouseClick(button)
            tryCompare(card, "visible", true)
            compare(card.item.objectName, "email-card")
            compare(findChild(card.item, "to-field") !== null, true)
            compare(page.pageModel.followUp.draftID, "followup:call-0#1")
            shoot(page, "follow-up")
            mouseClick(button)
            tryCompare(card, "visible", false)
            mouseClick(button)
            tryCompare(card, "visible", true)
            compare(page.pageModel.followUp.draftID, "followup:call-0#2")
        }

        function test_sharingToAChannelOffersItsSessionOrSharesAsANewCall() {
            var page = open("call-0")
            var share = findChild(page, "share-call")
            compare(share.visible, true)
            compare(share.Accessible.name, "Share to #channel")
            var menu = page.pageModel.shareMenu()
            compare(menu.length, 2)
            compare(menu[0].title, "#sales")
            compare(menu[1].title, "#team <b>")
            compare(menu[1].types[0].title, "\ud83e\udd1d Sync")
            compare(menu[1].types[1].title, "Other")

            // A channel without a session: shared as a new call at once.
            page.pageModel.share("ch-sales", "")
            tryCompare(fixture.shares, "length", 1)
            compare(fixture.shares[0], "new call-0 ch-sales -")
            // A channel with one: the offer, then "Add".
            page.pageModel.share("ch-team", "t-sync")
            var offer = findChild(page, "share-offer")
            tryCompare(offer, "visible", true)
            compare(findChild(offer, "share-offer-text").text, "Add to Monday sync?")
            shoot(page, "share-offer")
            mouseClick(findChild(offer, "share-offer-add"))
            tryCompare(offer, "visible", false)
            compare(fixture.shares[1], "add call-0 s-1 t-sync")
            // Again, then "Create new".
            page.pageModel.share("ch-team", "")
            tryCompare(offer, "visible", true)
            // The column places the card at its next polish: click where it is then drawn.
            viewFrames.rendered(page)
            mouseClick(findChild(offer, "share-offer-create"))
            tryCompare(offer, "visible", false)
            compare(fixture.shares[2], "new call-0 ch-team -")

            mouseClick(share)
            var shareMenu = findChild(page, "share-menu")
            tryCompare(shareMenu, "opened", true)
            var channel = shareMenu.itemAt(1)
            compare(channel.objectName, "share-channel-item")
            compare(channel.contentItem.text, "#team <b>")
            compare(channel.contentItem.textFormat, Text.PlainText)
            shoot(page, "share-menu")
        }

        function test_aCallThatNeedsARetryShowsTheBannerOnlyWhileNothingRuns() {
            var page = open("call-1")
            var retry = findChild(page, "retry-processing")
            compare(retry.visible, true)
            compare(retry.Accessible.name, "Retry processing")
            compare(findChild(page, "lens-control").visible, false)
            compare(tab(page, "transcript").Accessible.selected, true)
            shoot(page, "retry")
            mouseClick(retry)
            compare(fixture.retried, "call-1")
            fixture.setProcessing("Transcribing\u2026")
            tryCompare(retry, "visible", false)
            fixture.setFailed("Couldn't process the call.")
            tryCompare(retry, "visible", true)
            fixture.setRecording(3)
            tryCompare(retry, "visible", false)
            // No transcript and no notes: the fixed texts.
            compare(findChild(page, "transcript-empty").visible, true)
            mouseClick(tab(page, "notes"))
            tryCompare(findChild(page, "notes-empty"), "visible", true)
            stage.palette = HubPalettes.night
            shoot(page, "notes-empty-night")
        }

        // A call being recorded says so with its running time, never that it caught no speech.
        function test_theCallBeingRecordedShowsItsRunningTimeNotAnEmptyCall() {
            var page = open("call-1")
            fixture.setRecordingCall(52, "call-1")
            tryVerify(function() { return page.recordingLabel === "Recording 0:52" })
            var empty = findChild(page, "transcript-empty")
            compare(empty.visible, true)
            compare(empty.text, "Recording \u2014 the transcript comes when the call ends.")
            verify(findChild(page, "retry-processing").visible === false)
            var shown = []
            var row = findChild(page, "call-meta").parent
            for (var index = 0; index < row.children.length; ++index)
                if (row.children[index].objectName === "call-meta")
                    shown.push(row.children[index].text)
            verify(shown.indexOf("Recording 0:52") >= 0, shown.join(" "))
            shoot(page, "recording-day")
            stage.palette = HubPalettes.night
            fixture.setRecordingCall(61, "call-1")
            tryVerify(function() { return page.recordingLabel === "Recording 1:01" })
            shoot(page, "recording-night")
            // Another call records: this one is a stored call again.
            fixture.setRecordingCall(5, "call-2")
            tryCompare(page, "recordingLabel", "")
            compare(empty.text, "No speech captured.")
        }

        // A part the page shows only now and then is made the first time it shows, and kept:
        // hidden again, it is the same item when it comes back.
        function test_aRarelyShownPartIsMadeWhenFirstShownAndKept_data() {
            return [
                { tag: "delete confirmation", part: "confirm-delete",
                  show: function(page) { mouseClick(findChild(page, "delete-call")) },
                  hide: function(page) { mouseClick(findChild(page, "keep-call")) } },
                { tag: "transcript", part: "transcript-list",
                  show: function(page) { mouseClick(tab(page, "transcript")) },
                  hide: function(page) { mouseClick(tab(page, "summary")) } },
                { tag: "live notes", part: "live-notes",
                  show: function(page) { mouseClick(tab(page, "livenotes")) },
                  hide: function(page) { mouseClick(tab(page, "TL;DR")) } },
                { tag: "processing pill", part: "lens-processing",
                  show: function(page) { fixture.setProcessing("Re-analysing\u2026") },
                  hide: function(page) { fixture.setIdle() } },
                { tag: "share offer", part: "share-offer-text",
                  show: function(page) { page.pageModel.share("ch-team", "t-sync") },
                  hide: function(page) { mouseClick(findChild(page, "share-offer-create")) } },
            ]
        }
        function test_aRarelyShownPartIsMadeWhenFirstShownAndKept(data) {
            var page = open("call-0")
            compare(findChild(page, data.part), null, "nothing of it is made before it shows")
            data.show(page)
            tryVerify(function() { var made = findChild(page, data.part); return made !== null && made.visible }, 5000)
            var made = findChild(page, data.part)
            data.hide(page)
            tryCompare(made, "visible", false, 5000)
            data.show(page)
            tryCompare(made, "visible", true, 5000)
            compare(findChild(page, data.part), made, "shown again, it is the same item")
        }

        function test_aLongTranscriptIsBuiltAsItScrolls() {
            var page = open("call-0", 5000)
            mouseClick(tab(page, "transcript"))
            var list = findChild(page, "transcript-list")
            tryCompare(list, "count", 5004, 5000)
            list.positionViewAtEnd()
            viewFrames.rendered(list)
            verify(list.contentY > 100000)
            shoot(page, "transcript-end")
        }
    }
}
