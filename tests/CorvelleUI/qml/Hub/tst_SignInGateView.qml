import QtQuick
import QtTest
import CorvelleUI

Item {
    id: stage
    width: 1200
    height: 820

    // The account model's face as the gate reads it, counting the sign-ins it is asked for.
    QtObject {
        id: testAccount
        property string emailDraft: ""
        property string passwordDraft: ""
        property bool isBusy: false
        property bool isGoogleSigningIn: false
        property bool offersGoogleSignIn: true
        property string errorMessage: ""
        property string notice: ""
        property bool isSignedIn: false
        property int signIns: 0
        property int googleSignIns: 0
        function signIn() { signIns += 1 }
        function signInWithGoogle() { googleSignIns += 1 }
    }

    Component {
        id: gateView
        SignInGateView {
            anchors.fill: parent
            account: testAccount
            ghostName: "Zib"
            reduceMotion: true
            links: hubFixtures.links
        }
    }

    TestCase {
        name: "SignInGateView"
        when: windowShown

        function init() {
            hubFixtures.reset()
            testAccount.emailDraft = ""
            testAccount.passwordDraft = ""
            testAccount.isBusy = false
            testAccount.isGoogleSigningIn = false
            testAccount.offersGoogleSignIn = true
            testAccount.errorMessage = ""
            testAccount.notice = ""
            testAccount.signIns = 0
            testAccount.googleSignIns = 0
        }

        function control(view, name) {
            var found = findChild(view, name)
            verify(found, name)
            return found
        }
        function clickCentre(item) { mouseClick(item, item.width / 2, item.height / 2) }
        function openForm(view) {
            clickCentre(control(view, "gate-welcome-sign-in"))
            tryVerify(function() { return findChild(view, "gate-form") !== null })
        }

        function test_theWelcomeCardLeadsToTheFormAndCreateAccountOpensTheSite() {
            var view = createTemporaryObject(gateView, stage)
            viewFrames.rendered(view)
            compare(view.Accessible.name, "Welcome to voxlet.")
            verify(!findChild(view, "gate-form"))
            var create = control(view, "gate-create-account")
            compare(create.Accessible.name, "Create account")
            compare(create.Accessible.description, "Opens site.example")
            clickCentre(create)
            compare(hubFixtures.accountsCreated, 1)
            grabImage(view).save(screenshotFolder + "/SignInGateView-welcome.png")

            openForm(view)
            viewFrames.rendered(view)
            verify(!control(view, "gate-welcome-sign-in").visible)
            // Create account stays on the form path.
            clickCentre(create)
            compare(hubFixtures.accountsCreated, 2)
            verify(findChild(view, "gate-form"))
            var forgot = control(view, "gate-forgot-password")
            compare(forgot.Accessible.description, "Opens site.example")
            clickCentre(forgot)
            compare(hubFixtures.opened, ["https://site.example/account"])
            compare(control(view, "account-google-signin").Accessible.name, "Continue with Google")
            grabImage(view).save(screenshotFolder + "/SignInGateView-form.png")
        }

        // A copy without Google set up offers no Google button and no "or" under it: the form
        // starts with the e-mail field, in both palettes.
        function test_withoutGoogleSetUpTheFormOffersNoGoogle_data() {
            return [ { tag: "day", palette: HubPalettes.day }, { tag: "night", palette: HubPalettes.night } ]
        }
        function test_withoutGoogleSetUpTheFormOffersNoGoogle(data) {
            testAccount.offersGoogleSignIn = false
            var view = createTemporaryObject(gateView, stage, { palette: data.palette })
            openForm(view)
            viewFrames.rendered(view)
            var google = control(view, "account-google-signin")
            verify(!google.visible, "no Google button")
            var email = control(view, "gate-email")
            var form = control(view, "gate-form")
            var withoutGoogle = email.mapToItem(form, 0, 0).y
            clickCentre(google)
            compare(testAccount.googleSignIns, 0)
            grabImage(view).save(screenshotFolder + "/SignInGateView-form-without-google-" + data.tag + ".png")
            testAccount.offersGoogleSignIn = true
            viewFrames.rendered(view)
            verify(google.visible)
            tryVerify(function() { return email.mapToItem(form, 0, 0).y > withoutGoogle + google.height },
                      2000,
                   "the e-mail field had taken the place of the Google button and the \"or\"")
            grabImage(view).save(screenshotFolder + "/SignInGateView-form-with-google-" + data.tag + ".png")
        }

        function test_theFieldsAreTheModelsDraftsTheMaskHidesThePasswordAndReturnDoesNothing() {
            var view = createTemporaryObject(gateView, stage)
            openForm(view)
            var email = control(view, "gate-email-input")
            compare(email.Accessible.name, "Account email")
            email.forceActiveFocus()
            keyClick(Qt.Key_A); keyClick(Qt.Key_2)
            compare(testAccount.emailDraft, "a2")
            keyClick(Qt.Key_Return)
            compare(testAccount.signIns, 0)
            var password = control(view, "gate-password-input")
            compare(password.echoMode, TextInput.Password)
            password.forceActiveFocus()
            keyClick(Qt.Key_Space); keyClick(Qt.Key_X)
            compare(testAccount.passwordDraft, " x")
            keyClick(Qt.Key_Enter)
            compare(testAccount.signIns, 0)
            clickCentre(control(view, "gate-sign-in"))
            compare(testAccount.signIns, 1)
        }

        function test_whileBusyBothSignInsWaitAndTheLinesFollowTheModel() {
            var view = createTemporaryObject(gateView, stage)
            openForm(view)
            testAccount.isBusy = true
            testAccount.isGoogleSigningIn = true
            var google = control(view, "account-google-signin")
            compare(google.title, "Signing in…")
            verify(!google.enabled)
            verify(!control(view, "gate-sign-in").enabled)
            clickCentre(google)
            clickCentre(control(view, "gate-sign-in"))
            compare(testAccount.signIns + testAccount.googleSignIns, 0)
            verify(control(view, "gate-create-account").enabled)
            verify(control(view, "gate-forgot-password").enabled)
            grabImage(view).save(screenshotFolder + "/SignInGateView-busy.png")

            testAccount.isBusy = false
            testAccount.isGoogleSigningIn = false
            compare(google.title, "Continue with Google")
            clickCentre(google)
            compare(testAccount.googleSignIns, 1)

            var error = control(view, "gate-error")
            var notice = control(view, "gate-notice")
            verify(!error.visible && !notice.visible)
            testAccount.errorMessage = "Enter your email and password."
            testAccount.notice = "<b>Check</b> & \u202Eyour inbox"
            verify(error.visible && notice.visible)
            compare(error.Accessible.name, "Account error: Enter your email and password.")
            compare(notice.text, "<b>Check</b> & \u202Eyour inbox")
            compare(notice.textFormat, Text.PlainText)
            hubFixtures.systemDark = true
            view.palette = HubPalettes.night
            viewFrames.rendered(view)
            grabImage(view).save(screenshotFolder + "/SignInGateView-error-night.png")
        }

        function test_theFormsTitleNamesTheGhostAsGiven() {
            var view = createTemporaryObject(gateView, stage, { ghostName: "Pip & <i>co</i>" })
            openForm(view)
            var found = false
            var form = control(view, "gate-form")
            for (var i = 0; i < form.children.length; ++i) {
                if (form.children[i].text === "Sign in — your Pip & <i>co</i> is ready when you are.")
                    found = true
            }
            verify(found)
        }
    }
}
