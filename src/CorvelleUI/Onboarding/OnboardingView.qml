import QtQuick
import QtQuick.Templates as T
import CorvelleUI

// The first-run tour laid over the hub: a darkened backdrop, the companion's balloon, his
// portrait (with the transcript card during the demonstration) and the current step's controls,
// with "Skip the tour" in the top-right corner and Escape as the same skip. It keeps the last
// model it was given, so it can fade out after the presenter let the model go.
FocusScope {
    id: view
    objectName: "onboarding-view"
    // Set by the hub's root view; null once the presenter lets it go.
    property QtObject model: null
    // The desktop's reduce-motion setting, and the view's own override (undefined: none).
    property bool systemReduceMotion: false
    property var reduceMotionOverride: undefined
    readonly property bool reduced: reduceMotionOverride !== undefined ? reduceMotionOverride : systemReduceMotion
    property QtObject tour: null
    onModelChanged: if (model) tour = model
    Component.onCompleted: {
        if (model)
            tour = model
        forceActiveFocus()
    }

    readonly property string step: tour ? tour.current : ""
    readonly property var texts: tour ? tour.texts : ({})
    property bool materialized: false
    property bool greetingTyped: false

    implicitWidth: 520
    implicitHeight: 560
    focus: true
    Accessible.role: Accessible.Dialog
    Accessible.name: "Meet Zib \u2014 a quick tour"
    Keys.onEscapePressed: if (tour) tour.skip()

    // The hub stays underneath, darkened; clicks stop here.
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0.06, 0.07, 0.14, 0.82) }
            GradientStop { position: 1; color: Qt.rgba(0.10, 0.12, 0.24, 0.90) }
        }
    }
    MouseArea {
        anchors.fill: parent
        onPressed: view.forceActiveFocus()
    }

    T.AbstractButton {
        id: skipLink
        objectName: "onboarding-skip"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 20
        readonly property string text_: view.texts.skipTitle || ""
        text: text_
        padding: 0
        implicitWidth: implicitContentWidth
        implicitHeight: implicitContentHeight
        hoverEnabled: true
        Accessible.role: Accessible.Button
        Accessible.name: text_
        Accessible.onPressAction: if (view.tour) view.tour.skip()
        onClicked: if (view.tour) view.tour.skip()
        contentItem: Text {
            text: skipLink.text_
            textFormat: Text.PlainText
            color: "white"
            opacity: skipLink.hovered ? 1 : 0.75
            font.pixelSize: 13
            font.underline: skipLink.hovered
        }
    }

    Column {
        id: column
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 460)
        spacing: 18

        // A new line for each step (and for each change of what the step says).
        Repeater {
            model: [view.step + "\u0001" + view.balloonText()]
            delegate: GhostBalloon {
                anchors.horizontalCenter: column.horizontalCenter
                width: column.width
                TypewriterLine {
                    objectName: "onboarding-balloon-line"
                    width: parent.width
                    fullText: view.balloonText()
                    reduced: view.reduced
                    font.pixelSize: 17
                    font.weight: Font.DemiBold
                    onDone: if (view.step === "materialize") view.greetingTyped = true
                }
                Text {
                    objectName: "onboarding-balloon-tail"
                    visible: view.step === "materialize"
                    width: parent.width
                    text: view.tour ? view.tour.greetingTail : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: GhostTheme.ink
                    opacity: view.greetingTyped || view.reduced ? 0.8 : 0
                    Behavior on opacity { enabled: !view.reduced; NumberAnimation { duration: 300 } }
                    font.pixelSize: 14
                }
            }
        }

        Item {
            id: portraitBox
            anchors.horizontalCenter: parent.horizontalCenter
            width: 150
            height: 150
            property real hopBump: 0
            property real spin: 0
            ZibPortraitView {
                id: portrait
                objectName: "onboarding-portrait"
                anchors.fill: parent
                systemReduceMotion: view.systemReduceMotion
                reduceMotionOverride: view.reduceMotionOverride
                characterState: ({ activity: view.pose(), mood: "up", moodIntensity: 0.6 })
                scale: view.materialized || view.reduced ? 1 : 0.6
                opacity: view.materialized || view.reduced ? 1 : 0
                Behavior on scale { enabled: !view.reduced; SpringAnimation { spring: 3; damping: 0.3 } }
                Behavior on opacity { enabled: !view.reduced; NumberAnimation { duration: 450 } }
                transform: [
                    Translate { y: portraitBox.hopBump },
                    Rotation { origin.x: 75; origin.y: 75; angle: portraitBox.spin }
                ]
                Accessible.ignored: true
            }
            Behavior on hopBump { enabled: !view.reduced; SpringAnimation { spring: 5; damping: 0.35 } }
            Behavior on spin { enabled: !view.reduced; NumberAnimation { duration: 700; easing.type: Easing.OutBack } }
            Timer {
                id: landing
                interval: 160
                onTriggered: portraitBox.hopBump = 0
            }
            Connections {
                target: view.tour
                function onHopCountChanged() {
                    if (!view.reduced) {
                        portraitBox.hopBump = -18
                        landing.restart()
                    }
                }
                function onCommittedNameChanged() {
                    if (!view.reduced && view.tour.hasCommittedName)
                        portraitBox.spin += 360
                }
            }
            Loader {
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.top: parent.top
                active: view.step === "partyTrick" && view.tour && view.tour.demoFinalized
                sourceComponent: Component { ConfettiBurst { reduced: view.reduced } }
            }
        }

        PaperCard {
            visible: view.step === "partyTrick"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(column.width, 380)
            text: view.tour ? view.tour.demoText : ""
            listening: view.tour ? view.tour.isDemoListening : false
            finalized: view.tour ? view.tour.demoFinalized : false
            reduced: view.reduced
        }

        Loader {
            id: controls
            objectName: "onboarding-controls"
            anchors.horizontalCenter: parent.horizontalCenter
            focus: true
            sourceComponent: {
                switch (view.step) {
                case "materialize": return materializeControls
                case "permissions": return permissionControls
                case "partyTrick": return partyTrickControls
                case "naming": return namingControls
                case "firstCall": return firstCallControls
                }
                return null
            }
        }
    }

    function balloonText() {
        if (!tour)
            return ""
        switch (step) {
        case "materialize": return tour.greeting
        case "permissions": return texts.permissionsIntro
        case "partyTrick": return tour.demoFinalized ? texts.partyTrickDone : tour.partyTrickPrompt
        case "naming": return tour.hasCommittedName ? tour.namingReply : texts.namingPrompt
        case "firstCall": return texts.firstCallLine
        }
        return ""
    }

    function pose() {
        if (!tour)
            return "peeking"
        if (step === "partyTrick" && tour.isDemoListening)
            return "listening"
        return step === "materialize" ? "peeking" : "delivering"
    }

    Timer {
        interval: 1
        running: true
        onTriggered: view.materialized = true
    }

    Component {
        id: materializeControls
        OnboardingButton {
            objectName: "onboarding-primary"
            title: view.texts.showMeAroundTitle
            onClicked: view.tour.advance(true)
        }
    }
    Component {
        id: permissionControls
        Column {
            spacing: 10
            Repeater {
                model: ["mic", "screen", "accessibility"]
                delegate: PermissionChip {
                    required property string modelData
                    kind: modelData
                    title: view.tour.titleOf(modelData)
                    reason: view.tour.reasonOf(modelData)
                    deniedText: view.tour.deniedOf(modelData)
                    state_: view.tour.permissions[modelData] || "pending"
                    isRequesting: view.tour.requesting === modelData
                    reduced: view.reduced
                    onGrant: view.tour.request(modelData)
                }
            }
            Item { width: 1; height: 4 }
            OnboardingButton {
                objectName: "onboarding-primary"
                anchors.horizontalCenter: parent.horizontalCenter
                title: view.texts.continueTitle
                dimmed: !view.tour.allAnswered
                onClicked: view.tour.advance(true)
            }
        }
    }
    Component {
        id: partyTrickControls
        Column {
            spacing: 12
            HoldToTalk {
                anchors.horizontalCenter: parent.horizontalCenter
                listening: view.tour.isDemoListening
                reduced: view.reduced
                onDown: view.tour.startDemo()
                onUp: view.tour.endDemo()
            }
            // Dimmed until the demonstration heard something, but it always goes on.
            OnboardingButton {
                objectName: "onboarding-primary"
                anchors.horizontalCenter: parent.horizontalCenter
                title: view.texts.continueTitle
                dimmed: !view.tour.demoFinalized
                onClicked: view.tour.advance(true)
            }
        }
    }
    Component {
        id: namingControls
        // The field until a name is accepted, then Continue in its place: each made when it
        // shows, so that assistive technology meets a new control.
        Loader {
            sourceComponent: view.tour.hasCommittedName ? namedContinue : nameEntry
        }
    }
    Component {
        id: nameEntry
        NameField {
            names: view.tour.placeholderNames
            reduced: view.reduced
            accepts: function(text) { return view.tour.acceptsName(text) }
            onCommit: function(text) { view.tour.commitName(text) }
            Component.onCompleted: focusInput()
        }
    }
    Component {
        id: namedContinue
        OnboardingButton {
            objectName: "onboarding-primary"
            title: view.texts.continueTitle
            onClicked: view.tour.advance(true)
        }
    }
    Component {
        id: firstCallControls
        Column {
            spacing: 16
            MiniRecBlock { anchors.horizontalCenter: parent.horizontalCenter }
            OnboardingButton {
                objectName: "onboarding-primary"
                anchors.horizontalCenter: parent.horizontalCenter
                title: view.texts.gotItTitle
                onClicked: view.tour.advance(true)
            }
        }
    }
}
