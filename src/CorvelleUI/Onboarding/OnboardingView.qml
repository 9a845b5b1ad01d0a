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
    readonly property bool complete: tour ? tour.isComplete : false
    property bool materialized: false
    property bool greetingTyped: false

    implicitWidth: 520
    implicitHeight: 560
    focus: true
    Accessible.role: Accessible.Dialog
    Accessible.name: "Meet Zib \u2014 a quick tour"
    Keys.onEscapePressed: if (tour && !tour.isComplete) tour.skip()

    // The hub stays underneath, darkened so far that its own companion and ceremonies do not
    // show through as a second one; clicks stop here. It fades out as the tour ends.
    Rectangle {
        objectName: "onboarding-backdrop"
        anchors.fill: parent
        opacity: view.complete ? 0 : 1
        Behavior on opacity { enabled: !view.reduced; NumberAnimation { duration: 550; easing.type: Easing.OutCubic } }
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.86) }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.92) }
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
        anchors.margins: GhostTheme.space14
        visible: !view.complete
        readonly property string text_: view.texts.skipTitle || ""
        text: text_
        padding: GhostTheme.space10
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: implicitContentHeight + topPadding + bottomPadding
        hoverEnabled: true
        Accessible.role: Accessible.Button
        Accessible.name: text_
        Accessible.onPressAction: if (view.tour) view.tour.skip()
        onClicked: if (view.tour) view.tour.skip()
        contentItem: Text {
            text: skipLink.text_
            textFormat: Text.PlainText
            color: "white"
            opacity: skipLink.hovered ? 0.85 : 0.62
            font.pointSize: GhostTheme.type12
            font.weight: Font.Medium
            font.underline: true
        }
    }

    Column {
        id: column
        anchors.centerIn: parent
        objectName: "onboarding-column"
        width: Math.min(parent.width - 56, 460)
        spacing: GhostTheme.space20
        // The tour's end: the column fades out while it grows a little.
        opacity: view.complete ? 0 : 1
        scale: view.complete && !view.reduced ? 1.04 : 1
        Behavior on opacity { enabled: !view.reduced; NumberAnimation { duration: 500; easing.type: Easing.OutCubic } }
        Behavior on scale { enabled: !view.reduced; NumberAnimation { duration: 500; easing.type: Easing.OutCubic } }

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
                    font.pointSize: view.step === "materialize" ? GhostTheme.type18 : GhostTheme.type16
                    font.weight: view.step === "materialize" ? Font.DemiBold : Font.Medium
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
                    opacity: view.greetingTyped || view.reduced ? 0.72 : 0
                    Behavior on opacity { enabled: !view.reduced; NumberAnimation { duration: 400; easing.type: Easing.InCubic } }
                    font.pointSize: GhostTheme.type14
                }
            }
        }

        Item {
            id: portraitBox
            anchors.horizontalCenter: parent.horizontalCenter
            width: 150
            height: 150
            objectName: "onboarding-portrait-box"
            readonly property real hopBump: hop.value
            readonly property real spin: turn.value
            // The companion grows from 60 % and fades in once the view has appeared.
            OnboardingSpring {
                id: grow
                response: 0.6
                dampingFraction: 0.62
                reduced: view.reduced
                target: view.materialized || view.reduced ? 1 : 0.6
            }
            OnboardingSpring {
                id: appear
                response: 0.6
                dampingFraction: 0.62
                reduced: view.reduced
                target: view.materialized || view.reduced ? 1 : 0
            }
            // Each grant makes him jump up 18 and land; each accepted name turns him once.
            OnboardingSpring {
                id: hop
                objectName: "onboarding-hop"
                reduced: view.reduced
            }
            OnboardingSpring {
                id: turn
                objectName: "onboarding-spin"
                response: 0.7
                dampingFraction: 0.7
                reduced: view.reduced
            }
            ZibPortraitView {
                id: portrait
                objectName: "onboarding-portrait"
                anchors.fill: parent
                systemReduceMotion: view.systemReduceMotion
                reduceMotionOverride: view.reduceMotionOverride
                characterState: OnboardingEffects.pose(view.step, view.tour ? view.tour.isDemoListening : false,
                                                       view.tour ? view.tour.demoFinalized : false)
                scale: grow.value
                opacity: Math.max(0, Math.min(1, appear.value))
                transform: [
                    Translate { y: portraitBox.hopBump },
                    Rotation { origin.x: 75; origin.y: 75; angle: portraitBox.spin }
                ]
                Accessible.ignored: true
            }
            Timer {
                id: landing
                interval: 160
                onTriggered: {
                    hop.response = 0.5
                    hop.dampingFraction = 0.6
                    hop.target = 0
                }
            }
            Connections {
                target: view.tour ? view.tour.access : null
                function onHopCountChanged() {
                    if (view.reduced)
                        return
                    hop.response = 0.26
                    hop.dampingFraction = 0.42
                    hop.target = -18
                    landing.restart()
                }
            }
            Connections {
                target: view.tour
                function onCommittedNameChanged() {
                    if (!view.reduced && view.tour.hasCommittedName)
                        turn.target += 360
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
            spacing: GhostTheme.space10
            Repeater {
                model: ["mic", "screen", "accessibility"]
                delegate: PermissionChip {
                    required property string modelData
                    kind: modelData
                    title: view.tour.access.titleOf(modelData)
                    reason: view.tour.access.reasonOf(modelData)
                    deniedText: view.tour.access.deniedOf(modelData)
                    state_: view.tour.access.permissions[modelData] || "pending"
                    isRequesting: view.tour.access.requesting === modelData
                    reduced: view.reduced
                    onGrant: view.tour.access.request(modelData)
                }
            }
            Item { width: 1; height: 4 }
            OnboardingButton {
                objectName: "onboarding-primary"
                anchors.horizontalCenter: parent.horizontalCenter
                title: view.texts.continueTitle
                dimmed: !view.tour.access.allAnswered
                onClicked: view.tour.advance(true)
            }
        }
    }
    Component {
        id: partyTrickControls
        Column {
            spacing: GhostTheme.space12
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
            spacing: GhostTheme.space16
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
