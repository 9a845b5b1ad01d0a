import QtQuick

// The hub window's content: the sign-in gate while nobody is signed in, else the hub itself,
// with the onboarding laid over it while onboarding runs. It holds no state: what it shows comes
// from the account (`isSignedIn`), the shell model (`palette`) and the onboarding presenter
// (`model`), and the three views arrive as components.
Item {
    id: root
    required property QtObject account
    required property QtObject shellModel
    required property QtObject onboarding
    // The companion's given name now, read each time the gate is made.
    property string ghostName: "Zib"
    // Set by the hub window's manager: "auto", "day" or "night".
    property string appearance: "auto"
    property Component shell
    property Component gate
    property Component onboardingView
    readonly property bool signedIn: account ? account.isSignedIn : false

    Loader {
        id: gateLoader
        objectName: "hub-gate"
        anchors.fill: parent
        active: !root.signedIn
        sourceComponent: root.gate
        onLoaded: {
            item.palette = Qt.binding(function() { return root.shellModel.palette })
            item.account = root.account
            item.ghostName = root.ghostName
        }
    }

    // The hub stays made while onboarding covers it, so it keeps its state underneath.
    Loader {
        id: shellLoader
        objectName: "hub-shell"
        anchors.fill: parent
        active: root.signedIn
        sourceComponent: root.shell
    }

    Loader {
        id: onboardingLoader
        objectName: "hub-onboarding"
        anchors.fill: parent
        readonly property bool wanted: root.signedIn && root.onboarding !== null && root.onboarding.model !== null
        active: wanted || opacity > 0
        opacity: wanted ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 250 } }
        sourceComponent: root.onboardingView
        onLoaded: item.model = Qt.binding(function() { return root.onboarding ? root.onboarding.model : null })
    }
}
