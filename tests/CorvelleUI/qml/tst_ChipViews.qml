import QtQuick
import QtTest
import CorvelleUI
import "ViewChecks.js" as Checks

Item {
    id: stage
    width: 900
    height: 400

    ActionRecorder { id: recorder }
    Component { id: askChip; AskOfferChipView { actions: recorder } }
    Component { id: notesHint; NotesHintBalloonView { actions: recorder } }
    Component { id: offerCard; ShareOfferCardView { actions: recorder } }
    Component { id: sharedCard; SharedUndoCardView { actions: recorder } }
    Component { id: pin; UndoFailedPinView { actions: recorder } }

    TestCase {
        name: "ChipViews"
        when: windowShown

        function init() { recorder.reset() }

        function show(component, properties) {
            var view = createTemporaryObject(component, stage, properties)
            view.width = view.implicitWidth
            view.height = view.implicitHeight
            viewFrames.rendered(view)
            return view
        }

        function test_theAskOfferChipIsOneButtonOverItsWholeCapsule() {
            var view = show(askChip, { x: 20, y: 20 })
            compare(view.Accessible.name, "Want me to answer that?")
            compare(view.Accessible.role, Accessible.Button)
            compare(findChild(view, "guardian-text").text, "Want me to answer that?")
            compare(findChild(view, "guardian-text").lineCount, 1)
            mouseClick(view, 2, view.height / 2)
            mouseClick(view, view.width / 2, 1)
            compare(recorder.triggered, ["onTap", "onTap"])
            var image = grabImage(view)
            image.save(screenshotFolder + "/AskOfferChipView.png")
            verify(Checks.near(image.pixel(view.width / 2, 2), 255, 255, 255, 10))
            verify(Checks.near(image.pixel(view.width / 2, view.height - 3), 222, 232, 252, 14))
        }

        function test_theNotesHintReadsItsEnglishSentence() {
            var view = show(notesHint, { x: 20, y: 70 })
            compare(view.Accessible.name, "Jot keywords — I'll expand them after the call.")
            mouseClick(view, view.width - 3, view.height / 2)
            compare(recorder.triggered, ["onTap"])
            grabImage(view).save(screenshotFolder + "/NotesHintBalloonView.png")
        }

        function test_theShareOfferRunsOnlyItsButtonsAndNotItsSeparator() {
            var view = show(offerCard, { x: 20, y: 120, label: "Share this call with #sales?", accessibleName: "Share this call with #sales? Share or Not now" })
            compare(view.Accessible.name, "Share this call with #sales? Share or Not now")
            compare(findChild(view, "share-offer-share").Accessible.name, "Share")
            compare(findChild(view, "share-offer-not-now").Accessible.name, "Not now")
            var separator = findChild(view, "share-offer-separator")
            mouseClick(separator, separator.width / 2, separator.height / 2)
            mouseClick(findChild(view, "share-offer-label"), 4, 4)
            mouseClick(view, 3, view.height / 2)
            compare(recorder.triggered, [])
            mouseClick(findChild(view, "share-offer-share"), 2, 4)
            mouseClick(findChild(view, "share-offer-not-now"), 2, 4)
            compare(recorder.triggered, ["onShare", "onNotNow"])
            grabImage(view).save(screenshotFolder + "/ShareOfferCardView.png")
        }

        function test_aLongLabelWidensTheCardOnOneLine() {
            var brief = show(offerCard, { label: "Share?" })
            var lengthy = show(offerCard, { label: "Share this call with the whole product engineering channel of the company?" })
            verify(lengthy.implicitWidth > brief.implicitWidth + 300)
            compare(lengthy.implicitHeight, brief.implicitHeight)
            compare(findChild(lengthy, "share-offer-label").lineCount, 1)
        }

        function test_theSharedCardShowsItsLabelWithoutTheSuffixAndReadsItWhole() {
            var view = show(sharedCard, { x: 20, y: 170, label: "Shared to #sales · Undo", shownLabel: "Shared to #sales" })
            compare(findChild(view, "shared-undo-label").text, "Shared to #sales")
            compare(view.Accessible.name, "Shared to #sales · Undo")
            var separator = findChild(view, "shared-undo-separator")
            mouseClick(separator, separator.width / 2, separator.height / 2)
            compare(recorder.triggered, [])
            mouseClick(findChild(view, "shared-undo-undo"), 3, 3)
            compare(recorder.triggered, ["onUndo"])
            grabImage(view).save(screenshotFolder + "/SharedUndoCardView.png")
        }

        function test_thePinIsOneButtonAndShowsMarkupAsTyped() {
            var view = show(pin, { x: 20, y: 220, text: "Couldn't undo the share." })
            compare(view.Accessible.name, "Couldn't undo the share.")
            compare(view.Accessible.role, Accessible.Button)
            mouseClick(view, 2, view.height / 2)
            compare(recorder.triggered, ["onTap"])
            grabImage(view).save(screenshotFolder + "/UndoFailedPinView.png")
            var typed = show(pin, { x: 20, y: 270, text: "<b>x</b> & y" })
            compare(findChild(typed, "undo-failed-text").text, "<b>x</b> & y")
            compare(findChild(typed, "undo-failed-text").textFormat, Text.PlainText)
        }
    }
}
