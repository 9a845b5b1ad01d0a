import QtQuick
import CorvelleUI

// The account section: with an account server, the sign-in form (Google, or e-mail and
// password with Sign in, Create account and Forgot password?) while signed out, or who is signed
// in with Manage account and Sign out; then the update row while a newer version is known.
// Without an account server, one line says everything stays on this computer.
SettingsCard {
    id: section
    required property QtObject pageModel
    readonly property QtObject account: pageModel.account
    readonly property QtObject update: pageModel.updateAvailable
    readonly property bool signedIn: account !== null && account.isSignedIn
    readonly property bool busy: account !== null && account.isBusy

    objectName: "settings-card-account"
    title: "ACCOUNT"
    subtitle: account !== null && !signedIn ? "One account — your ghost, words and settings everywhere." : ""

    Column {
        width: parent.width
        spacing: GhostTheme.space12

        KitText {
            objectName: "accounts-off"
            visible: section.account === null
            width: parent.width
            text: "Accounts are off in this copy of voxlet — everything stays on this computer."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: section.palette.textSecondary
            font.pointSize: GhostTheme.type12_5
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Accessible.ignored: !visible
        }

        // Signed out: the form.
        Column {
            visible: section.account !== null && !section.signedIn
            width: parent.width
            spacing: GhostTheme.space8
            // Google only where this copy has it set up.
            SettingsPill {
                objectName: "account-google-signin"
                visible: section.account !== null && section.account.offersGoogleSignIn
                palette: section.palette
                primary: false
                text: section.account && section.account.isGoogleSigningIn ? "Signing in…" : "Continue with Google"
                accessibleName: "Continue with Google"
                enabled: !section.busy
                onClicked: section.account.signInWithGoogle()
            }
            KitText {
                visible: section.account !== null && section.account.offersGoogleSignIn
                text: "or"
                textFormat: Text.PlainText
                color: section.palette.textTertiary
                font.pointSize: GhostTheme.type11
                Accessible.ignored: true
            }
            GateField {
                objectName: "account-email"
                width: 260
                height: 28
                palette: section.palette
                placeholder: "you@example.com"
                accessibleName: "Account email"
                text: section.account ? section.account.emailDraft : ""
                onEdited: function(value) { section.account.emailDraft = value }
            }
            GateField {
                objectName: "account-password"
                width: 260
                height: 28
                palette: section.palette
                placeholder: "Password"
                accessibleName: "Account password"
                masked: true
                text: section.account ? section.account.passwordDraft : ""
                onEdited: function(value) { section.account.passwordDraft = value }
            }
            Row {
                spacing: GhostTheme.space8
                SettingsPill {
                    objectName: "account-sign-in"
                    palette: section.palette
                    text: "Sign in"
                    enabled: !section.busy
                    onClicked: section.account.signIn()
                }
                SettingsPill {
                    objectName: "account-create"
                    palette: section.palette
                    primary: false
                    text: "Create account"
                    enabled: !section.busy
                    onClicked: section.account.createAccount()
                }
            }
            Loader {
                width: parent.width
                active: section.account !== null && section.account.errorMessage.length > 0
                sourceComponent: KitText {
                    objectName: "account-error"
                    width: parent ? parent.width : 0
                    text: section.account.errorMessage
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: section.amber
                    font.pointSize: GhostTheme.type11
                    Accessible.role: Accessible.StaticText
                    Accessible.name: "Account error: " + text
                }
            }
            Loader {
                width: parent.width
                active: section.account !== null && section.account.notice.length > 0
                sourceComponent: KitText {
                    objectName: "account-notice"
                    width: parent ? parent.width : 0
                    text: section.account.notice
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: section.palette.textSecondary
                    font.pointSize: GhostTheme.type11
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            HubButton {
                objectName: "account-forgot"
                text: "Forgot password?"
                accessibleName: "Forgot password"
                enabled: !section.busy
                onClicked: section.account.sendPasswordReset()
                contentItem: KitText {
                    text: "Forgot password?"
                    textFormat: Text.PlainText
                    color: section.palette.royal
                    font.pointSize: GhostTheme.type11_5
                    Accessible.ignored: true
                }
            }
        }

        // Signed in: who, the site's account page and Sign out.
        Column {
            visible: section.signedIn
            width: parent.width
            spacing: GhostTheme.space10
            KitText {
                objectName: "account-signed-in"
                width: parent.width
                text: section.signedIn ? section.account.signedInEmail : ""
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                color: section.palette.textPrimary
                font.pointSize: GhostTheme.type13
                font.weight: Font.Medium
                Accessible.role: Accessible.StaticText
                Accessible.name: "Signed in as " + text
                Accessible.ignored: !section.signedIn
            }
            Row {
                spacing: GhostTheme.space8
                SettingsPill {
                    objectName: "account-manage"
                    palette: section.palette
                    primary: false
                    text: "Manage account"
                    symbol: "arrow.up.right"
                    Accessible.description: "Opens " + section.pageModel.websiteHost
                    onClicked: section.pageModel.openURL("https://" + section.pageModel.websiteHost + "/account")
                }
                SettingsPill {
                    objectName: "account-sign-out"
                    palette: section.palette
                    primary: false
                    text: "Sign out"
                    enabled: !section.busy
                    onClicked: section.account.signOut()
                }
            }
        }

        // A newer version, while one is known.
        Item {
            objectName: "account-update"
            visible: section.update !== null && section.update.available
            width: parent.width
            height: 28
            KitText {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: section.update ? "Update available — voxlet " + section.update.version : ""
                textFormat: Text.PlainText
                color: section.palette.textPrimary
                font.pointSize: GhostTheme.type12_5
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            SettingsPill {
                objectName: "account-download"
                anchors.right: parent.right
                palette: section.palette
                text: "Download"
                Accessible.description: "Opens " + section.pageModel.websiteHost
                onClicked: section.pageModel.openURL(section.update.downloadURL.toString())
            }
        }
    }
}
