import QtQuick
import QtTest
import CorvelleUI
import "ViewChecks.js" as Checks

Item {
    id: stage
    width: 900
    height: 700

    ActionRecorder { id: recorder }
    Component {
        id: prompt
        CallPromptView {
            actions: recorder
            kicker: "ZIB NOTICED"
            title: "You're in a Zoom call"
            subtitle: "Want a recap? Zib records both sides — no bot joins."
            dontAsk: "Don't ask for Zoom"
        }
    }

    TestCase {
        name: "CallPromptView"
        when: windowShown

        function init() { recorder.reset() }

        function show(properties) {
            var view = createTemporaryObject(prompt, stage, properties || { x: 20, y: 20 })
            view.width = view.implicitWidth
            view.height = view.implicitHeight
            viewFrames.rendered(view)
            return view
        }

        function test_showsItsTextsAndButtonsWithTheirAccessibleNames() {
            var view = show()
            compare(findChild(view, "call-prompt-kicker").text, "ZIB NOTICED")
            compare(findChild(view, "call-prompt-title").text, "You're in a Zoom call")
            compare(findChild(view, "call-prompt-subtitle").text, "Want a recap? Zib records both sides — no bot joins.")
            var record = findChild(view, "call-prompt-record")
            compare(record.text, "Record")
            compare(record.Accessible.name, "Record this call")
            compare(record.Accessible.role, Accessible.Button)
            compare(findChild(view, "call-prompt-not-now").Accessible.name, "Not now")
            var dontAsk = findChild(view, "call-prompt-dont-ask")
            compare(dontAsk.text, "Don't ask for Zoom")
            compare(dontAsk.Accessible.name, "Don't ask for Zoom")
            verify(dontAsk.font.underline)
            compare(view.width, 280)
        }

        function test_eachButtonRunsItsOwnActionAndAClickOnAPillsPaddingCounts() {
            var view = show()
            var record = findChild(view, "call-prompt-record")
            mouseClick(record, 3, record.height / 2)
            var notNow = findChild(view, "call-prompt-not-now")
            mouseClick(notNow, notNow.width - 3, 3)
            var dontAsk = findChild(view, "call-prompt-dont-ask")
            mouseClick(dontAsk, dontAsk.width / 2, dontAsk.height / 2)
            // Between the pills and on the plate's padding nothing runs.
            mouseClick(view, record.mapToItem(view, record.width + 4, 0).x, record.mapToItem(view, 0, 14).y)
            mouseClick(view, 6, 6)
            compare(recorder.triggered, ["onRecord", "onNotNow", "onDontAsk"])
        }

        function test_aLongApplicationNameWrapsAndTheBalloonGrowsInHeightOnly() {
            var brief = show()
            var lengthy = show({ x: 320, y: 20, title: "You're in a Very Long Conferencing Application Name Enterprise Edition call", dontAsk: "Don't ask for Very Long Conferencing Application Name Enterprise Edition" })
            compare(lengthy.implicitWidth, 280)
            verify(lengthy.implicitHeight > brief.implicitHeight + 20)
            verify(findChild(lengthy, "call-prompt-title").lineCount > 1)
            var image = grabImage(lengthy)
            image.save(screenshotFolder + "/CallPromptView-long.png")
        }

        function test_drawsThePlateWithItsGradientAndInk() {
            var view = show()
            var image = grabImage(view)
            image.save(screenshotFolder + "/CallPromptView.png")
            verify(Checks.near(image.pixel(140, 2), 255, 255, 255, 10), "the top is white")
            verify(Checks.near(image.pixel(140, view.height - 3), 222, 232, 252, 14), "the bottom is the pale tint")
            verify(Checks.inkPixels(image, 16, 16, 248, 60) > 100, "the texts are drawn in ink")
        }

        function test_namesWithMarkupAreShownAsTyped() {
            var view = show({ title: "You're in a <b>A&B</b> call" })
            var title = findChild(view, "call-prompt-title")
            compare(title.text, "You're in a <b>A&B</b> call")
            compare(title.textFormat, Text.PlainText)
        }
    }
}
