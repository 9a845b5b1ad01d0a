import QtQuick
import QtTest
import CorvelleUI

Item {
    id: stage
    width: 400
    height: 200

    // A row-shaped button whose label covers only its left part, as the sidebar's rows are.
    Component {
        id: rowButton
        HubButton {
            width: 200
            height: 36
            accessibleName: "Library"
            property int presses: 0
            onClicked: presses += 1
            contentItem: Item {
                Text { objectName: "label"; text: "Library"; textFormat: Text.PlainText; width: 50 }
            }
        }
    }

    TestCase {
        name: "HubButton"
        when: windowShown

        function test_theWholeShapeTakesTheClickAndSpacePressesIt() {
            var button = createTemporaryObject(rowButton, stage)
            viewFrames.rendered(button)
            // Far right, where the label draws nothing.
            mouseClick(button, 190, 30)
            compare(button.presses, 1)
            mouseClick(button, 2, 2)
            compare(button.presses, 2)
            // Outside the shape nothing happens.
            mouseClick(stage, 250, 30)
            compare(button.presses, 2)

            button.forceActiveFocus()
            keyClick(Qt.Key_Space)
            compare(button.presses, 3)
        }

        function test_readsAsANamedButtonWithItsSelectedState() {
            var button = createTemporaryObject(rowButton, stage)
            compare(button.Accessible.name, "Library")
            compare(button.Accessible.role, Accessible.Button)
            verify(!button.Accessible.selected)
            button.selected = true
            verify(button.Accessible.selected)
            // The accessible press is the same action as a click.
            button.Accessible.pressAction()
            compare(button.presses, 1)
        }
    }
}
