import QtQuick
import QtTest
import CorvelleUI
import "ViewChecks.js" as Checks

Item {
    id: stage
    width: 900
    height: 160

    QtObject {
        id: recorder
        property var triggered: []
        function trigger(name) { triggered.push(name) }
        function takeFocus() {}
    }
    Component {
        id: chip
        GuardianBalloonView { actions: recorder }
    }

    TestCase {
        name: "GuardianBalloonView"
        when: windowShown

        function init() { recorder.triggered = [] }

        function test_aClickAnywhereOnTheChipRunsOnTapAndNothingElse() {
            var view = createTemporaryObject(chip, stage, { x: 20, y: 20, text: "I can't hear you — check your microphone in Settings?", symbol: "mic.slash" })
            view.width = view.implicitWidth
            view.height = view.implicitHeight
            viewFrames.rendered(view)
            mouseClick(view, 3, view.height / 2)
            mouseClick(view, view.width - 4, view.height / 2)
            compare(recorder.triggered, ["onTap", "onTap"])
            compare(view.Accessible.name, "I can't hear you — check your microphone in Settings?")
            compare(view.Accessible.role, Accessible.Button)
        }

        function test_aLongTextWidensTheChipOnOneLine() {
            var narrow = createTemporaryObject(chip, stage, { text: "Short", symbol: "mic.slash" })
            var wide = createTemporaryObject(chip, stage, { text: "A much longer notice that still stays on one single line", symbol: "mic.slash" })
            verify(wide.implicitWidth > narrow.implicitWidth + 200)
            compare(wide.implicitHeight, narrow.implicitHeight)
            var label = findChild(wide, "guardian-text")
            compare(label.lineCount, 1)
        }

        function test_drawsTheCapsuleWithItsGradientInkAndSymbol() {
            var view = createTemporaryObject(chip, stage, { x: 20, y: 40, text: "Zib can't type here — allow accessibility in Settings.", symbol: "keyboard" })
            view.width = view.implicitWidth
            view.height = view.implicitHeight
            viewFrames.rendered(view)
            var image = grabImage(view)
            image.save(screenshotFolder + "/GuardianBalloonView.png")
            var middle = Math.round(view.width / 2)
            verify(Checks.near(image.pixel(middle, 2), 255, 255, 255, 10), "the top is white")
            verify(Checks.near(image.pixel(middle, view.height - 3), 222, 232, 252, 14), "the bottom is the pale tint")
            verify(Checks.inkPixels(image, 30, 4, view.width - 40, view.height - 8) > 40, "the text is drawn in ink")
            // The corner outside the capsule shows what lies below (the white stage).
            verify(Checks.near(image.pixel(0, 0), 255, 255, 255, 3))
        }

        function test_textWithMarkupIsShownAsTyped() {
            var view = createTemporaryObject(chip, stage, { text: "<b>bold</b> & co", symbol: "nosuchsymbol" })
            var label = findChild(view, "guardian-text")
            compare(label.text, "<b>bold</b> & co")
            compare(label.textFormat, Text.PlainText)
        }
    }
}
