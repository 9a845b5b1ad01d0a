import QtQuick
import CorvelleUI

// What the hub shows while a backend is configured and nobody is signed in: the welcome card
// ("Create account", "Sign in") over the aurora, and after "Sign in" the form beneath it (Google,
// e-mail and password, the forgotten password's page). The fields are the account model's
// drafts; Return in them does nothing; both sign-in buttons wait while the model is busy. The
// model checks and words every failure, shown in the error line.
Item {
    id: gate
    property hubPalette palette: HubPalettes.day
    property QtObject account: null
    property string ghostName: "Zib"
    property var reduceMotion: null
    property bool systemReduceMotion: false
    // Whether the window is drawn in software, where the backdrop rests.
    property bool drawsInSoftware: false
    property QtObject links: null
    // "welcome" until the welcome card's "Sign in"; then "form" for as long as the gate shows.
    property string path: "welcome"
    readonly property bool busy: account ? account.isBusy : false
    readonly property bool offersGoogle: account ? account.offersGoogleSignIn : false
    readonly property string websiteHost: links ? links.websiteHost : ""

    Accessible.role: Accessible.Pane
    Accessible.name: "Welcome to voxlet."

    Rectangle {
        anchors.fill: parent
        color: gate.palette.pageWash
    }
    AuroraBackground {
        objectName: "gate-aurora"
        anchors.fill: parent
        palette: gate.palette
        reduceMotionOverride: gate.reduceMotion
        systemReduceMotion: gate.systemReduceMotion
        drawnInSoftware: gate.drawsInSoftware
    }

    HubCardBackground {
        id: card
        objectName: "gate-card"
        anchors.centerIn: parent
        width: 360
        height: column.implicitHeight + 44
        palette: gate.palette
        radius: GhostTheme.radius15

        Column {
            id: column
            x: 22
            y: 22
            width: parent.width - 44
            spacing: 0

            ZibGlyph {
                width: 76
                height: 83
                marble: true
                anchors.horizontalCenter: parent.horizontalCenter
            }
            Item { width: 1; height: 18 }
            KitText {
                width: parent.width
                text: "Welcome to voxlet."
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: gate.palette.textPrimary
                font.pointSize: GhostTheme.type21
                font.bold: true
                font.letterSpacing: -0.4
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Item { width: 1; height: 7 }
            KitText {
                width: parent.width
                text: "Your voice, typed. Your calls, remembered."
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: gate.palette.textSecondary
                font.pointSize: GhostTheme.type12_5
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Item { width: 1; height: 22 }
            GateButton {
                objectName: "gate-create-account"
                width: parent.width
                palette: gate.palette
                primary: true
                title: "Create account"
                accessibleName: "Create account"
                Accessible.description: "Opens " + gate.websiteHost
                onClicked: if (gate.links) gate.links.createAccount()
            }
            Item { width: 1; height: 14 }
            GateButton {
                objectName: "gate-welcome-sign-in"
                visible: gate.path === "welcome"
                width: parent.width
                palette: gate.palette
                title: "Sign in"
                accessibleName: "Sign in"
                onClicked: gate.path = "form"
            }
            // Made when the welcome card's "Sign in" asks for it, and kept while the gate shows.
            Loader {
                objectName: "gate-form-holder"
                width: parent.width
                active: gate.path === "form"
                sourceComponent: formComponent
            }
        }
    }

    Component {
        id: formComponent
        Column {
            objectName: "gate-form"
            width: column.width
            spacing: GhostTheme.space8

            Rectangle {
                width: parent.width
                height: 1
                color: gate.palette.cardHairline
                Accessible.ignored: true
            }
            KitText {
                width: parent.width
                text: "Sign in — your " + gate.ghostName + " is ready when you are."
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: gate.palette.textPrimary
                font.pointSize: GhostTheme.type13
                font.weight: Font.DemiBold
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            KitText {
                width: parent.width
                text: "One account — your ghost, words and settings, everywhere."
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: gate.palette.textSecondary
                font.pointSize: GhostTheme.type11
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            // Google, and the "or" under it, only where this copy has Google set up.
            GateButton {
                objectName: "account-google-signin"
                visible: gate.offersGoogle
                width: parent.width
                palette: gate.palette
                readonly property bool signingIn: gate.account ? gate.account.isGoogleSigningIn : false
                title: signingIn ? "Signing in…" : "Continue with Google"
                titleColor: signingIn ? gate.palette.textSecondary : gate.palette.textPrimary
                accessibleName: "Continue with Google"
                enabled: !gate.busy
                onClicked: if (gate.account) gate.account.signInWithGoogle()
            }
            Row {
                visible: gate.offersGoogle
                width: parent.width
                spacing: GhostTheme.space8
                Accessible.ignored: true
                Rectangle {
                    width: (parent.width - orWord.width - 16) / 2
                    height: 1
                    anchors.verticalCenter: parent.verticalCenter
                    color: gate.palette.cardHairline
                }
                KitText {
                    id: orWord
                    text: "or"
                    textFormat: Text.PlainText
                    color: gate.palette.textSecondary
                    font.pointSize: GhostTheme.type10_5
                    font.weight: Font.Medium
                    font.letterSpacing: 0.3
                    Accessible.ignored: true
                }
                Rectangle {
                    width: (parent.width - orWord.width - 16) / 2
                    height: 1
                    anchors.verticalCenter: parent.verticalCenter
                    color: gate.palette.cardHairline
                }
            }
            GateField {
                objectName: "gate-email"
                width: parent.width
                palette: gate.palette
                placeholder: "you@example.com"
                accessibleName: "Account email"
                text: gate.account ? gate.account.emailDraft : ""
                onEdited: function(value) { if (gate.account) gate.account.emailDraft = value }
            }
            GateField {
                objectName: "gate-password"
                width: parent.width
                palette: gate.palette
                placeholder: "Password"
                accessibleName: "Account password"
                masked: true
                text: gate.account ? gate.account.passwordDraft : ""
                onEdited: function(value) { if (gate.account) gate.account.passwordDraft = value }
            }
            Item {
                width: parent.width
                height: forgot.height
                HubButton {
                    id: forgot
                    objectName: "gate-forgot-password"
                    anchors.right: parent.right
                    accessibleName: "Forgot your password?"
                    Accessible.description: "Opens " + gate.websiteHost
                    contentItem: KitText {
                        text: "Forgot your password?"
                        textFormat: Text.PlainText
                        color: gate.palette.accentBright
                        font.pointSize: GhostTheme.type11
                        font.weight: Font.Medium
                    }
                    onClicked: if (gate.links) gate.links.openAccountPage()
                }
            }
            GateButton {
                objectName: "gate-sign-in"
                width: parent.width
                palette: gate.palette
                primary: true
                title: "Sign in"
                accessibleName: "Sign in"
                enabled: !gate.busy
                onClicked: if (gate.account) gate.account.signIn()
            }
            KitText {
                objectName: "gate-error"
                readonly property string message: gate.account ? gate.account.errorMessage : ""
                visible: message.length > 0
                width: parent.width
                text: message
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: Qt.rgba(0.85, 0.55, 0.28, 1)
                font.pointSize: GhostTheme.type11
                Accessible.role: Accessible.StaticText
                Accessible.name: "Account error: " + message
            }
            KitText {
                objectName: "gate-notice"
                readonly property string message: gate.account ? gate.account.notice : ""
                visible: message.length > 0
                width: parent.width
                text: message
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: gate.palette.accentBright
                font.pointSize: GhostTheme.type11
                Accessible.role: Accessible.StaticText
                Accessible.name: message
            }
        }
    }
}
