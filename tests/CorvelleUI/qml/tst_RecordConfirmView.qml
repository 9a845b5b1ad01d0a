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
        id: confirm
        RecordConfirmView {
            actions: recorder
            kind: "start"
            caption: "READY TO RECORD"
            title: "Record  call?"
            body: "Zib will capture both sides of the audio."
            primaryText: "Start"
            primaryName: "Start recording"
            secondaryText: "Not now"
            secondaryName: "Not now"
        }
    }

    TestCase {
        name: "RecordConfirmView"
        when: windowShown

        function init() { recorder.reset() }

        function show(properties) {
            var view = createTemporaryObject(confirm, stage, properties || { x: 20, y: 20 })
            view.width = view.implicitWidth
            view.height = view.implicitHeight
            viewFrames.rendered(view)
            return view
        }

        function test_showsTheStartQuestionWithAnEmptyApplicationNameAsGiven() {
            var view = show()
            compare(findChild(view, "record-confirm-caption").text, "READY TO RECORD")
            compare(findChild(view, "record-confirm-title").text, "Record  call?")
            compare(findChild(view, "record-confirm-body").text, "Zib will capture both sides of the audio.")
            var primary = findChild(view, "record-confirm-primary")
            compare(primary.text, "Start")
            compare(primary.Accessible.name, "Start recording")
            compare(findChild(view, "record-confirm-secondary").Accessible.name, "Not now")
            // Assistive technology reads the question and what it means, not only the buttons.
            compare(findChild(view, "record-confirm-title").Accessible.role, Accessible.Heading)
            compare(findChild(view, "record-confirm-title").Accessible.name, "Record  call?")
            compare(findChild(view, "record-confirm-body").Accessible.role, Accessible.StaticText)
            compare(findChild(view, "record-confirm-body").Accessible.name, "Zib will capture both sides of the audio.")
            var image = grabImage(view)
            image.save(screenshotFolder + "/RecordConfirmView-start.png")
            verify(Checks.near(image.pixel(140, 2), 255, 255, 255, 10))
            verify(Checks.near(image.pixel(140, view.height - 3), 222, 232, 252, 14))
        }

        function test_showsTheStopQuestion() {
            var view = show({ x: 320, y: 20, kind: "stop", caption: "RECORDING", title: "Stop recording?", body: "Zib will wrap up and write your recap.", primaryText: "Stop", primaryName: "Stop recording", secondaryText: "Keep recording", secondaryName: "Keep recording" })
            compare(findChild(view, "record-confirm-secondary").text, "Keep recording")
            compare(findChild(view, "record-confirm-primary").Accessible.name, "Stop recording")
            grabImage(view).save(screenshotFolder + "/RecordConfirmView-stop.png")
        }

        function test_eachClickRunsOneActionOnceAndAClickBesideTheButtonsNone() {
            var view = show()
            var primary = findChild(view, "record-confirm-primary")
            var secondary = findChild(view, "record-confirm-secondary")
            mouseClick(primary, 2, primary.height / 2)
            mouseClick(secondary, secondary.width / 2, secondary.height - 2)
            mouseClick(view, view.width - 10, view.height - 10)
            mouseClick(view, secondary.mapToItem(view, secondary.width + 8, 0).x, secondary.mapToItem(view, 0, 14).y)
            compare(recorder.triggered, ["onPrimary", "onSecondary"])
        }

        function test_aLongBodyWrapsInsideTheFixedWidth() {
            var view = show({ x: 20, y: 250, body: "Zib the Magnificent Companion of Long Names will capture both sides of the audio." })
            compare(view.implicitWidth, 280)
            verify(findChild(view, "record-confirm-body").lineCount > 1)
        }
    }
}
