import QtQuick
import QtTest
import CorvelleUI

Item {
    id: stage
    width: 440
    height: 640

    Component { id: panelView; LiveCallPanelView { x: 20; y: 20; width: 400; height: 600 } }

    TestCase {
        name: "LiveCallBand"

        function test_theUsersTicksGoWhenThePadLeaves() {
            var view = show()
            livePanels.ribbon(view.inputs, ["Budget"])
            var row = findChild(named(view, "channel-live-pad"), "channel-live-pad-agenda-item-0")
            mouseClick(row)
            compare(row.Accessible.name, "Budget, covered")
            livePanels.ribbon(view.inputs, [])
            compare(named(view, "channel-live-pad-slot").item, null)
            tryVerify(function() { return findChild(view, "channel-live-pad") === null })
            livePanels.ribbon(view.inputs, ["Budget"])
            compare(findChild(named(view, "channel-live-pad"), "channel-live-pad-agenda-item-0").Accessible.name,
                    "Budget, not covered")
        }

        when: windowShown

        function show() {
            var view = createTemporaryObject(panelView, stage, { inputs: livePanels.make(null) })
            viewFrames.rendered(view)
            return view
        }
        function named(view, name) {
            var item = findChild(view, name)
            verify(item !== null, "no " + name)
            return item
        }
        function save(view, name) {
            viewFrames.rendered(view)
            grabImage(view).save(screenshotFolder + "/LiveCallBand-" + name + ".png")
        }

        function test_withNeitherTheBandIsEmptyAndAddsNoGap() {
            var view = show()
            var band = named(view, "live-call-band")
            verify(!band.visible)
            var content = named(view, "notes-tab")
            var bar = findChild(view, "tab-notes").parent.parent
            // The 12-point gap follows the bar directly.
            compare(content.parent.y, bar.height + 12)
        }

        function test_theRibbonWinsOverShareTargetsAndReadsItsHeadline() {
            var view = show()
            livePanels.shareTargets(view.inputs)
            livePanels.ribbon(view.inputs, ["Budget review", "Hiring plan"])
            var band = named(view, "live-call-band")
            verify(band.visible)
            verify(named(view, "meeting-ribbon").visible)
            verify(!named(view, "share-row").visible)
            compare(named(view, "ribbon-headline").text, "# design · Weekly sync")
            compare(named(view, "meeting-ribbon").Accessible.name,
                    "# design · Weekly sync, Standup, first recording, second recording")
            compare(named(view, "ribbon-presence").Accessible.name, "first recording")
            compare(named(view, "ribbon-menu").Accessible.name, "Not this meeting?")
            // Positioners lay out before the next frame.
            viewFrames.rendered(view)
            var chip = named(view, "ribbon-type")
            var headline = named(view, "ribbon-headline")
            verify(chip.visible)
            verify(chip.width > 30, "the type's name fits: " + chip.width)
            verify(chip.x >= headline.x + headline.width, "after the headline")
            var presence = named(view, "ribbon-presence")
            verify(chip.mapToItem(view, chip.width, 0).x <= presence.mapToItem(view, 0, 0).x, "before the presence")
            verify(named(view, "channel-live-pad").visible)
            save(view, "ribbon-with-pad")

            var menu = named(view, "ribbon-menu-popup")
            mouseClick(named(view, "ribbon-menu"))
            tryVerify(function() { return menu.opened })
            compare(menu.entries.length, 3)
            compare(menu.entries[0].title, "None")
            verify(menu.entries[1].divider)
            compare(menu.entries[2].title, "Design retro")
            menu.chosen(2)
            menu.chosen(0)
            menu.close()
            compare(livePanels.calls, ["ribbonPicked:m2:", "ribbonPicked::"])
        }

        function test_aBlankTitleIsLeftOutOfTheHeadline() {
            var view = show()
            livePanels.ribbon(view.inputs, [], "   ")
            compare(named(view, "ribbon-headline").text, "# design")
        }

        function test_thePadShowsForAnAgendaOrAnOutcomeOnly() {
            var view = show()
            livePanels.ribbon(view.inputs, [])
            compare(findChild(view, "channel-live-pad"), null)
            livePanels.note(view.inputs, "## key_points\n- Something")
            compare(findChild(view, "channel-live-pad"), null)
            livePanels.note(view.inputs, "## next_steps\n- Call Ana")
            var pad = named(view, "channel-live-pad")
            verify(pad.visible)
            compare(findChild(pad, "channel-live-pad-effectiveness").text, "1 next step · 0 decisions")
        }

        function test_eitherQualityFlagDegradesThePad() {
            var view = show()
            livePanels.ribbon(view.inputs, ["Budget"])
            var dot = findChild(named(view, "channel-live-pad"), "channel-live-pad-quality")
            compare(dot.Accessible.name, "Live signals look healthy")
            livePanels.flags(view.inputs, true, false)
            compare(dot.Accessible.name, "Audio or transcript may be degraded.")
            livePanels.flags(view.inputs, false, true)
            compare(dot.Accessible.name, "Audio or transcript may be degraded.")
            livePanels.flags(view.inputs, false, false)
            compare(dot.Accessible.name, "Live signals look healthy")
        }

        function test_theAgendaTicksItselfAsTheCallCoversIt() {
            var view = show()
            livePanels.ribbon(view.inputs, ["Budget review", "Hiring plan"])
            var pad = named(view, "channel-live-pad")
            var first = findChild(pad, "channel-live-pad-agenda-item-0")
            compare(first.Accessible.name, "Budget review, not covered")
            livePanels.say(view.inputs, "you", " Let us go through the budget review now", 1000)
            compare(first.Accessible.name, "Budget review, covered")
            compare(findChild(pad, "channel-live-pad-effectiveness").text, "1 of 2 agenda covered")
            // Interim text changes nothing.
            livePanels.interim(view.inputs, "them", "hiring plan")
            compare(findChild(pad, "channel-live-pad-agenda-item-1").Accessible.name, "Hiring plan, not covered")
        }

        function test_theShareRowOffersEachChannelWithItsTypes() {
            var view = show()
            livePanels.shareTargets(view.inputs)
            verify(named(view, "share-row").visible)
            verify(!named(view, "meeting-ribbon").visible)
            compare(named(view, "share-menu").Accessible.name, "Share to #channel")
            save(view, "share-row")
            var menu = named(view, "share-menu-popup")
            mouseClick(named(view, "share-menu"))
            tryVerify(function() { return menu.opened })
            var titles = menu.entries.map(function(e) { return e.divider ? "—" : e.title })
            compare(titles, ["#general", "Share", "—", "#design", "☀️ Standup", "Any call"])
            save(view, "share-menu")
            menu.chosen(1)
            menu.chosen(4)
            menu.chosen(5)
            menu.close()
            compare(livePanels.calls, ["adHocShare:c1:", "adHocShare:c2:t1", "adHocShare:c2:"])
        }
    }
}
