import QtQuick
import CorvelleUI

// The hub window's content: the sign-in gate while a backend is configured (an account model
// exists) and nobody is signed in, else the hub itself, with the onboarding laid over it while
// onboarding runs. Without a backend the hub shows at once, on the local profile. It holds no
// state: what it shows comes from the account (`isSignedIn`), the shell model (`palette`) and the
// onboarding presenter (`model`), and the three views arrive as components.
Item {
    id: root
    required property QtObject account
    required property QtObject shellModel
    required property QtObject onboarding
    // The page registry, the links out and the update offer, handed to the shell and the gate.
    property QtObject pages: null
    property QtObject links: null
    property QtObject updateAvailable: null
    // The channel list model for the sidebar; null without accounts.
    property QtObject channels: null
    // Home's statistics, handed to the shell; none until they are built.
    property QtObject homeViewModel: null
    // The companion's given name; the gate, the shell and their pages follow each rename.
    property string ghostName: "Zib"
    // The desktop's reduce-motion setting; the views' override stays unset.
    property bool systemReduceMotion: false
    // Whether the window is drawn by a software rasterizer (the backdrop then rests).
    property bool drawsInSoftware: false
    // Set by the hub window's manager: "auto", "day" or "night".
    property string appearance: "auto"
    property Component shell
    property Component gate
    property Component onboardingView
    readonly property bool signedIn: account ? account.isSignedIn : true

    // Whether the shell holds text the user typed that lives nowhere else; the hub's window asks
    // before it lets its pages go.
    function holdsTypedText() {
        return shellLoader.item !== null && typeof shellLoader.item.holdsTypedText === "function"
            && shellLoader.item.holdsTypedText()
    }

    function hand(item, name, value) {
        if (name in item)
            item[name] = value
    }

    Loader {
        id: gateLoader
        objectName: "hub-gate"
        anchors.fill: parent
        active: !root.signedIn
        sourceComponent: root.gate
        onLoaded: {
            item.palette = Qt.binding(function() { return root.shellModel.palette })
            item.account = root.account
            item.ghostName = Qt.binding(function() { return root.ghostName })
            root.hand(item, "links", root.links)
            root.hand(item, "systemReduceMotion", root.systemReduceMotion)
            root.hand(item, "drawsInSoftware", root.drawsInSoftware)
        }
    }

    // The hub stays made while onboarding covers it, so it keeps its state underneath.
    Loader {
        id: shellLoader
        objectName: "hub-shell"
        anchors.fill: parent
        active: root.signedIn
        sourceComponent: root.shell
        onLoaded: {
            root.hand(item, "shellModel", root.shellModel)
            root.hand(item, "pages", root.pages)
            root.hand(item, "links", root.links)
            root.hand(item, "updateAvailable", root.updateAvailable)
            root.hand(item, "homeViewModel", root.homeViewModel)
            root.hand(item, "account", root.account)
            root.hand(item, "channels", root.channels)
            if ("ghostName" in item)
                item.ghostName = Qt.binding(function() { return root.ghostName })
            root.hand(item, "systemReduceMotion", root.systemReduceMotion)
            root.hand(item, "drawsInSoftware", root.drawsInSoftware)
        }
    }

    Loader {
        id: onboardingLoader
        objectName: "hub-onboarding"
        anchors.fill: parent
        readonly property bool wanted: root.signedIn && root.onboarding !== null && root.onboarding.model !== null
        active: wanted || opacity > 0
        opacity: wanted ? 1 : 0
        focus: wanted
        // Shown at once; let go of with a 0.3 s ease-out.
        Behavior on opacity { enabled: !onboardingLoader.wanted; NumberAnimation { duration: 300; easing.type: Easing.OutQuad } }
        sourceComponent: root.onboardingView
        onLoaded: {
            root.hand(item, "systemReduceMotion", root.systemReduceMotion)
            item.model = Qt.binding(function() { return root.onboarding ? root.onboarding.model : null })
        }
    }
}
