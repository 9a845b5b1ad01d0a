import QtQuick
import QtTest
import CorvelleUI

Item {
    id: stage
    width: 960
    height: 760

    Rectangle {
        id: wash
        anchors.fill: parent
        color: HubPalettes.day.pageWash
    }

    Component {
        id: settingsPage
        SettingsPage {
            anchors.fill: parent
            ghostName: "Pip"
            reduceMotion: true
        }
    }

    TestCase {
        name: "SettingsPage"
        when: windowShown

        readonly property var entries: [
            { section: "account", title: "Account" },
            { section: "google", title: "Google" },
            { section: "general", title: "General" },
            { section: "hotkeys", title: "Hotkeys" },
            { section: "microphone", title: "Microphone" },
            { section: "calls", title: "Calls" },
            { section: "privacy", title: "Privacy" },
            { section: "about", title: "About" },
        ]

        function make(section, dark) {
            var model = settingsFixtures.makePage(section || "", dark === true)
            var palette = dark === true ? HubPalettes.night : HubPalettes.day
            wash.color = palette.pageWash
            var view = createTemporaryObject(settingsPage, stage, { model: model, palette: palette })
            verify(view)
            viewFrames.rendered(view)
            return { view: view, model: model, shell: model.shell }
        }
        function entry(view, section) {
            var button = findChild(view, "settings-section-" + section)
            verify(button, section)
            return button
        }
        function card(view, name) {
            var found = findChild(view, "settings-card-" + name)
            verify(found, name)
            return found
        }
        function textOf(item, name) {
            var found = findChild(item, name)
            verify(found, name)
            return found.text
        }
        function shoot(view, name) {
            viewFrames.rendered(view)
            grabImage(view).save(screenshotFolder + "/SettingsPage-" + name + ".png")
        }

        function test_theFirstOpenShowsTheGeneralSectionsThreeCardsWithTheirTexts() {
            var made = make()
            compare(made.model.section, "general")
            var header = findChild(made.view, "settings-header")
            compare(textOf(header, "header-title"), "Settings.")
            compare(textOf(header, "header-subtitle"), "Small on purpose.")
            compare(findChild(made.view, "settings-column").width, 640)
            // The header stands where every other page's does: 28 in, 24 down.
            var at = header.mapToItem(made.view, 0, 0)
            compare(at.x, 28)
            compare(at.y, 24)
            var cards = [
                ["appearance", "APPEARANCE", "Auto follows the system — day and night are yours to pin."],
                ["spoken-language", "SPOKEN LANGUAGE", "The language you speak — so calls and dictation get your words right."],
                ["email", "YOUR EMAIL", "So Zibbo can email you a recap — used only to fill the To field."],
            ]
            var top = -1
            for (var i = 0; i < cards.length; ++i) {
                var shown = card(made.view, cards[i][0])
                compare(textOf(shown, "settings-card-title"), cards[i][1])
                compare(textOf(shown, "settings-card-subtitle"), cards[i][2])
                compare(shown.height, 148, cards[i][0] + " is a short card")
                compare(findChild(shown, "settings-card-failure"), null, "no failure line")
                // 14 apart, in order.
                var y = shown.mapToItem(made.view, 0, 0).y
                if (top >= 0)
                    compare(y - top, 148 + 14)
                top = y
            }
            compare(findChild(made.view, "appearance-choice").Accessible.name, "Appearance")
            compare(findChild(made.view, "spoken-language-picker").Accessible.name, "Spoken language")
            compare(findChild(made.view, "spoken-language-picker").width, 220)
            compare(findChild(made.view, "email-field-input").Accessible.name, "Your email")
            shoot(made.view, "general-day")
        }

        function test_theSectionListNamesEverySectionAndMarksOnlyTheOneShown() {
            var made = make()
            for (var i = 0; i < entries.length; ++i) {
                var button = entry(made.view, entries[i].section)
                compare(button.Accessible.name, entries[i].title)
                compare(button.height, 32)
                compare(button.width, 160)
            }
            for (var j = 0; j < entries.length; ++j) {
                // At the far right of the entry, where its title draws nothing.
                var chosen = entry(made.view, entries[j].section)
                mouseClick(chosen, chosen.width - 3, chosen.height - 3)
                compare(made.model.section, entries[j].section)
                for (var k = 0; k < entries.length; ++k)
                    compare(entry(made.view, entries[k].section).Accessible.selected, j === k, entries[k].section)
                verify(findChild(chosen, "settings-selection").visible)
            }
            compare(made.shell.settingsSection, "general", "the list never writes the shell's section")
        }

        function test_everyRequestAndEveryShowReturnsToTheShellsSection() {
            var made = make("microphone")
            compare(made.model.section, "microphone")
            mouseClick(entry(made.view, "calls"))
            compare(made.model.section, "calls")
            // The application asks again for the section the shell already holds.
            made.shell.showSettingsSection("microphone")
            compare(made.model.section, "microphone")
            mouseClick(entry(made.view, "calls"))
            made.shell.showSettingsSection("account")
            compare(made.model.section, "account")
            mouseClick(entry(made.view, "about"))
            var reads = settingsFixtures.permissionReads
            made.model.pageShown()
            compare(made.model.section, "account", "coming on screen again shows the shell's section")
            compare(settingsFixtures.permissionReads, reads + 1, "and reads the permission again")
        }

        function test_theAppearanceSegmentsChooseAndAFailedSaveKeepsTheOldChoiceWithItsLine() {
            var made = make()
            var night = findChild(made.view, "appearance-night")
            compare(night.Accessible.name, "Night")
            verify(findChild(made.view, "appearance-auto").Accessible.selected)
            mouseClick(night, 2, night.height - 2)
            settingsFixtures.settle()
            compare(made.shell.appearance, "night")
            compare(settingsFixtures.flags, ["hub.appearance.night"])
            verify(night.Accessible.selected)
            verify(!findChild(made.view, "appearance-auto").Accessible.selected)

            settingsFixtures.writesFail = true
            mouseClick(findChild(made.view, "appearance-day"))
            settingsFixtures.settle()
            compare(made.shell.appearance, "night", "the old choice is published again")
            verify(night.Accessible.selected)
            compare(settingsFixtures.flags, ["hub.appearance.night"])
            var failure = findChild(card(made.view, "appearance"), "settings-card-failure")
            verify(failure.visible)
            compare(failure.text, "Couldn't save that — kept the previous setting.")
            compare(failure.Accessible.name, failure.text)
            fuzzyCompare(failure.color.r, 0.85, 0.01)
            fuzzyCompare(failure.color.g, 0.55, 0.01)
            fuzzyCompare(failure.color.b, 0.28, 0.01)
            compare(findChild(card(made.view, "email"), "settings-card-failure"), null, "only its own card")
            shoot(made.view, "general-save-failed")

            settingsFixtures.writesFail = false
            mouseClick(findChild(made.view, "appearance-auto"))
            settingsFixtures.settle()
            compare(made.shell.appearance, "auto")
            compare(settingsFixtures.flags, [])
            tryVerify(function() { return findChild(card(made.view, "appearance"), "settings-card-failure") === null },
                5000, "the next saved change clears the line")
        }

        function test_theSpokenLanguageMenuListsEachLanguageInItsOwnNameAndSavesTheChoice() {
            var made = make()
            var picker = findChild(made.view, "spoken-language-picker")
            var labels = []
            for (var i = 0; i < picker.count; ++i)
                labels.push(picker.textAt(i))
            compare(labels, ["Auto", "Português", "English", "Español", "Français", "Deutsch", "Italiano"])
            compare(picker.currentText, "Auto")
            picker.activated(4)
            settingsFixtures.settle()
            compare(made.shell.spokenLanguage, "fr")
            compare(settingsFixtures.flags, ["spoken.lang.fr"])
            compare(picker.currentText, "Français")

            settingsFixtures.writesFail = true
            picker.activated(5)
            settingsFixtures.settle()
            compare(made.shell.spokenLanguage, "fr")
            compare(picker.currentText, "Français", "the picker shows the kept language")
            verify(findChild(card(made.view, "spoken-language"), "settings-card-failure").visible)
        }

        function test_theEmailFieldShowsWhatIsTypedAndStoresItTrimmed_data() {
            var lengthy = ""
            for (var i = 0; i < 10000; ++i)
                lengthy += "a"
            return [
                { tag: "trailing space", typed: "ana@firm.com ", stored: "ana@firm.com" },
                { tag: "empty", typed: "", stored: "" },
                { tag: "markup", typed: "<b>bo</b>@x.io & co", stored: "<b>bo</b>@x.io & co" },
                { tag: "right to left", typed: "\u05e9\u05dc\u05d5\u05dd@x.io", stored: "\u05e9\u05dc\u05d5\u05dd@x.io" },
                { tag: "control character", typed: "a\u0007b@x.io", stored: "a\u0007b@x.io" },
                { tag: "ten thousand characters", typed: lengthy, stored: lengthy },
            ]
        }
        function test_theEmailFieldShowsWhatIsTypedAndStoresItTrimmed(data) {
            var made = make()
            var input = findChild(made.view, "email-field-input")
            mouseClick(input)
            verify(input.activeFocus)
            input.text = "x"
            input.selectAll()
            keyClick(Qt.Key_Delete)
            // A key for the first letter where there is one, the rest as one insertion.
            if (/^[a-z]/.test(data.typed) && data.typed.length < 100) {
                keyClick(data.typed.charAt(0))
                input.insert(input.length, data.typed.substring(1))
            } else {
                input.insert(0, data.typed)
            }
            // The insertion counts as the user's edit only through textEdited.
            input.textEdited()
            settingsFixtures.settle()
            compare(input.text, data.typed)
            compare(made.shell.userEmail, data.typed)
            compare(settingsFixtures.storedEmail, data.stored)
            verify(input.activeFocus, "saving never takes the focus away")
        }

        function test_anEmailThatCouldNotBeSavedKeepsTheTypedTextAndTheStoredAddress() {
            var made = make()
            var input = findChild(made.view, "email-field-input")
            mouseClick(input)
            keyClick("a")
            settingsFixtures.settle()
            compare(settingsFixtures.storedEmail, "a")
            settingsFixtures.blockDefaults()
            keyClick("b")
            settingsFixtures.settle()
            compare(input.text, "ab")
            compare(settingsFixtures.storedEmail, "a")
            var failure = findChild(card(made.view, "email"), "settings-card-failure")
            verify(failure.visible)
            verify(input.activeFocus)
            settingsFixtures.unblockDefaults()
            keyClick("c")
            settingsFixtures.settle()
            compare(settingsFixtures.storedEmail, "abc")
            tryVerify(function() { return findChild(card(made.view, "email"), "settings-card-failure") === null })
        }

        function test_theHotkeySectionPicksTheKeysInThisDesktopsNamesAndSaysWhenAChordIsTaken() {
            var made = make("hotkeys")
            var hotkeyCard = card(made.view, "hotkey")
            compare(textOf(hotkeyCard, "settings-card-title"), "HOTKEY")
            compare(textOf(hotkeyCard, "settings-card-subtitle"), "Anywhere, in any app — Pip types where your cursor is.\n"
                + "The Fn key never reaches this desktop — Right Super stands in for it; pick Right Alt if you like.")
            verify(hotkeyCard.height >= 148)
            var talk = findChild(made.view, "talk-key-picker")
            var chord = findChild(made.view, "chord-picker")
            compare(talk.Accessible.name, "Dictation — hold")
            compare(chord.Accessible.name, "Talk to Zibbo")
            // At least 132 wide, and wide enough that the longest key's name shows whole.
            verify(talk.width >= 132 && chord.width >= 132)
            compare(talk.currentText, "Fn (uses Right Super)")
            compare(talk.contentItem.truncated, false, "the drop-down shows its whole label")
            var talkLabels = [], chordLabels = []
            for (var i = 0; i < talk.count; ++i)
                talkLabels.push(talk.textAt(i))
            for (var j = 0; j < chord.count; ++j)
                chordLabels.push(chord.textAt(j))
            compare(talkLabels, ["Fn (uses Right Super)", "Right Super", "Right Alt"])
            compare(chordLabels, ["Alt+Space", "Ctrl+Space", "Ctrl+Alt+Space", "Shift+Super+Space"])
            compare(talk.currentText, "Fn (uses Right Super)")
            compare(chord.currentText, "Alt+Space")
            compare(findChild(made.view, "hotkey-refusal"), null)

            talk.activated(2)
            settingsFixtures.settle()
            compare(talk.currentText, "Right Alt")
            compare(settingsFixtures.flags, ["hotkey.talk.rightOpt"])
            compare(settingsFixtures.applied, ["rightOption"])

            chord.activated(1)
            settingsFixtures.settle()
            compare(chord.currentText, "Ctrl+Space")
            settingsFixtures.takenChord = "shiftCmdSpace"
            chord.activated(3)
            settingsFixtures.settle()
            compare(chord.currentText, "Ctrl+Space", "the picker falls back to the chord still held")
            compare(settingsFixtures.flags, ["hotkey.talk.rightOpt", "hotkey.zibbo.ctrlSpace"])
            var refusal = findChild(made.view, "hotkey-refusal")
            verify(refusal)
            compare(refusal.text, "That shortcut is taken by another app — kept the old one.")
            compare(refusal.Accessible.name, refusal.text)
            fuzzyCompare(refusal.color.r, 0.85, 0.01)
            shoot(made.view, "hotkeys-refused")

            // A key the store refuses: the old key stays on show and in effect.
            settingsFixtures.writesFail = true
            talk.activated(1)
            settingsFixtures.settle()
            compare(talk.currentText, "Right Alt")
            compare(settingsFixtures.applied, ["rightOption", "ctrlSpace", "shiftCmdSpace"])
            compare(textOf(hotkeyCard, "settings-card-failure"), "Couldn't save that — kept the previous setting.")
            verify(findChild(made.view, "hotkey-refusal"), "the refusal stays beside it")
            shoot(made.view, "hotkeys-save-failed")
        }

        function test_theMicrophonePickerListsTheDevicesAndNamesTheOneInUse() {
            var made = make("microphone")
            var devices = [["vmic", "VirtualMic"], ["bold", "<b>Studio</b> & Co"]]
            for (var i = 0; i < 38; ++i)
                devices.push(["usb-" + i, "USB Microphone " + i])
            settingsFixtures.setDevices(devices, "VirtualMic", true)
            var micCard = card(made.view, "microphone")
            compare(textOf(micCard, "settings-card-title"), "MICROPHONE")
            compare(textOf(micCard, "settings-card-subtitle"),
                "Dictation and calls listen here. System default follows the desktop's Sound settings.")
            var picker = findChild(made.view, "microphone-picker")
            compare(picker.Accessible.name, "Microphone")
            compare(picker.width, 220)
            compare(picker.count, 41)
            compare(picker.textAt(0), "System default")
            compare(picker.textAt(2), "<b>Studio</b> & Co")
            compare(picker.currentText, "System default")
            compare(textOf(made.view, "microphone-status"), "Using: System default — VirtualMic")
            shoot(made.view, "microphone-default")

            picker.activated(2)
            settingsFixtures.settle()
            compare(settingsFixtures.storedMicrophone, "bold")
            tryCompare(picker, "currentText", "<b>Studio</b> & Co", 5000, "markup shows as typed")
            tryCompare(findChild(made.view, "microphone-status"), "text", "Using: <b>Studio</b> & Co")
            shoot(made.view, "microphone-markup")

            // Unplugged: the saved one stays, dimmed, and the default is in use.
            settingsFixtures.setDevices([["vmic", "VirtualMic"]], "VirtualMic", true)
            compare(picker.count, 3)
            tryCompare(picker, "currentText", "Saved microphone (disconnected)")
            verify(picker.dimmed)
            tryCompare(findChild(made.view, "microphone-status"), "text", "Using: System default — VirtualMic")
            shoot(made.view, "microphone-disconnected")

            // A choice the store refuses keeps the saved one.
            settingsFixtures.writesFail = true
            picker.activated(0)
            settingsFixtures.settle()
            compare(settingsFixtures.storedMicrophone, "bold")
            tryCompare(picker, "currentText", "Saved microphone (disconnected)")
            compare(textOf(micCard, "settings-card-failure"), "Couldn't save that — kept the previous setting.")
            settingsFixtures.writesFail = false
            picker.activated(0)
            settingsFixtures.settle()
            compare(settingsFixtures.storedMicrophone, "", "system default removes the setting")
            tryCompare(picker, "currentText", "System default")

            // No device once read: the warning in place of the picker.
            settingsFixtures.setDevices([], "", true)
            var warning = findChild(made.view, "microphone-warning")
            verify(warning.visible)
            verify(!picker.visible)
            compare(warning.text, "No microphone connected — dictation and calls can't hear you.")
            fuzzyCompare(warning.color.r, 0.85, 0.01)
            tryVerify(function() { return findChild(made.view, "microphone-status") === null })
            shoot(made.view, "microphone-none")
            // Before the first read an empty list is no warning.
            settingsFixtures.setDevices([], "", false)
            verify(!warning.visible)
            verify(picker.visible)
        }

        function test_theCallsSectionSwitchesDetectionLiveTranscriptionAndUnmutesAnApp() {
            var made = make("calls")
            var radarCard = card(made.view, "call-radar")
            var privacyCard = card(made.view, "call-privacy")
            compare(textOf(radarCard, "settings-card-title"), "CALL RADAR")
            compare(textOf(privacyCard, "settings-card-title"), "CALL PRIVACY")
            verify(radarCard.height < 148, "the radar card has no minimum height")
            verify(privacyCard.height >= 148)
            compare(findChild(made.view, "muted-apps"), null, "nothing muted: no muted block")
            var detection = findChild(made.view, "call-detection-switch")
            var live = findChild(made.view, "live-transcription-switch")
            var share = findChild(made.view, "hide-in-shares-switch")
            compare(detection.Accessible.name, "Call detection")
            compare(live.Accessible.name, "Live call transcription")
            compare(share.Accessible.name, "Hide Zib in screen shares")
            verify(detection.checked)
            verify(live.checked)
            verify(!share.checked)
            compare(findChild(made.view, "live-transcription-block").Accessible.role, Accessible.Grouping)
            shoot(made.view, "calls-default")

            mouseClick(detection)
            mouseClick(live)
            settingsFixtures.settle()
            verify(!detection.checked)
            verify(!live.checked)
            compare(settingsFixtures.flags, ["calls.live.disabled", "radar.disabled"])
            mouseClick(share)
            settingsFixtures.settle()
            verify(share.checked)
            compare(settingsFixtures.flags, ["calls.live.disabled", "privacy.shareHidden", "radar.disabled"])

            settingsFixtures.writesFail = true
            mouseClick(detection)
            settingsFixtures.settle()
            verify(!detection.checked, "the switch shows the stored state")
            compare(textOf(radarCard, "settings-card-failure"), "Couldn't save that — kept the previous setting.")
            settingsFixtures.writesFail = false
        }

        function test_aMutedAppShowsWithItsUnmuteUntilUnmuted() {
            var made = make("calls")
            // Muted where the radar's offer was answered; the radar model's next change draws it.
            settingsFixtures.putFlag("radar.mute.com.microsoft.teams")
            made.model.radar.setEnabled(true)
            settingsFixtures.settle()
            var block = findChild(made.view, "muted-apps")
            verify(block)
            var unmute = findChild(block, "unmute-Teams")
            compare(unmute.Accessible.name, "Unmute Teams")
            compare(unmute.text, "Unmute")
            shoot(made.view, "calls-muted")
            mouseClick(unmute)
            settingsFixtures.settle()
            compare(settingsFixtures.flags, [])
            tryVerify(function() { return findChild(made.view, "muted-apps") === null })
        }

        function test_thePrivacySectionSaysWhatTheDesktopGrants_data() {
            return [
                { tag: "nothing granted, mock, in memory", mic: false, ax: false, audio: "notYetRequested",
                  transport: "mock", persistent: false,
                  pills: ["Check in Sound Settings", "Turn on in Accessibility Settings", "Requested on first recording"],
                  names: ["Microphone: not granted", "Accessibility: not granted", "System audio: Requested on first recording"],
                  storage: "Storage — MEMORY ONLY: recordings won't be saved this session. Quit and reopen." },
                { tag: "everything granted, live, on disk", mic: true, ax: true, audio: "granted",
                  transport: "LIVE (OpenAI)", persistent: true, pills: ["Granted", "Granted", "Granted"],
                  names: ["Microphone: granted", "Accessibility: granted", "System audio: Granted"],
                  storage: "Storage — On disk" },
                { tag: "system audio denied", mic: true, ax: false, audio: "denied", transport: "LIVE (proxy)",
                  persistent: true, pills: ["Granted", "Turn on in Accessibility Settings", "Check in Sound Settings"],
                  names: ["Microphone: granted", "Accessibility: not granted", "System audio: Check in Sound Settings"],
                  storage: "Storage — On disk" },
            ]
        }
        function test_thePrivacySectionSaysWhatTheDesktopGrants(data) {
            settingsFixtures.microphoneGranted = data.mic
            settingsFixtures.accessibilityGranted = data.ax
            settingsFixtures.systemAudio = data.audio
            settingsFixtures.transport = data.transport
            settingsFixtures.persistent = data.persistent
            var made = make("privacy")
            var privacy = card(made.view, "privacy")
            compare(textOf(privacy, "settings-card-title"), "PRIVACY & PERMISSIONS")
            compare(findChild(made.view, "privacy-transport").Accessible.name, "Transport: " + data.transport)
            compare(findChild(made.view, "privacy-storage").Accessible.name, data.storage)
            var rows = ["microphone", "accessibility", "systemAudio"]
            for (var i = 0; i < rows.length; ++i) {
                compare(textOf(made.view, "privacy-pill-text-" + rows[i]), data.pills[i], rows[i])
                compare(findChild(made.view, "privacy-" + rows[i]).Accessible.name, data.names[i], rows[i])
            }
            shoot(made.view, "privacy-" + data.tag.replace(/[ ,]+/g, "-"))
            // Granted in the desktop's settings meanwhile: shown when the page comes on screen again.
            settingsFixtures.accessibilityGranted = true
            made.model.pageShown()
            compare(textOf(made.view, "privacy-pill-text-accessibility"), "Granted")
            settingsFixtures.microphoneGranted = false
            settingsFixtures.accessibilityGranted = false
            settingsFixtures.systemAudio = "notYetRequested"
            settingsFixtures.transport = "mock"
            settingsFixtures.persistent = true
        }

        function test_withoutAnAccountServerOrAGoogleClientTheCardsSaySo() {
            var made = make("account")
            var accountCard = card(made.view, "account")
            compare(textOf(accountCard, "settings-card-title"), "ACCOUNT")
            compare(textOf(made.view, "accounts-off"),
                "Accounts are off in this copy of voxlet — everything stays on this computer.")
            verify(!findChild(accountCard, "settings-card-subtitle").visible, "no subtitle")
            verify(!findChild(made.view, "account-google-signin").visible)
            shoot(made.view, "account-off")
            mouseClick(entry(made.view, "google"))
            var googleCard = card(made.view, "google")
            compare(textOf(googleCard, "settings-card-title"), "GOOGLE")
            compare(textOf(made.view, "google-unavailable"), "Google isn't set up in this copy of voxlet.")
            verify(!findChild(made.view, "google-connect").visible, "no Connect that cannot succeed")
            compare(googleCard.height, 148)
            shoot(made.view, "google-unavailable")
        }

        function makeOn(model) {
            wash.color = HubPalettes.day.pageWash
            var view = createTemporaryObject(settingsPage, stage, { model: model, palette: HubPalettes.day })
            verify(view)
            viewFrames.rendered(view)
            return view
        }

        function test_signedOutTheAccountCardIsTheFormAndAFailedSignInSaysWhy() {
            var view = makeOn(settingsFixtures.makeAccountPage(""))
            var accountCard = card(view, "account")
            compare(textOf(accountCard, "settings-card-subtitle"), "One account — your ghost, words and settings everywhere.")
            compare(findChild(view, "account-google-signin").Accessible.name, "Continue with Google")
            compare(findChild(view, "account-email-input").Accessible.name, "Account email")
            var password = findChild(view, "account-password-input")
            compare(findChild(view, "account-password").accessibleName, "Account password")
            verify(password.Accessible.passwordEdit)
            compare(password.echoMode, TextInput.Password)
            compare(findChild(view, "account-forgot").Accessible.name, "Forgot password")
            mouseClick(findChild(view, "account-email-input"))
            keyClick("a")
            mouseClick(password)
            keyClick("b")
            mouseClick(findChild(view, "account-sign-in"))
            tryVerify(function() { return findChild(view, "account-error") !== null }, 5000)
            compare(findChild(view, "account-error").Accessible.name, "Account error: Invalid login credentials")
            compare(password.text, "b", "the password stays for another try")
            shoot(view, "account-signed-out-error")
        }

        function test_signedInTheAccountCardNamesWhoAndSignsOut() {
            var view = makeOn(settingsFixtures.makeAccountPage("ana@firm.com"))
            var accountCard = card(view, "account")
            verify(!findChild(accountCard, "settings-card-subtitle").visible, "no subtitle while signed in")
            compare(findChild(view, "account-signed-in").Accessible.name, "Signed in as ana@firm.com")
            var manage = findChild(view, "account-manage")
            compare(manage.Accessible.description, "Opens site.example")
            mouseClick(manage)
            compare(settingsFixtures.opened, ["https://site.example/account"])
            shoot(view, "account-signed-in")
            mouseClick(findChild(view, "account-sign-out"))
            tryVerify(function() { return findChild(view, "account-google-signin").visible }, 5000)
            compare(textOf(accountCard, "settings-card-subtitle"), "One account — your ghost, words and settings everywhere.")
        }

        function test_theAboutCardNamesTheVersion() {
            var made = make("about")
            var about = card(made.view, "about")
            compare(textOf(about, "settings-card-title"), "ABOUT")
            compare(textOf(about, "about-version"), "voxlet 2.4.1")
            compare(textOf(about, "settings-card-subtitle"), "Made with voxlet.")
            compare(about.height, 148)
            shoot(made.view, "about-day")
        }

        function test_theGoogleCardGoesThroughConnectingAFailedConnectConnectedAndDisconnecting_data() {
            return [{ tag: "day", dark: false }, { tag: "night", dark: true }]
        }
        function test_theGoogleCardGoesThroughConnectingAFailedConnectConnectedAndDisconnecting(data) {
            var palette = data.dark ? HubPalettes.night : HubPalettes.day
            wash.color = palette.pageWash
            var view = createTemporaryObject(settingsPage, stage,
                { model: settingsFixtures.makeGooglePage("", data.dark), palette: palette })
            verify(view)
            viewFrames.rendered(view)
            var pitch = "Connect Google to schedule calls, invite from your contacts, and send email."
            var googleCard = card(view, "google")
            var connect = findChild(view, "google-connect")
            var disconnect = findChild(view, "google-disconnect")
            var progress = findChild(view, "google-progress")
            compare(textOf(googleCard, "settings-card-title"), "GOOGLE")
            compare(textOf(googleCard, "settings-card-subtitle"), pitch)
            compare(googleCard.height, 148)
            verify(!findChild(view, "google-unavailable").visible)
            verify(connect.visible)
            verify(connect.enabled)
            compare(connect.text, "Connect Google")
            compare(connect.Accessible.name, "Connect Google")
            verify(!progress.visible)
            verify(!disconnect.visible)
            compare(findChild(view, "google-error"), null)
            var contentTop = connect.mapToItem(googleCard, 0, 0).y
            shoot(view, "google-not-connected-" + data.tag)

            // A connect that does not complete: connecting while it runs, then its line.
            mouseClick(connect, connect.width - 2, connect.height - 2)
            compare(settingsFixtures.googleCalls, ["connect"])
            compare(connect.text, "Connecting…")
            compare(connect.Accessible.name, "Connecting…")
            verify(!connect.enabled)
            verify(progress.visible)
            compare(progress.Accessible.name, "Connecting to Google")
            verify(Qt.colorEqual(progress.palette.dark, palette.textSecondary)
                && Qt.colorEqual(progress.palette.text, palette.textSecondary), "drawn in the card's own colours")
            // The indicator fades in as it starts.
            tryVerify(function() { return progress.contentItem.opacity > 0.99 }, 2000)
            shoot(view, "google-connecting-" + data.tag)
            mouseClick(connect)
            compare(settingsFixtures.googleCalls, ["connect"], "a disabled button does nothing")
            settingsFixtures.finishGoogle()
            tryVerify(function() { return findChild(view, "google-error") !== null }, 5000)
            var error = findChild(view, "google-error")
            compare(error.text, "Google connection didn't complete.")
            compare(error.Accessible.name, "Google error: Google connection didn't complete.")
            fuzzyCompare(error.color.r, 0.85, 0.01)
            fuzzyCompare(error.color.g, 0.55, 0.01)
            fuzzyCompare(error.color.b, 0.28, 0.01)
            compare(connect.text, "Connect Google")
            verify(connect.enabled)
            verify(!progress.visible)
            compare(textOf(googleCard, "settings-card-subtitle"), pitch)
            shoot(view, "google-failed-" + data.tag)

            // Connected: the address as given, the chip, the scope note and Disconnect; the error
            // line goes as the attempt starts.
            settingsFixtures.googleAnswer = "<b>ana</b>&amp;@gmail.com"
            mouseClick(connect, 2, 2)
            tryVerify(function() { return findChild(view, "google-error") === null }, 5000)
            settingsFixtures.finishGoogle()
            var account = findChild(view, "google-account")
            tryVerify(function() { return account.visible }, 5000)
            compare(account.Accessible.name, "Google connected as <b>ana</b>&amp;@gmail.com")
            compare(account.mapToItem(googleCard, 0, 0).y, contentTop, "the account row opens the content")
            compare(textOf(view, "google-status"), "Connected")
            compare(textOf(view, "google-scope"),
                "Create calendar events · Read contacts · Send email — never reads your inbox.")
            verify(!connect.visible, "only the button of the current phase")
            verify(!findChild(googleCard, "settings-card-subtitle").visible, "no subtitle once connected")
            verify(disconnect.visible)
            verify(disconnect.enabled)
            compare(disconnect.Accessible.name, "Disconnect")
            shoot(view, "google-connected-" + data.tag)

            // Disconnecting keeps the connected content with Disconnect dimmed until it ends.
            mouseClick(disconnect, disconnect.width - 2, 2)
            compare(settingsFixtures.googleCalls, ["connect", "connect", "disconnect"])
            verify(!disconnect.enabled)
            verify(account.visible)
            shoot(view, "google-disconnecting-" + data.tag)
            settingsFixtures.finishGoogle()
            tryVerify(function() { return connect.visible }, 5000)
            verify(!account.visible)
            verify(connect.enabled)
            compare(findChild(view, "google-error"), null, "a finished disconnect shows no error")
            compare(textOf(googleCard, "settings-card-subtitle"), pitch)
        }

        function test_theNightPaletteTintsTheSelectionTrackAndField() {
            var made = make("general", true)
            var selection = findChild(entry(made.view, "general"), "settings-selection")
            fuzzyCompare(selection.color.a, 0.22, 0.01)
            var track = findChild(made.view, "appearance-track")
            fuzzyCompare(track.color.a, 0.06, 0.01)
            shoot(made.view, "general-night")
            var day = make("general", false)
            fuzzyCompare(findChild(entry(day.view, "general"), "settings-selection").color.a, 0.12, 0.01)
            fuzzyCompare(findChild(day.view, "appearance-track").color.a, 0.05, 0.01)
        }

        function test_everySectionDrawsOnTheNightPalette() {
            var made = make("general", true)
            settingsFixtures.setDevices([["vmic", "VirtualMic"], ["desk", "Desk Mic"]], "VirtualMic", true)
            for (var i = 0; i < entries.length; ++i) {
                mouseClick(entry(made.view, entries[i].section))
                compare(made.model.section, entries[i].section)
                verify(findChild(entry(made.view, entries[i].section), "settings-selection").visible)
                shoot(made.view, entries[i].section + "-night")
            }
            // A save that failed and a refused chord, on the night palette.
            mouseClick(entry(made.view, "hotkeys"))
            settingsFixtures.takenChord = "ctrlSpace"
            findChild(made.view, "chord-picker").activated(1)
            settingsFixtures.settle()
            verify(findChild(made.view, "hotkey-refusal"))
            settingsFixtures.writesFail = true
            findChild(made.view, "talk-key-picker").activated(2)
            settingsFixtures.settle()
            compare(textOf(card(made.view, "hotkey"), "settings-card-failure"),
                "Couldn't save that — kept the previous setting.")
            shoot(made.view, "hotkeys-refused-night")
            settingsFixtures.writesFail = false
        }
    }
}
