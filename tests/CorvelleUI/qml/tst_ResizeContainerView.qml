import QtQuick
import QtTest
import CorvelleUI

Item {
    id: stage
    width: 500
    height: 400

    Component {
        id: container
        ResizeContainerView { width: 300; height: 200 }
    }
    Component {
        id: page
        Rectangle { color: "#f4f6fb" }
    }

    TestCase {
        name: "ResizeContainerView"
        when: windowShown

        function test_holdsItsContentBelowTheGripInTheBottomRightCorner() {
            var view = createTemporaryObject(container, stage)
            view.content = createTemporaryObject(page, stage)
            var second = createTemporaryObject(page, stage)
            view.content = second
            compare(view.children.length, 2)
            compare(second.parent, view)
            compare(second.width, 300)
            var grip = findChild(view, "resize-grip")
            verify(grip.z > second.z)
            compare(grip.x, 300 - 18)
            compare(grip.y, 200 - 18)
            compare(grip.width, 18)
            viewFrames.rendered(view)
            grabImage(view).save(screenshotFolder + "/ResizeContainerView.png")
        }
    }
}
