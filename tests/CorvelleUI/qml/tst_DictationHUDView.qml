import QtQuick
import QtTest
import CorvelleUI

Item {
    id: stage
    width: 700
    height: 300

    ActionRecorder { id: recorder }
    DictationHUDModel { id: hudModel }
    Component {
        id: hud
        DictationHUDView { actions: recorder; model: hudModel }
    }

    TestCase {
        name: "DictationHUDView"
        when: windowShown

        function save(view, name) {
            view.width = view.implicitWidth
            view.height = view.implicitHeight
            viewFrames.rendered(view)
            grabImage(view).save(screenshotFolder + "/" + name + ".png")
        }

        function settle() {
            for (var i = 0; i < 200; ++i)
                hudModel.tick(1 / 60)
        }

        function test_listensThenDeliversOnTheGhostsSide() {
            var view = createTemporaryObject(hud, stage, { x: 20, y: 20, ghostOnRight: false })
            hudModel.beginTake("Clean", 0, "Mail")
            settle()
            view.width = view.implicitWidth
            view.height = view.implicitHeight
            viewFrames.rendered(view)
            compare(findChild(view, "hud-text").text, "Listening…")
            verify(findChild(view, "hud-meter").visible)
            hudModel.pushLevel(0.9)
            hudModel.setPartial("hello <b>there</b> & more words than fit in the card at all, really")
            viewFrames.rendered(view)
            compare(findChild(view, "hud-text").text, "hello <b>there</b> & more words than fit in the card at all, really")
            compare(findChild(view, "hud-text").textFormat, Text.PlainText)
            verify(findChild(view, "hud-card").width <= 260)
            save(view, "DictationHUDView-listening")

            hudModel.startThinking()
            hudModel.tick(0.2)
            viewFrames.rendered(view)
            verify(findChild(view, "hud-dots").visible)
            save(view, "DictationHUDView-thinking")

            hudModel.markDelivered()
            hudModel.tick(0.15)
            viewFrames.rendered(view)
            compare(findChild(view, "hud-destination").text, "→ MAIL")
            verify(findChild(view, "hud-check").visible)
            save(view, "DictationHUDView-delivered")
            hudModel.hide()
        }

        function test_alignsToTheRightWhenTheGhostIsOnTheRight() {
            var view = createTemporaryObject(hud, stage, { x: 320, y: 20, ghostOnRight: true, width: 300 })
            hudModel.beginTake("Notes", 1, "Cursor")
            settle()
            viewFrames.rendered(view)
            var card = findChild(view, "hud-card")
            compare(card.x + card.width, 300)
            compare(findChild(view, "hud-dot").color, GhostTheme.ink)
            grabImage(view).save(screenshotFolder + "/DictationHUDView-right.png")
            hudModel.hide()
        }
    }
}
