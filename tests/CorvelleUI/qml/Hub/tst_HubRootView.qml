import QtQuick
import QtTest
import CorvelleUI

Item {
    id: stage
    width: 600
    height: 400

    QtObject { id: testAccount; property bool isSignedIn: false }
    QtObject { id: testShellModel; property var palette: ({ name: "day", background: "#f6f7fb" }) }
    QtObject { id: testPresenter; property var model: null }

    // A small shell with state of its own, a gate that paints its palette, and an onboarding cover.
    Component {
        id: testShell
        Rectangle { objectName: "test-shell"; color: "#204080"; property int typed: 0; property string ghostName }
    }
    Component {
        id: testGate
        Rectangle {
            objectName: "test-gate"
            property var palette
            property QtObject account
            property string ghostName
            color: palette ? palette.background : "red"
        }
    }
    Component {
        id: testOnboarding
        Rectangle { objectName: "test-onboarding"; property var model; color: "#30a050" }
    }
    Component {
        id: rootView
        HubRootView {
            anchors.fill: parent
            account: testAccount
            shellModel: testShellModel
            onboarding: testPresenter
            shell: testShell
            gate: testGate
            onboardingView: testOnboarding
        }
    }

    TestCase {
        name: "HubRootView"
        when: windowShown

        function init() {
            testAccount.isSignedIn = false
            testPresenter.model = null
            testShellModel.palette = { name: "day", background: "#f6f7fb" }
        }

        function test_signedOutShowsOnlyTheGateInTheShellsPalette() {
            var view = createTemporaryObject(rootView, stage, { ghostName: "Pip" })
            viewFrames.rendered(view)
            var gate = findChild(view, "test-gate")
            verify(gate)
            compare(gate.ghostName, "Pip")
            compare(gate.account, testAccount)
            verify(!findChild(view, "test-shell"))
            testShellModel.palette = { name: "night", background: "#101420" }
            compare(gate.color.toString(), "#101420")
            grabImage(view).save(screenshotFolder + "/HubRootView-gate.png")
        }

        function test_theGateAndTheShellFollowARenameAtOnce() {
            var view = createTemporaryObject(rootView, stage, { ghostName: "Zib" })
            viewFrames.rendered(view)
            var gate = findChild(view, "test-gate")
            compare(gate.ghostName, "Zib")
            view.ghostName = "Pip"
            compare(gate.ghostName, "Pip", "the gate follows the rename")
            testAccount.isSignedIn = true
            viewFrames.rendered(view)
            var shell = findChild(view, "test-shell")
            compare(shell.ghostName, "Pip")
            view.ghostName = "Mochi"
            compare(shell.ghostName, "Mochi", "the shell follows the rename")
        }

        function test_withoutABackendTheHubShowsAtOnceAndNoGate() {
            var view = createTemporaryObject(rootView, stage, { account: null })
            viewFrames.rendered(view)
            verify(findChild(view, "test-shell"))
            verify(!findChild(view, "test-gate"))
            compare(findChild(view, "hub-gate").active, false)
        }

        function test_signingInSwapsTheGateForTheHubAndOnboardingCoversItWithoutRebuildingIt() {
            var view = createTemporaryObject(rootView, stage)
            testAccount.isSignedIn = true
            viewFrames.rendered(view)
            verify(!findChild(view, "test-gate"))
            var shell = findChild(view, "test-shell")
            verify(shell)
            shell.typed = 3
            verify(!findChild(view, "test-onboarding"))

            testPresenter.model = { step: "welcome" }
            tryVerify(function() { return findChild(view, "test-onboarding") !== null })
            compare(findChild(view, "test-onboarding").model.step, "welcome")
            tryCompare(findChild(view, "hub-onboarding"), "opacity", 1)
            compare(findChild(view, "test-shell"), shell)
            compare(shell.typed, 3)
            grabImage(view).save(screenshotFolder + "/HubRootView-onboarding.png")

            testPresenter.model = null
            tryVerify(function() { return findChild(view, "test-onboarding") === null })
            compare(findChild(view, "test-shell").typed, 3)

            testAccount.isSignedIn = false
            verify(findChild(view, "test-gate"))
        }
    }
}
