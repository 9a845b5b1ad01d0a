import QtQuick
import QtTest
import CorvelleUI

// The chips' flow item: its children placed by the arrangement, again when its width, a chip's
// size or a chip's visibility changes; a Repeater among them takes no place.
Item {
    id: stage
    width: 400
    height: 200

    Component {
        id: flowComponent
        ChipFlowLayout {
            spacing: 6
            property alias first: first
            property alias second: second
            property alias third: third
            Rectangle { id: first; width: 50; height: 20; color: "red" }
            Repeater {
                model: 1
                Rectangle { width: 60; height: 30; color: "green"; objectName: "second" }
            }
            Rectangle { id: second; width: 60; height: 30; color: "blue" }
            Rectangle { id: third; width: 70; height: 18; color: "black" }
        }
    }

    TestCase {
        name: "ChipFlowLayout"
        when: windowShown

        function test_childrenFlowAndReflow() {
            var flow = createTemporaryObject(flowComponent, stage, { width: 150 })
            verify(flow !== null)
            var repeated = findChild(flow, "second")
            // Children in order: first, the repeated one, second, third.
            tryCompare(flow, "implicitHeight", 30 + 6 + 30)
            compare([flow.first.x, flow.first.y], [0, 0])
            compare([repeated.x, repeated.y], [56, 0])
            compare([flow.second.x, flow.second.y], [0, 36])
            compare([flow.third.x, flow.third.y], [66, 36])
            compare(flow.implicitWidth, 136)

            flow.width = 400
            tryCompare(flow, "implicitHeight", 30)
            compare([flow.third.x, flow.third.y], [56 + 66 + 66, 0])

            flow.second.visible = false
            tryCompare(flow.third, "x", 122)
            flow.third.width = 300
            tryCompare(flow.third, "y", 36)
            compare(flow.third.x, 0)
        }

        function test_withoutAWidthTheChipsFormOneRow() {
            var flow = createTemporaryObject(flowComponent, stage)
            verify(flow !== null)
            tryCompare(flow, "implicitWidth", 50 + 6 + 60 + 6 + 60 + 6 + 70)
            compare(flow.implicitHeight, 30)
            compare(flow.third.y, 0)
        }
    }
}
