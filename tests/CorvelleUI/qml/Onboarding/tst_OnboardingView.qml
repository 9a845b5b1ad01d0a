import QtQuick
import QtTest
import CorvelleUI

// The first-run tour's view over tours whose asks are answered at once: every step of both
// orders, granted and refused rows, the demonstration heard and not, naming with texts shown as
// typed, Escape and the skip link, with motion reduced and not; a screenshot of each step over a
// day and a night hub.
Item {
    id: stage
    width: 900
    height: 700

    Rectangle {
        id: hubBelow
        anchors.fill: parent
        color: "#f4f1ea"
    }

    Component {
        id: tourView
        OnboardingView {
            anchors.fill: parent
        }
    }

    TestCase {
        id: test
        name: "OnboardingView"
        when: windowShown

        function init() {
            onboardingFixtures.clear()
            hubBelow.color = "#f4f1ea"
        }

        function open(useCase, grant, reduced) {
            var tour = onboardingFixtures.tour(useCase, grant)
            var view = createTemporaryObject(tourView, stage, { model: tour, reduceMotionOverride: reduced })
            verify(view)
            viewFrames.rendered(view)
            return { view: view, tour: tour }
        }

        function primary(made) {
            var button = findChild(made.view, "onboarding-primary")
            verify(button, "a primary button on " + made.tour.current)
            return button
        }

        function balloon(made) {
            return findChild(made.view, "onboarding-balloon-line")
        }

        function shoot(made, name) {
            var line = balloon(made)
            if (line)
                tryCompare(line, "text", line.fullText, 5000)
            for (var night of [false, true]) {
                hubBelow.color = night ? "#15182a" : "#f4f1ea"
                viewFrames.rendered(made.view)
                grabImage(made.view).save(screenshotFolder + "/OnboardingView-" + name + (night ? "-night" : "-day") + ".png")
            }
            hubBelow.color = "#f4f1ea"
        }

        function allow(made, kind) {
            var button = findChild(made.view, "onboarding-allow-" + kind)
            verify(button && button.visible, "Allow " + kind)
            mouseClick(button)
            tryVerify(function() { return made.tour.access.permissions[kind] !== "pending" }, 5000, kind + " answered")
        }

        function pose(made) {
            return findChild(made.view, "onboarding-portrait").characterState
        }

        // The hub under the tour is darkened so far that what it draws (its own companion, a
        // ceremony's glitter) cannot pass for part of the tour, even a white page.
        function test_theHubUnderTheTourHardlyShowsThrough() {
            hubBelow.color = "#ffffff"
            var made = open("dictation", "granted", true)
            viewFrames.rendered(made.view)
            var image = grabImage(made.view)
            for (var y of [4, stage.height / 2, stage.height - 4]) {
                var pixel = image.pixel(4, y)
                verify(Math.max(pixel.r, pixel.g, pixel.b) < 0.16, "a white page shows through at row " + y + ": " + pixel)
            }
        }

        function test_thePortraitStandsAsEachStepSays() {
            var made = open("dictation", true, true)
            var expect = function(activity, intensity, level) {
                var now = pose(made)
                compare(now.activity, activity, made.tour.current)
                compare(now.mood, "up")
                compare(now.moodIntensity, intensity, made.tour.current)
                compare(now.audioLevel, level, made.tour.current)
            }
            expect("peeking", 0.4, 0)
            mouseClick(primary(made))
            expect("peeking", 0.35, 0)
            mouseClick(primary(made))
            expect("peeking", 0.5, 0)
            var hold = findChild(made.view, "onboarding-hold-to-talk")
            mousePress(hold)
            expect("listening", 0.5, 0.6)
            onboardingFixtures.hear(made.tour, "hello")
            mouseRelease(hold)
            expect("delivering", 0.5, 0)
            mouseClick(primary(made))
            expect("peeking", 0.5, 0)
            made.tour.commitName("Momo")
            mouseClick(primary(made))
            expect("delivering", 0.55, 0)
        }

        function test_theCompanionMaterializesHopsAndSpinsUnlessMotionIsReduced_data() {
            return [ { tag: "motion", reduced: false }, { tag: "reduced", reduced: true } ]
        }
        function test_theCompanionMaterializesHopsAndSpinsUnlessMotionIsReduced(data) {
            var tour = onboardingFixtures.tour("dictation", true)
            var view = createTemporaryObject(tourView, stage, { model: tour, reduceMotionOverride: data.reduced })
            var portrait = findChild(view, "onboarding-portrait")
            var box = findChild(view, "onboarding-portrait-box")
            // Before the first frame: small and clear with motion, whole at once without.
            compare(portrait.scale, data.reduced ? 1 : 0.6)
            compare(portrait.opacity, data.reduced ? 1 : 0)
            if (!data.reduced) {
                tryVerify(function() { return portrait.scale > 0.6 && portrait.scale < 1 }, 2000, "growing")
                // The springs end at rest on their targets exactly.
                tryVerify(function() { return portrait.scale === 1 && portrait.opacity === 1 }, 3000, "whole")
            }
            var made = { view: view, tour: tour }
            mouseClick(primary(made))
            var lowest = 0
            var watch = function() { lowest = Math.min(lowest, box.hopBump) }
            box.hopBumpChanged.connect(watch)
            allow(made, "mic")
            allow(made, "screen")
            if (data.reduced) {
                wait(400)
                compare(lowest, 0, "no hop")
            } else {
                tryVerify(function() { return lowest < -12 }, 2000, "a grant makes him jump")
                tryVerify(function() { return box.hopBump === 0 }, 3000, "landed")
            }
            box.hopBumpChanged.disconnect(watch)
            mouseClick(primary(made))
            mouseClick(primary(made))
            compare(tour.current, "naming")
            tour.commitName("Momo")
            if (data.reduced) {
                wait(300)
                compare(box.spin, 0, "no spin")
            } else {
                tryVerify(function() { return box.spin > 20 && box.spin < 340 }, 2000, "turning")
                tryVerify(function() { return box.spin === 360 }, 3000, "one whole turn")
            }
        }

        function test_theEndFadesTheTourOut_data() {
            return [ { tag: "motion", reduced: false }, { tag: "reduced", reduced: true } ]
        }
        function test_theEndFadesTheTourOut(data) {
            var made = open("dictation", true, data.reduced)
            var backdrop = findChild(made.view, "onboarding-backdrop")
            var column = findChild(made.view, "onboarding-column")
            var skip = findChild(made.view, "onboarding-skip")
            keyClick(Qt.Key_Escape)
            verify(made.tour.isComplete)
            verify(!skip.visible, "the skip link goes at once")
            if (data.reduced) {
                compare(backdrop.opacity, 0)
                compare(column.opacity, 0)
                compare(column.scale, 1, "no growth")
            } else {
                verify(backdrop.opacity > 0.5, "the backdrop fades, not vanishes")
                tryVerify(function() { return column.scale > 1.005 && column.opacity < 1 }, 1000)
                tryCompare(column, "scale", 1.04, 2000)
                tryCompare(column, "opacity", 0, 2000)
                tryCompare(backdrop, "opacity", 0, 2000)
            }
            // Escape again while it fades does nothing more.
            keyClick(Qt.Key_Escape)
            tryVerify(function() { return onboardingFixtures.calls.indexOf("done") >= 0 })
            wait(100)
            compare(onboardingFixtures.calls.filter(function(c) { return c === "done" }).length, 1)
        }

        function test_theDictationTourWalksEveryStepInItsOrder_data() {
            return [ { tag: "motion", reduced: false }, { tag: "reduced", reduced: true } ]
        }
        function test_theDictationTourWalksEveryStepInItsOrder(data) {
            var made = open("dictation", true, data.reduced)
            compare(made.view.Accessible.name, "Meet Zib \u2014 a quick tour")
            verify(made.view.activeFocus, "the tour has the keyboard")
            compare(balloon(made).Accessible.name, "Hey. I'm Zib.")
            tryCompare(balloon(made), "text", "Hey. I'm Zib.", 5000)
            tryVerify(function() { return findChild(made.view, "onboarding-balloon-tail").opacity > 0.7 }, 5000)
            compare(findChild(made.view, "onboarding-balloon-tail").text,
                    "I live on your desktop now. Let me show you around \u2014 3 minutes, tops.")
            if (!data.reduced)
                shoot(made, "materialize")
            compare(primary(made).title, "Show me around")
            mouseClick(primary(made))
            compare(made.tour.current, "permissions")
            compare(balloon(made).Accessible.name, "Three quick keys. I'll tell you why each one matters.")
            verify(primary(made).dimmed, "Continue is dimmed while a permission is pending")
            for (var kind of ["mic", "screen", "accessibility"])
                allow(made, kind)
            tryVerify(function() { return !primary(made).dimmed })
            verify(!findChild(made.view, "onboarding-allow-mic").visible, "a granted row shows no Allow")
            if (!data.reduced)
                shoot(made, "permissions-granted")
            mouseClick(primary(made))
            compare(made.tour.current, "partyTrick")
            compare(balloon(made).Accessible.name, "Hold right Super. Say anything. Watch.")
            var hold = findChild(made.view, "onboarding-hold-to-talk")
            // The button's microphone, then its waveform while it listens: each a glyph of the font.
            var holdSymbol = findChild(hold, "onboarding-hold-to-talk-symbol")
            compare(holdSymbol.text, GhostTheme.glyph("mic.fill"))
            verify(holdSymbol.text.length === 1)
            if (!data.reduced)
                shoot(made, "party-trick")
            mousePress(hold)
            verify(made.tour.isDemoListening)
            compare(holdSymbol.text, GhostTheme.glyph("waveform"))
            tryCompare(findChild(made.view, "onboarding-paper-text"), "text", "Listening")
            onboardingFixtures.hear(made.tour, "hello there")
            tryCompare(findChild(made.view, "onboarding-paper-text"), "text", "hello there")
            mouseRelease(hold)
            verify(made.tour.demoFinalized)
            compare(balloon(made).Accessible.name, "That's it. That's the whole app.")
            verify(!primary(made).dimmed)
            if (!data.reduced)
                shoot(made, "party-trick-done")
            mouseClick(primary(made))
            compare(made.tour.current, "naming")
            compare(balloon(made).Accessible.name, "One more thing. What's my name?")
            var input = findChild(made.view, "onboarding-name-input")
            tryVerify(function() { return input.activeFocus }, 5000, "the name field takes the keyboard")
            verify(!findChild(made.view, "onboarding-name-button").enabled, "no name, no button")
            keyClick("M")
            keyClick(Qt.Key_O)
            keyClick(Qt.Key_M)
            keyClick(Qt.Key_O)
            verify(findChild(made.view, "onboarding-name-button").enabled)
            keyClick(Qt.Key_Return)
            compare(made.tour.committedName, "Momo")
            compare(balloon(made).Accessible.name, "\u2026Momo. I love it.")
            if (!data.reduced)
                shoot(made, "named")
            mouseClick(primary(made))
            compare(made.tour.current, "firstCall")
            compare(balloon(made).Accessible.name,
                    "Next call you join, I'll be there. I catch every word \u2014 and nobody sees me but you.")
            compare(primary(made).title, "Got it")
            if (!data.reduced)
                shoot(made, "first-call")
            mouseClick(primary(made))
            verify(made.tour.isComplete)
            tryVerify(function() { return onboardingFixtures.calls.indexOf("done") >= 0 })
            compare(onboardingFixtures.calls.filter(function(c) { return c === "plant" }).length, 1)
            verify(onboardingFixtures.calls.indexOf("name Momo") >= 0)
            verify(onboardingFixtures.calls.indexOf("celebrate") >= 0)
        }

        function test_theCallsTourPutsTheFirstCallThird() {
            var made = open("calls", true, true)
            mouseClick(primary(made))
            mouseClick(primary(made))
            compare(made.tour.current, "firstCall")
            verify(findChild(made.view, "onboarding-hold-to-talk") === null)
            mouseClick(primary(made))
            compare(made.tour.current, "naming")
            verify(onboardingFixtures.calls.indexOf("plant") >= 0)
        }

        function test_refusedRowsSayWhatHappensWithoutAndTheTourGoesOn() {
            var made = open("dictation", false, true)
            mouseClick(primary(made))
            allow(made, "mic")
            allow(made, "accessibility")
            compare(findChild(made.view, "onboarding-permission-subtitle-mic").text,
                    "No mic yet \u2014 check it in Sound Settings whenever you like.")
            compare(findChild(made.view, "onboarding-permission-subtitle-accessibility").text,
                    "No accessibility yet \u2014 I'll still type for you, a little slower.")
            compare(findChild(made.view, "onboarding-permission-subtitle-screen").text,
                    "So I hear the other side of your calls, not just you.")
            verify(findChild(made.view, "onboarding-allow-mic").visible, "a refused row can ask again")
            verify(primary(made).dimmed)
            shoot(made, "permissions-refused")
            // The dimmed button works all the same.
            mouseClick(primary(made))
            compare(made.tour.current, "partyTrick")
        }

        function test_aDemonstrationThatHeardNothingIsNotCelebrated() {
            var made = open("dictation", true, true)
            mouseClick(primary(made))
            mouseClick(primary(made))
            var hold = findChild(made.view, "onboarding-hold-to-talk")
            mousePress(hold)
            mouseRelease(hold)
            verify(!made.tour.demoFinalized)
            compare(balloon(made).Accessible.name, "Hold right Super. Say anything. Watch.")
            verify(primary(made).dimmed)
            verify(onboardingFixtures.calls.indexOf("celebrate") < 0)
            mouseClick(primary(made))
            compare(made.tour.current, "naming")
        }

        function test_escapeAndTheSkipLinkEndTheTourFromAnyStep_data() {
            return [ { tag: "escape", escape: true }, { tag: "link", escape: false } ]
        }
        function test_escapeAndTheSkipLinkEndTheTourFromAnyStep(data) {
            var made = open("dictation", true, true)
            mouseClick(primary(made))
            mouseClick(primary(made))
            // Even while the name field has the keyboard.
            mouseClick(primary(made))
            compare(made.tour.current, "naming")
            compare(findChild(made.view, "onboarding-skip").text, "Skip the tour")
            if (data.escape)
                keyClick(Qt.Key_Escape)
            else
                mouseClick(findChild(made.view, "onboarding-skip"))
            verify(made.tour.isComplete)
            compare(made.tour.current, "naming")
            tryVerify(function() { return onboardingFixtures.calls.indexOf("done") >= 0 })
        }

        function test_namesAreShownAsTyped_data() {
            return [
                { tag: "markup", typed: "<b>Bo</b>" },
                { tag: "ampersand", typed: "Tom & Jerry" },
                { tag: "right-to-left", typed: "\u05e9\u05dc\u05d5\u05dd" },
            ]
        }
        function test_namesAreShownAsTyped(data) {
            var made = open("dictation", true, true)
            mouseClick(primary(made))
            mouseClick(primary(made))
            mouseClick(primary(made))
            var input = findChild(made.view, "onboarding-name-input")
            input.text = data.typed
            keyClick(Qt.Key_Return)
            compare(made.tour.committedName, data.typed)
            var line = balloon(made)
            compare(line.text, "\u2026" + data.typed + ". I love it.")
            compare(line.textFormat, Text.PlainText)
            shoot(made, "named-" + data.tag)
        }

        function test_aNameOfThreeHundredCharactersIsRefusedAndKeptInTheField() {
            var made = open("dictation", true, true)
            mouseClick(primary(made))
            mouseClick(primary(made))
            mouseClick(primary(made))
            var input = findChild(made.view, "onboarding-name-input")
            input.text = "x".repeat(300)
            verify(!findChild(made.view, "onboarding-name-button").enabled)
            keyClick(Qt.Key_Return)
            verify(!made.tour.hasCommittedName)
            compare(input.text.length, 300)
            shoot(made, "name-too-long")
        }

        function test_theEmptyNameFieldCyclesItsSuggestionsUnlessMotionIsReduced() {
            var moving = open("dictation", true, false)
            moving.tour.advance(true)
            moving.tour.advance(true)
            moving.tour.advance(true)
            compare(moving.tour.current, "naming")
            var cycling = findChild(moving.view, "onboarding-name-placeholder")
            tryCompare(cycling, "text", "Z", 3000)
            tryCompare(cycling, "text", "Zib", 3000)
            tryCompare(cycling, "text", "B", 5000)
            moving.view.destroy()
            var still = open("dictation", true, true)
            still.tour.advance(true)
            still.tour.advance(true)
            still.tour.advance(true)
            var placeholder = findChild(still.view, "onboarding-name-placeholder")
            compare(placeholder.text, "Zib")
            wait(400)
            compare(placeholder.text, "Zib")
        }
    }
}
