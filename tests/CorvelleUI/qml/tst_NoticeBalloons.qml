import QtQuick
import QtTest
import CorvelleUI
import "ViewChecks.js" as Checks

Item {
    id: stage
    width: 1000
    height: 400

    ActionRecorder { id: recorder }
    Component { id: deafMic; DeafMicBalloonView { actions: recorder } }
    Component { id: emptyTake; EmptyTakeBalloonView { actions: recorder } }
    Component { id: sessionExpired; SessionExpiredBalloonView { actions: recorder } }

    TestCase {
        name: "NoticeBalloons"
        when: windowShown

        function init() { recorder.reset() }

        function shown(component, properties) {
            var view = createTemporaryObject(component, stage, properties || {})
            view.x = 20
            view.y = 20
            view.width = view.implicitWidth
            view.height = view.implicitHeight
            viewFrames.rendered(view)
            return view
        }

        function test_theDeafMicrophoneBalloonShowsItsTextsAndButtonsInOrder() {
            var view = shown(deafMic)
            compare(view.width, 280)
            compare(findChild(view, "deaf-mic-message").text, "I couldn't hear anything — is your microphone working?")
            var open = findChild(view, "deaf-mic-open-settings")
            var dismiss = findChild(view, "deaf-mic-dismiss")
            compare(open.Accessible.name, "Open Settings")
            compare(dismiss.Accessible.name, "Dismiss")
            compare(view.Accessible.name, "I couldn't hear anything — is your microphone working?")
            verify(open.mapToItem(view, 0, 0).x < dismiss.mapToItem(view, 0, 0).x)
            compare(open.height, 28)
            // The message wraps in the 280-wide balloon, which grows in height instead.
            verify(findChild(view, "deaf-mic-message").lineCount >= 2)
            // A click on a pill's padding runs its action.
            mouseClick(open, 3, open.height / 2)
            mouseClick(dismiss, dismiss.width - 3, dismiss.height / 2)
            compare(recorder.triggered, ["onOpenSettings", "onDismiss"])
            grabImage(view).save(screenshotFolder + "/DeafMicBalloonView.png")
        }

        function test_theEmptyTakeBalloonNamesTheTalkKeyInUse() {
            var view = shown(emptyTake, { talkKey: "right Alt" })
            compare(view.width, 300)
            compare(findChild(view, "empty-take-header").text, "Couldn't catch that one.")
            compare(findChild(view, "empty-take-body").text, "Hold right Alt and try again")
            var close = findChild(view, "empty-take-close")
            compare(close.Accessible.name, "Dismiss")
            compare(view.Accessible.name, "Couldn't catch that one.")
            mouseClick(close, 1, 1)
            compare(recorder.triggered, ["onDismiss"])
            grabImage(view).save(screenshotFolder + "/EmptyTakeBalloonView.png")
        }

        function test_theSessionExpiredBalloonOffersItsSettings() {
            var view = shown(sessionExpired)
            compare(view.width, 300)
            compare(findChild(view, "session-expired-header").text, "Session expired.")
            compare(findChild(view, "session-expired-body").text, "Sign in again to keep dictation and calls working.")
            var open = findChild(view, "session-expired-open-settings")
            compare(open.Accessible.name, "Open settings")
            verify(open.width < 200, "the button is as wide as its label")
            mouseClick(open, 2, 14)
            mouseClick(findChild(view, "session-expired-close"), 9, 9)
            compare(recorder.triggered, ["onOpenSettings", "onDismiss"])
            grabImage(view).save(screenshotFolder + "/SessionExpiredBalloonView.png")
        }

        function test_theCardsDrawThePlateWithItsGradientAndInk() {
            var view = shown(emptyTake)
            var image = grabImage(view)
            var middle = Math.round(view.width / 2)
            verify(Checks.near(image.pixel(middle, 2), 255, 255, 255, 8), "the top is white")
            verify(Checks.near(image.pixel(middle, view.height - 3), 222, 232, 252, 10), "the bottom is the pale tint")
            verify(Checks.inkPixels(image, 16, 12, view.width - 60, 24) > 60, "the title is drawn in ink")
            verify(Checks.near(image.pixel(1, 1), 255, 255, 255, 3), "the rounded corner shows what lies below")
        }

        function test_aLongerTextMakesTheCardTallerNotWider() {
            var base = shown(emptyTake, { talkKey: "right Super" })
            var tall = shown(emptyTake, { talkKey: "a very long name of some talk key that goes on and on and on for a while" })
            compare(tall.width, 300)
            verify(tall.height > base.height + 10)
        }
    }
}
