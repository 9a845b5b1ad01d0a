import QtQuick
import QtTest
import CorvelleUI

// The e-mail and event cards under a reply, tried as a new user would: typing into the fields,
// clicking the buttons, picking a time from the keyboard, dismissing; on both palettes.
Item {
    id: stage
    width: 900
    height: 900

    // A stand-in for the reply view: it draws the card for `draft` until the view model's
    // dismissed set holds its id, and can destroy and make the card again (`shown`).
    Component {
        id: host
        Item {
            id: reply
            property QtObject viewModel
            property var draft
            property string draftId
            property var palette: HubPalettes.day
            property Component card
            property bool shown: true
            readonly property bool dismissed: reply.viewModel.dismissedActionIDs.indexOf(reply.draftId) >= 0
            readonly property Item cardItem: loader.item
            x: 20
            y: 20
            width: 420
            height: Math.max(loader.height + 40, 80)
            // The page the reply sits on, as the chat pane paints it.
            Rectangle {
                anchors.fill: parent
                color: reply.palette.isDark ? "#0e1222" : "white"
                Rectangle {
                    anchors.fill: parent
                    color: reply.palette.cardFill
                }
            }
            Loader {
                id: loader
                x: 20
                y: 20
                width: 380
                active: reply.shown && !reply.dismissed
                sourceComponent: reply.card
            }
        }
    }
    Component {
        id: emailCard
        EmailActionCard {
            palette: parent.parent.palette
            viewModel: parent.parent.viewModel
            draftId: parent.parent.draftId
            draft: parent.parent.draft
            citedSources: ["rec1"]
        }
    }
    Component {
        id: eventCard
        EventActionCard {
            palette: parent.parent.palette
            viewModel: parent.parent.viewModel
            draftId: parent.parent.draftId
            draft: parent.parent.draft
        }
    }

    TestCase {
        id: testCase
        name: "ActionCards"
        when: windowShown

        function reply(card, draft, draftId, options) {
            var vm = options && options.viewModel ? options.viewModel : draftCards.makeViewModel()
            if (options && options.selfEmail !== undefined)
                draftCards.setSelfEmail(vm, options.selfEmail)
            if (options && options.reduceMotion)
                vm.reduceMotion = true
            var view = createTemporaryObject(host, stage, {
                viewModel: vm, draft: draft, draftId: draftId, card: card,
                palette: options && options.palette ? options.palette : HubPalettes.day })
            verify(view.cardItem !== null)
            tryCompare(view.cardItem, "opacity", 1)
            viewFrames.rendered(view)
            return view
        }

        function part(view, name) {
            var item = findChild(view.cardItem, name)
            verify(item !== null, name)
            return item
        }

        function shot(view, name) {
            // Past the symbol's cross-fade.
            wait(250)
            viewFrames.rendered(view)
            grabImage(view).save(screenshotFolder + "/ActionCards-" + name + ".png")
        }

        function typeInto(input, text) {
            mouseClick(input, input.width - 2, input.height / 2)
            keyClick(Qt.Key_End)
            for (var i = 0; i < text.length; ++i)
                keyClick(text[i])
        }

        function clear(input) {
            mouseClick(input, input.width - 2, input.height / 2)
            keyClick(Qt.Key_A, Qt.ControlModifier)
            keyClick(Qt.Key_Backspace)
        }

        function click(item) {
            mouseClick(item, item.width / 2, item.height / 2)
        }

        function fieldBorder(view, fieldName) {
            return findChild(part(view, fieldName), "field-box").border.color
        }

        function isAmber(color) {
            return Qt.colorEqual(color, ActionCardLook.actionAmber)
        }

        function test_anEmailNeedingReviewAsksToConfirmTheRecipientUntilTheToTextChanges() {
            var draft = draftCards.emailDraft("m1#0", ["ana@firm.com"], { to: "inferred" })
            var view = reply(emailCard, draft, "m1#0")
            var confirm = part(view, "confirm-line")
            var button = part(view, "commit-button")
            compare(findChild(view.cardItem, "header-title").text, "Send email")
            compare(confirm.text, "Confirm the recipient")
            verify(confirm.visible)
            verify(!button.enabled)
            verify(isAmber(fieldBorder(view, "to-field")))
            shot(view, "email-confirm-the-recipient")
            click(button)
            compare(draftCards.sendCount, 0)

            var input = findChild(part(view, "to-field"), "field-input")
            compare(input.text, "ana@firm.com")
            typeInto(input, " ")
            verify(!confirm.visible)
            verify(button.enabled)
            // Back to the proposed text: blocked again.
            keyClick(Qt.Key_Backspace)
            verify(confirm.visible)
            verify(!button.enabled)
            keyClick(Qt.Key_Space)
            click(button)
            compare(draftCards.sendCount, 1)
            compare(draftCards.lastRecipients, ["ana@firm.com"])
            tryCompare(findChild(button, "commit-text"), "text", "Sent via your mail client")
            tryCompare(findChild(button, "symbol-front"), "name", "checkmark")
            verify(!button.enabled)
            verify(!part(view, "cancel-button").visible)
            shot(view, "email-sent")
        }

        function test_withoutAnOwnAddressTheCardAsksToSetYourEmailUntilOneIsTyped() {
            var view = reply(emailCard, draftCards.emailDraft("m1#0", ["me"], {}), "m1#0",
                             { palette: HubPalettes.night })
            var note = part(view, "to-note")
            var button = part(view, "commit-button")
            var input = findChild(part(view, "to-field"), "field-input")
            compare(input.text, "")
            verify(note.visible)
            compare(note.text, "Set your email in Settings › Your email")
            verify(!button.enabled)
            verify(isAmber(fieldBorder(view, "to-field")))
            shot(view, "email-set-your-email-night")

            typeInto(input, "me@home.org")
            verify(!note.visible)
            verify(button.enabled)
            verify(isAmber(fieldBorder(view, "to-field")))
            click(button)
            compare(draftCards.lastRecipients, ["me@home.org"])
        }

        function test_aFailedSendShowsItsLineAndARetrySends() {
            var view = reply(emailCard, draftCards.emailDraft("m1#0", ["me"], {}), "m1#0",
                             { selfEmail: "me@home.org" })
            compare(findChild(part(view, "to-field"), "field-input").text, "me@home.org")
            verify(!isAmber(fieldBorder(view, "to-field")))
            var button = part(view, "commit-button")
            var error = part(view, "error-line")
            verify(!error.visible)
            draftCards.succeeds = false
            click(button)
            verify(error.visible)
            compare(error.text, "Couldn't open your mail client — try again.")
            verify(part(view, "cancel-button").visible)
            verify(button.enabled)
            shot(view, "email-send-failed")

            draftCards.succeeds = true
            click(button)
            verify(!error.visible)
            compare(draftCards.sendCount, 2)
            tryCompare(findChild(button, "commit-text"), "text", "Sent via your mail client")
        }

        function test_theEventCardAsksToSetATimeUntilThePickerChanges() {
            var view = reply(eventCard, draftCards.eventDraft("m2#0", "", []), "m2#0")
            var setTime = part(view, "set-a-time")
            var button = part(view, "commit-button")
            compare(findChild(view.cardItem, "header-title").text, "Schedule")
            verify(setTime.visible)
            compare(setTime.text, "set a time")
            verify(!button.enabled)
            shot(view, "event-set-a-time")
            var shownBefore = part(view, "when-text").text

            // Open the popup from the keyboard and move to the next day, then pick it.
            var box = part(view, "when-box")
            box.forceActiveFocus()
            keyClick(Qt.Key_Space)
            var popup = part(view, "when-field").popup
            tryCompare(popup, "opened", true)
            viewFrames.rendered(view)
            grabImage(stage).save(screenshotFolder + "/ActionCards-event-picker.png")
            keyClick(Qt.Key_Right)
            verify(setTime.visible)
            keyClick(Qt.Key_Return)
            verify(!setTime.visible)
            verify(button.enabled)
            verify(part(view, "when-text").text !== shownBefore)

            // Tab to the hour, turn it down one.
            var hourBefore = popup.picker.hour
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Down)
            tryCompare(popup.picker, "hour", (hourBefore + 1) % 24)
            keyClick(Qt.Key_Escape)
            tryCompare(popup, "opened", false)

            click(button)
            compare(draftCards.scheduleCount, 1)
            compare(draftCards.lastStart.getHours(), (hourBefore + 1) % 24)
            tryCompare(findChild(button, "commit-text"), "text", "On the calendar")
            shot(view, "event-on-the-calendar")
        }

        function test_theEventCardWarnsAboutAnAddressFormatButSendsEveryEntry() {
            var view = reply(eventCard, draftCards.eventDraft("m2#0", "2026-07-09T14:00:00Z", ["ana@firm.com"]),
                             "m2#0", { palette: HubPalettes.night })
            var warning = part(view, "address-warning")
            var button = part(view, "commit-button")
            verify(!part(view, "set-a-time").visible)
            verify(button.enabled)
            verify(!warning.visible)
            verify(part(view, "invites-note").visible)
            compare(part(view, "invites-note").text,
                    "Your calendar opens to add this — confirm there to send the invites.")
            verify(!isAmber(fieldBorder(view, "invitees-field")))

            typeInto(findChild(part(view, "invitees-field"), "field-input"), ", bob")
            verify(warning.visible)
            compare(warning.text, "Check the address format")
            verify(isAmber(fieldBorder(view, "invitees-field")))
            verify(button.enabled)
            shot(view, "event-address-warning-night")
            click(button)
            compare(draftCards.lastAttendees, ["ana@firm.com", "bob"])
            tryCompare(findChild(button, "commit-text"), "text", "Opened in your calendar")
            verify(!part(view, "invites-note").visible)
        }

        function test_aDismissedCardIsGoneFromTheReply() {
            var data = [[false, "m3#0"], [true, "m3#1"]]
            for (var i = 0; i < data.length; ++i) {
                var reduce = data[i][0]
                var id = data[i][1]
                var view = reply(emailCard, draftCards.emailDraft(id, ["me"], {}), id,
                                 { selfEmail: "me@home.org", reduceMotion: reduce })
                click(part(view, "cancel-button"))
                if (reduce) {
                    // No fade: gone at once.
                    verify(view.cardItem === null)
                } else {
                    tryCompare(view, "cardItem", null)
                }
                verify(view.viewModel.dismissedActionIDs.indexOf(id) >= 0)
                compare(draftCards.sendCount, 0)
            }
            // The header's cross dismisses a committed card too.
            var event = reply(eventCard, draftCards.eventDraft("m3#2", "2026-07-09T14:00:00Z", []), "m3#2",
                              { reduceMotion: true })
            click(part(event, "commit-button"))
            compare(draftCards.scheduleCount, 1)
            click(part(event, "header-cancel"))
            verify(event.cardItem === null)
        }

        function test_editsOutliveTheCardsViewBeingDestroyedAndMadeAgain() {
            var view = reply(emailCard, draftCards.emailDraft("m4#0", ["ana@firm.com"], { to: "grounded:rec1" }),
                             "m4#0")
            verify(!part(view, "confirm-line").visible)
            var subject = findChild(part(view, "subject-field"), "field-input")
            typeInto(subject, " (final)")
            var to = findChild(part(view, "to-field"), "field-input")
            clear(to)
            compare(to.text, "")

            view.shown = false
            verify(view.cardItem === null)
            view.shown = true
            tryCompare(view.cardItem, "opacity", 1)
            compare(findChild(part(view, "subject-field"), "field-input").text, "Slides for Friday (final)")
            compare(findChild(part(view, "to-field"), "field-input").text, "")
            shot(view, "email-edits-kept")
            // An emptied To field sends to nobody rather than to the removed recipient.
            click(part(view, "commit-button"))
            compare(draftCards.sendCount, 1)
            compare(draftCards.lastRecipients, [])
        }

        function test_theCommitSymbolCrossFadesUnlessMotionIsReduced() {
            var data = [false, true]
            for (var i = 0; i < data.length; ++i) {
                var view = reply(emailCard, draftCards.emailDraft("m6#" + i, ["me"], {}), "m6#" + i,
                                 { selfEmail: "me@home.org", reduceMotion: data[i] })
                var symbol = findChild(part(view, "commit-button"), "commit-symbol")
                compare(symbol.shownSymbol, "paperplane.fill")
                click(part(view, "commit-button"))
                compare(symbol.shownSymbol, "checkmark")
                var back = findChild(symbol, "symbol-back")
                if (data[i]) {
                    compare(back.opacity, 0)
                } else {
                    // The old drawing is still fading out.
                    verify(back.opacity > 0)
                    compare(back.name, "paperplane.fill")
                    tryCompare(back, "opacity", 0)
                }
                compare(findChild(symbol, "symbol-front").opacity, 1, "after the swap")
            }
        }

        function test_theCardLookFollowsThePaletteAndTheDoneLabelDimsOnlyItsCapsule() {
            var day = reply(emailCard, draftCards.emailDraft("m5#0", ["me"], {}), "m5#0",
                            { selfEmail: "me@home.org" })
            var night = reply(emailCard, draftCards.emailDraft("m5#0", ["me"], {}), "m5#0",
                              { selfEmail: "me@home.org", palette: HubPalettes.night, viewModel: day.viewModel })
            var dayFill = findChild(day.cardItem, "card-fill")
            var nightFill = findChild(night.cardItem, "card-fill")
            fuzzyCompare(dayFill.color.a, HubPalettes.day.accent.a * 0.08, 0.005)
            fuzzyCompare(nightFill.color.a, HubPalettes.night.accent.a * 0.12, 0.005)
            fuzzyCompare(dayFill.border.color.a, HubPalettes.day.accent.a * 0.35, 0.005)

            var field = findChild(part(day, "subject-field"), "field-box")
            var height = field.height
            verify(Qt.colorEqual(field.border.color, "transparent"))
            var capsule = findChild(part(day, "commit-button"), "commit-capsule")
            compare(capsule.opacity, 1)
            click(part(day, "commit-button"))
            // One view model: both views of the draft read it as sent.
            compare(capsule.opacity, 0.55)
            compare(findChild(part(night, "commit-button"), "commit-capsule").opacity, 0.55)
            compare(findChild(part(day, "commit-button"), "commit-text").color, Qt.rgba(1, 1, 1, 1))
            compare(part(day, "commit-button").opacity, 1)
            compare(field.height, height)

            // Captions in upper case, the names read out as given.
            var subject = part(day, "subject-field")
            compare(findChild(subject, "field-input").Accessible.name, "Subject")
            compare(findChild(subject, "field-caption").text, "SUBJECT")
            var editor = part(day, "body-editor")
            compare(findChild(editor, "editor-area").Accessible.name, "Body")
            // The body editor stays between 54 and 120 high and scrolls the rest.
            var box = findChild(editor, "editor-box")
            verify(box.height >= 54 && box.height <= 120)
            day.viewModel.emailCard(day.draft).bodyText = "line\n".repeat(40)
            compare(box.height, 120)
            day.viewModel.emailCard(day.draft).bodyText = ""
            compare(box.height, 54)
        }
    }
}
