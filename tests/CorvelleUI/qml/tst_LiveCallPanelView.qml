import QtQuick
import QtTest
import CorvelleUI
import "ViewChecks.js" as Checks

Item {
    id: stage
    width: 440
    height: 640

    Component { id: panelView; LiveCallPanelView { x: 20; y: 20; width: 400; height: 600 } }

    TestCase {
        name: "LiveCallPanelView"
        when: windowShown

        function show(askViewModel) {
            var inputs = livePanels.make(askViewModel === undefined ? null : askViewModel)
            var view = createTemporaryObject(panelView, stage, { inputs: inputs })
            viewFrames.rendered(view)
            return view
        }
        function named(view, name) {
            var item = findChild(view, name)
            verify(item !== null, "no " + name)
            return item
        }
        function press(item) {
            mouseClick(item, item.width / 2, item.height / 2)
        }
        function save(view, name) {
            viewFrames.rendered(view)
            var image = grabImage(view)
            image.save(screenshotFolder + "/LiveCallPanelView-" + name + ".png")
            return image
        }

        function test_theClockReadsRecordingTimeAndPause_data() {
            return [
                { tag: "start", seconds: 0, paused: false, label: "REC 0:00", spoken: "Recording, 0:00 elapsed", pause: "Pause recording" },
                { tag: "an hour", seconds: 3725, paused: false, label: "REC 1:02:05", spoken: "Recording, 1:02:05 elapsed", pause: "Pause recording" },
                { tag: "paused", seconds: 720, paused: true, label: "PAUSED", spoken: "Recording paused at 12:00", pause: "Resume recording" },
            ]
        }
        function test_theClockReadsRecordingTimeAndPause(data) {
            var view = show()
            livePanels.clock(view.inputs, data.seconds, data.paused)
            compare(named(view, "recording-label").text, data.label)
            compare(named(view, "recording-clock").Accessible.name, data.spoken)
            compare(named(view, "pause").Accessible.name, data.pause)
            compare(named(view, "collapse").Accessible.name, "Collapse to the recording bar")
            compare(named(view, "stop").Accessible.name, "Stop recording")
            compare(named(view, "lens-picker").Accessible.name, "Analysis lens")
        }

        function test_theBarsButtonsReachTheirCallbacksAndTheTabsWriteTheSelection() {
            var view = show()
            press(named(view, "stop"))
            press(named(view, "pause"))
            press(named(view, "collapse"))
            compare(livePanels.calls, ["stop::", "pauseToggled::", "collapse::"])
            press(named(view, "tab-mynotes"))
            compare(view.selection.tab, "mynotes")
            verify(findChild(view, "my-notes-editor") !== null)
            press(named(view, "tab-notes"))
            compare(view.selection.tab, "notes")
            // The eye follows the application's setting after the toggle's redraw.
            var eye = named(view, "share-visibility")
            compare(eye.Accessible.name, "Visible in screen sharing")
            press(eye)
            compare(livePanels.calls[livePanels.calls.length - 1], "toggleShareVisibility::")
            compare(eye.Accessible.name, "Hidden from screen sharing")
            compare(view.selection.shareRenderTick, 1)
        }

        function test_theLensChipShowsTheLensAndTheMenuPicksIt() {
            var view = show()
            compare(named(view, "lens-title").text, "Lens")
            var quiet = save(view, "lens-standard")
            press(named(view, "lens-picker"))
            var menu = named(view, "lens-menu")
            tryVerify(function() { return menu.opened })
            compare(menu.entries.length, 3)
            compare(menu.entries[0].title, "Standard")
            verify(menu.entries[0].checked)
            menu.chosen(1)
            menu.close()
            compare(view.selection.lensID, "lens-sales")
            compare(named(view, "lens-title").text, "Sales")
            compare(livePanels.calls, ["lensPicked:lens-sales:"])
            verify(menu.entries[1].checked)
            verify(!menu.entries[0].checked)
            // The set lens's capsule is the accent's, not ink's.
            var lens = named(view, "lens-picker")
            var at = lens.mapToItem(view, lens.width - 4, lens.height / 2)
            var set = save(view, "lens-set")
            var p = set.pixel(at.x, at.y)
            verify(p.b > p.r + 0.03, "accent tint: " + p)
            menu.chosen(2)
            menu.close()
            compare(named(view, "lens-title").text, "Onboardi…")
        }

        function test_theNotesTabShowsTheHintUntilTheNoteHasABlock() {
            var view = show()
            verify(named(view, "note-empty-hint").visible)
            verify(!named(view, "live-note").visible)
            livePanels.note(view.inputs, "## key_points\n- Budget is tight @01:05\n## next_steps\n- Send the ‹Mörz› deck")
            verify(!named(view, "note-empty-hint").visible)
            compare(named(view, "live-note").Accessible.name, "Live note")
            verify(named(view, "live-note").visible)
        }

        function test_noteThisMomentIsQuietForTenRecordedSeconds() {
            var view = show()
            livePanels.clock(view.inputs, 125, false)
            var button = named(view, "note-now")
            compare(button.Accessible.name, "Note this moment")
            press(button)
            compare(livePanels.calls, ["noteNow::"])
            verify(!button.enabled)
            press(button)
            compare(livePanels.calls.length, 1)
            livePanels.clock(view.inputs, 134, false)
            verify(!button.enabled)
            livePanels.clock(view.inputs, 135, false)
            verify(button.enabled)
        }

        function test_theDrawerListensThenShowsBothSidesAndStaysWithinFourTenths() {
            var view = show()
            var toggle = named(view, "transcript-toggle")
            compare(toggle.Accessible.name, "Show the live transcript")
            press(toggle)
            compare(toggle.Accessible.name, "Hide the live transcript")
            var list = named(view, "transcript-list")
            var listening = named(view, "transcript-listening")
            verify(listening.visible)
            compare(listening.text, "Listening…")
            livePanels.interim(view.inputs, "them", "so the")
            verify(!listening.visible)
            viewFrames.rendered(view)
            var interim = findChild(list, "transcript-interim-them")
            verify(interim.visible)
            verify(!findChild(interim, "transcript-stamp").visible)
            livePanels.interim(view.inputs, "them", "")
            livePanels.say(view.inputs, "you", " <b>Hello</b> &amp; שלום\u0007 ", 61500)
            livePanels.mark(view.inputs, "[paused 1:05–1:35]")
            livePanels.say(view.inputs, "them", " Hi there. ", 97000)
            viewFrames.rendered(view)
            var speakers = []
            var texts = []
            for (var i = 0; i < list.count; ++i) {
                var row = list.itemAtIndex(i)
                if (findChild(row, "transcript-marker").visible) {
                    speakers.push("marker")
                    texts.push(findChild(row, "transcript-marker").text)
                } else {
                    speakers.push(findChild(row, "transcript-speaker").text + " " + findChild(row, "transcript-stamp").text)
                    texts.push(findChild(row, "transcript-text").text)
                }
            }
            compare(speakers, ["YOU [01:01]", "marker", "THEM [01:37]"])
            compare(texts, ["<b>Hello</b> &amp; שלום\u0007", "[paused 1:05–1:35]", "Hi there."])
            for (var n = 0; n < 60; ++n)
                livePanels.say(view.inputs, n % 2 ? "you" : "them", " Line number " + n + " of a long call.", 100000 + n * 9000)
            viewFrames.rendered(view)
            compare(view.height, 600)
            verify(list.height <= 240, "at most 0.4 of the panel: " + list.height)
            verify(list.height > 200, "filled up to the cap: " + list.height)
            // Following the newest line.
            tryVerify(function() { return list.contentY + list.height >= list.contentHeight + list.originY - 2 })
            livePanels.note(view.inputs, "## context\n- Quarterly planning with the <b>design</b> team &amp; sales\n"
                            + "## key_points\n- Budget is tight for ‹Mörz› @01:05\n- Hiring waits until the review @09:46\n"
                            + "## next_steps\n- Send the deck to Ana\n## open_questions\n- Who owns the launch?")
            livePanels.clock(view.inputs, 642, false)
            save(view, "busy-call")
        }

        function test_aThreeHourCallStillScrolls() {
            var view = show()
            press(named(view, "transcript-toggle"))
            for (var n = 0; n < 5000; ++n)
                livePanels.say(view.inputs, n % 2 ? "you" : "them", " Line " + n + ".", n * 2000)
            var list = named(view, "transcript-list")
            compare(list.count, 5000)
            // At the newest line once the scroll has eased there.
            tryVerify(function() { return list.itemAtIndex(4999) !== null })
            // Read right after each move: the ease to the newest line may still be running, and
            // would carry the list back to its end at its next frame.
            list.positionViewAtBeginning()
            verify(list.itemAtIndex(0) !== null)
            list.positionViewAtEnd()
            verify(list.itemAtIndex(4999) !== null)
        }

        // Lines the drawer lets go of when the panel grows shorter are kept for reuse, hidden: no
        // line beyond the drawer's reach is shown or read out.
        function test_linesKeptForReuseAreHidden() {
            var view = show()
            press(named(view, "transcript-toggle"))
            for (var n = 0; n < 60; ++n)
                livePanels.say(view.inputs, n % 2 ? "you" : "them", " Line " + n + " of a long call.", n * 9000)
            var list = named(view, "transcript-list")
            tryVerify(function() { return list.itemAtIndex(59) !== null })
            viewFrames.rendered(view)
            function isRow(item) { return item.lineText !== undefined }
            // A drawer a fifth as tall, at its newest line: the lines at its top go past its reach.
            // Read at once: the list lets its pool go at a later layout.
            view.height = 120
            list.positionViewAtEnd()
            var kept = Checks.keptRows(list, isRow)
            verify(kept.length > 0, "the shorter drawer kept let-go lines for reuse")
            kept.forEach(function(row) {
                verify(!row.visible, "a kept line still shows " + row.lineText)
            })
            view.height = 600
            list.positionViewAtBeginning()
            viewFrames.rendered(view)
            for (var i = 0; i < list.count; ++i) {
                var row = list.itemAtIndex(i)
                if (row)
                    verify(row.visible, "a reused line stays hidden: " + row.lineText)
            }
        }

        function test_myNotesPlaceholderTypingAndEnhance() {
            var view = show()
            press(named(view, "tab-mynotes"))
            var editor = named(view, "my-notes-editor")
            var placeholder = named(view, "my-notes-placeholder")
            compare(placeholder.text, "Jot your own notes while you talk…")
            verify(placeholder.visible)
            compare(editor.Accessible.name, "My notes")
            var enhance = named(view, "enhance")
            compare(enhance.Accessible.name, "Enhance")
            // Blank notes: nothing asked.
            editor.text = " "
            verify(!placeholder.visible)
            press(enhance)
            compare(livePanels.enhanceRequests, [])
            editor.text = "  budget is tight\n"
            compare(livePanels.calls[livePanels.calls.length - 1], "notesChanged:  budget is tight\n:")
            press(enhance)
            compare(livePanels.enhanceRequests, ["  budget is tight\n"])
            compare(enhance.Accessible.name, "Enhancing…")
            verify(!enhance.enabled)
            livePanels.answerEnhance(" - Budget is tight ")
            compare(editor.text, " - Budget is tight ")
            compare(enhance.Accessible.name, "Enhance")
            press(enhance)
            livePanels.answerEnhance("", false)
            compare(enhance.Accessible.name, "Couldn't enhance")
            compare(named(view, "enhance-title").text, "Couldn't enhance")
            save(view, "enhance-failed")
            livePanels.advance(2.5)
            compare(enhance.Accessible.name, "Enhance")
            // Typed while the request ran: kept.
            press(enhance)
            editor.text = " - Budget is tight, and more"
            livePanels.answerEnhance("Replaced")
            compare(editor.text, " - Budget is tight, and more")
            // The notes live in the panel, not the tab.
            press(named(view, "tab-notes"))
            press(named(view, "tab-mynotes"))
            compare(named(view, "my-notes-editor").text, " - Budget is tight, and more")
        }

        function test_theAskTabKeepsItsPaneAndItsUnsentQuestion() {
            var ask = chatModels.make("0:42")
            var view = show(ask)
            compare(findChild(view, "ask-tab").item, null)
            press(named(view, "tab-ask"))
            var tab = named(view, "ask-tab")
            tryVerify(function() { return tab.item !== null })
            var pane = tab.item
            compare(pane.skin, "compactOverlay")
            compare(pane.autofocusComposer, false)
            compare(pane.quickAsks.length, 4)
            compare(pane.quickAsks[2].label, "Summarize so far")
            pane.composer.draft = "What did they say about the budget?"
            press(named(view, "tab-notes"))
            verify(!tab.visible)
            press(named(view, "tab-ask"))
            compare(tab.item, pane)
            compare(pane.composer.draft, "What did they say about the budget?")
            pane.submit()
            tryVerify(function() { return chatModels.turns > 0 }, 5000)
            chatModels.release()
            tryVerify(function() { return !ask.thinking }, 5000)
            // The reply's reveal runs its course.
            wait(2500)
            save(view, "ask-with-reply")
        }

        function test_screenshotsOfAQuietCallAndAPausedOne() {
            var view = show()
            livePanels.clock(view.inputs, 12, false)
            var quiet = save(view, "quiet-call")
            // The red dot while recording.
            var dot = named(view, "recording-dot")
            var c = dot.mapToItem(view, dot.width / 2, dot.height / 2)
            verify(Checks.near(quiet.pixel(c.x, c.y), 237, 48, 51, 14), "red dot")
            livePanels.clock(view.inputs, 720, true)
            var paused = save(view, "paused")
            c = dot.mapToItem(view, dot.width / 2, dot.height / 2)
            var p = paused.pixel(c.x, c.y)
            verify(Math.abs(p.r - p.g) < 0.06 && p.r < 0.85, "faint ink: " + p)
        }
    }
}
