import QtQuick
import QtTest
import CorvelleUI
import "ViewChecks.js" as Checks

Item {
    id: stage
    width: 900
    height: 500

    ActionRecorder { id: recorder }
    Component {
        id: offer
        DictOfferBalloonView {
            actions: recorder
            header: "ZIB NOTICED"
            styledPrompt: "You corrected <i><font color=\"#b8292b40\">&lt;b&gt;teh&lt;/b&gt; &amp;</font></i> → <b>the</b>. Learn it?"
            prompt: "You corrected <b>teh</b> & → the. Learn it?"
        }
    }

    TestCase {
        name: "DictOfferBalloonView"
        when: windowShown

        function init() { recorder.reset() }

        function show(properties) {
            var view = createTemporaryObject(offer, stage, properties || { x: 20, y: 20 })
            view.width = view.implicitWidth
            view.height = view.implicitHeight
            viewFrames.rendered(view)
            return view
        }

        function test_showsTheEscapedFormsAsTypedInOneStyledSentence() {
            var view = show()
            var sentence = findChild(view, "dict-offer-prompt")
            compare(sentence.textFormat, Text.StyledText)
            // The styled text's plain reading holds the markup of the forms as characters.
            verify(sentence.text.indexOf("&lt;b&gt;teh") >= 0)
            compare(view.Accessible.name, "You corrected <b>teh</b> & → the. Learn it?")
            compare(findChild(view, "dict-offer-header").text, "ZIB NOTICED")
            compare(findChild(view, "dict-offer-learn").Accessible.name, "Learn")
            compare(findChild(view, "dict-offer-not-now").Accessible.name, "Not now")
            var image = grabImage(view)
            image.save(screenshotFolder + "/DictOfferBalloonView.png")
            verify(Checks.inkPixels(image, 16, 30, 248, 40) > 80, "the sentence is drawn in ink")
            verify(Checks.near(image.pixel(140, 2), 255, 255, 255, 10))
        }

        function test_learnAndNotNowRunTheirActions() {
            var view = show()
            var learn = findChild(view, "dict-offer-learn")
            mouseClick(learn, learn.width - 2, learn.height / 2)
            var notNow = findChild(view, "dict-offer-not-now")
            mouseClick(notNow, 2, notNow.height / 2)
            compare(recorder.triggered, ["onLearn", "onNotNow"])
        }

        function test_longFormsWrapAndTheBalloonGrowsDownwards() {
            var brief = show()
            var lengthy = show({ x: 320, y: 20, styledPrompt: "You corrected <i>supercalifragilistic expialidocious words</i> → <b>something else entirely different</b>. Learn it?" })
            compare(lengthy.implicitWidth, 280)
            verify(lengthy.implicitHeight > brief.implicitHeight)
            verify(findChild(lengthy, "dict-offer-prompt").lineCount > 2)
        }
    }
}
