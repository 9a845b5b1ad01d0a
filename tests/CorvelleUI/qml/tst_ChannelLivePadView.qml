import QtQuick
import QtTest
import CorvelleUI
import "ViewChecks.js" as Checks

Item {
    id: stage
    width: 400
    height: 240

    Component { id: padView; ChannelLivePadView { x: 10; y: 10; width: 360 } }

    TestCase {
        name: "ChannelLivePadView"
        when: windowShown

        function show(properties) {
            var view = createTemporaryObject(padView, stage, properties)
            viewFrames.rendered(view)
            return view
        }

        function test_rowsTickFromTheFlagsAndAManualTickWinsButIsNotCounted() {
            var view = show({ agendaItems: ["Budget", "Hiring", "Budget"], coveredFlags: [true, false, true, true],
                              nextSteps: 2, decisions: 1 })
            compare(view.objectName, "channel-live-pad")
            var rows = [0, 1, 2].map(function(i) { return findChild(view, "channel-live-pad-agenda-item-" + i) })
            compare(rows.map(function(r) { return r.Accessible.name }),
                    ["Budget, covered", "Hiring, not covered", "Budget, covered"])
            var summary = findChild(view, "channel-live-pad-effectiveness")
            compare(summary.text, "2 next steps · 1 decision · 2 of 3 agenda covered")
            grabImage(view).save(screenshotFolder + "/ChannelLivePadView-agenda.png")
            mouseClick(rows[0])
            compare(rows[0].Accessible.name, "Budget, not covered")
            compare(findChild(rows[0], "channel-live-pad-tick").symbol, "circle")
            compare(summary.text, "2 next steps · 1 decision · 2 of 3 agenda covered")
            mouseClick(rows[1])
            compare(rows[1].Accessible.name, "Hiring, covered")
            compare(findChild(rows[1], "channel-live-pad-tick").symbol, "checkmark.circle.fill")
            mouseClick(rows[1])
            compare(rows[1].Accessible.name, "Hiring, not covered")
        }

        function test_fewerFlagsThanItemsCountAsNotCovered() {
            var view = show({ agendaItems: ["A item", "B item"], coveredFlags: [true] })
            compare(findChild(view, "channel-live-pad-agenda-item-1").Accessible.name, "B item, not covered")
            compare(findChild(view, "channel-live-pad-effectiveness").text, "1 of 2 agenda covered")
        }

        function test_withoutAgendaOnlyTheSummaryAndTheDotShow() {
            var view = show({ agendaItems: [], nextSteps: 1, decisions: 0 })
            compare(findChild(view, "channel-live-pad-agenda-item-0"), null)
            compare(findChild(view, "channel-live-pad-effectiveness").text, "1 next step · 0 decisions")
        }

        function test_theDotIsGreenOrAmber() {
            var view = show({ agendaItems: ["Budget"], coveredFlags: [false] })
            var dot = findChild(view, "channel-live-pad-quality")
            var c = dot.mapToItem(view, dot.width / 2, dot.height / 2)
            var ok = grabImage(view)
            verify(Checks.near(ok.pixel(c.x, c.y), 92, 179, 117, 20), "green: " + ok.pixel(c.x, c.y))
            compare(dot.Accessible.name, "Live signals look healthy")
            view.degraded = true
            viewFrames.rendered(view)
            var degraded = grabImage(view)
            degraded.save(screenshotFolder + "/ChannelLivePadView-degraded.png")
            verify(Checks.near(degraded.pixel(c.x, c.y), 230, 158, 51, 20), "amber: " + degraded.pixel(c.x, c.y))
            compare(dot.Accessible.name, "Audio or transcript may be degraded.")
        }
    }
}
