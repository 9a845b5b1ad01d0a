import QtQuick
import QtTest
import CorvelleUI

// The e-mail recap sheet on a call's page: its fields and their names, chips made with
// Return and removed with a click, Send only with something to send, each phase's status, and
// Close, Cancel and Escape closing it in every phase.
Item {
    id: stage
    width: 1200
    height: 820

    property hubPalette palette: HubPalettes.day

    Rectangle {
        anchors.fill: parent
        color: stage.palette.pageWash
    }
    Component {
        id: detailComponent
        CallDetailPage {
            width: stage.width
            height: stage.height
            palette: stage.palette
        }
    }

    TestCase {
        name: "EmailRecapSheet"
        when: windowShown

        property var fixture: null

        function openSheet() {
            fixture = callsFixtures.makePage(3)
            tryCompare(fixture.viewModel.calls, "count", 3, 5000)
            var page = createTemporaryObject(detailComponent, stage, { viewModel: fixture.viewModel, callID: "call-2" })
            tryCompare(page.pageModel, "present", true, 5000)
            var button = findChild(page, "email-recap")
            compare(button.visible, true)
            compare(button.Accessible.name, "Email recap")
            mouseClick(button)
            var sheet = findChild(page, "email-recap-sheet")
            tryCompare(sheet, "opened", true)
            return page
        }
        function sheetOf(page) {
            return findChild(page, "email-recap-sheet")
        }
        function control(page, name) {
            return findChild(sheetOf(page).contentItem, name)
        }
        function shoot(page, state) {
            viewFrames.rendered(page)
            grabImage(stage).save(screenshotFolder + "/EmailRecapSheet-" + state + ".png")
        }
        function type(field, text) {
            field.forceActiveFocus()
            field.selectAll()
            keyClick(Qt.Key_Delete)
            for (var i = 0; i < text.length; ++i)
                keyClick(text.charAt(i))
        }
        function cleanup() {
            stage.palette = HubPalettes.day
        }

        function test_aFreshSheetShowsTheCallsSubjectAndRecapAndADisabledSend() {
            var page = openSheet()
            var entry = control(page, "email-recap-to-entry")
            compare(entry.placeholderText, "Add an email and press return")
            compare(entry.Accessible.name, "Recipients")
            compare(entry.text, "")
            compare(control(page, "email-recap-subject").text, "Recap \u2014 Call 3")
            compare(control(page, "email-recap-subject").Accessible.name, "Subject")
            compare(control(page, "email-recap-body").text, "TL;DR: Short call 3.")
            compare(control(page, "email-recap-body").Accessible.name, "Email body")
            compare(control(page, "email-recap-send").enabled, false)
            compare(control(page, "email-recap-chips").visible, false)
            compare(control(page, "email-recap-close").Accessible.name, "Close")
            compare(control(page, "email-recap-cancel").Accessible.name, "Cancel")
            shoot(page, "fresh")
        }

        function test_returnMakesChipsAClickRemovesOneAndSendSendsOnce() {
            var page = openSheet()
            var entry = control(page, "email-recap-to-entry")
            type(entry, "ann@example.com, nope, Bo@Example.com")
            compare(control(page, "email-recap-send").enabled, true)
            keyClick(Qt.Key_Return)
            tryCompare(entry, "text", "nope")
            var chip = control(page, "email-recap-chip-Bo@Example.com")
            verify(chip !== null)
            compare(chip.Accessible.name, "Remove Bo@Example.com")
            shoot(page, "chips")
            mouseClick(chip)
            tryVerify(function() { return control(page, "email-recap-chip-Bo@Example.com") === null })

            fixture.recapOutcome = "failed"
            mouseClick(control(page, "email-recap-send"))
            tryVerify(function() { return control(page, "email-recap-error") !== null })
            compare(control(page, "email-recap-error").text, "Couldn't send \u2014 try again.")
            compare(control(page, "email-recap-error").Accessible.name, "Email error: Couldn't send \u2014 try again.")
            compare(fixture.recaps, ["ann@example.com|Recap \u2014 Call 3|TL;DR: Short call 3."])
            shoot(page, "failed")

            fixture.recapOutcome = "disconnected"
            mouseClick(control(page, "email-recap-send"))
            tryVerify(function() { return control(page, "email-recap-disconnected") !== null })
            compare(control(page, "email-recap-disconnected").text, "Google is disconnected \u2014 reconnect in Settings.")
            stage.palette = HubPalettes.night
            shoot(page, "disconnected-night")

            fixture.recapOutcome = "sent"
            mouseClick(control(page, "email-recap-send"))
            tryVerify(function() { return control(page, "email-recap-sent") !== null })
            compare(control(page, "email-recap-sent").text, "Sent.")
            shoot(page, "sent")
            // The sheet closes by itself after the pause.
            tryCompare(sheetOf(page), "opened", false, 5000)
            compare(page.pageModel.recapMail.sheet, null)
            compare(fixture.recaps.length, 3)
        }

        function test_hostileRecipientsAndSubjectReadAsTypedAndSendingShowsTheBusySend() {
            var page = openSheet()
            var recap = page.pageModel.recapMail.sheet
            // Markup, an entity, a right-to-left local part and a control character: each a
            // valid address, each shown as typed.
            var hostile = ["<b>x</b>@example.com", "&amp;@example.com",
                           "\u05e9\u05dc\u05d5\u05dd@example.co.il", "bell\u0007@example.com"]
            recap.entry = hostile.join(", ")
            control(page, "email-recap-to-entry").forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(recap.recipients, hostile)
            compare(control(page, "email-recap-to-entry").text, "")
            for (var i = 0; i < hostile.length; ++i) {
                var chip = control(page, "email-recap-chip-" + hostile[i])
                verify(chip !== null, hostile[i])
                compare(chip.Accessible.name, "Remove " + hostile[i])
                var label = chip.contentItem.children[1]
                compare(label.text, hostile[i])
                compare(label.textFormat, Text.PlainText)
                verify(label.width > 0, hostile[i])
            }
            var subject = control(page, "email-recap-subject")
            var hostileSubject = "<b>x</b> &amp; \u05e9\u05dc\u05d5\u05dd \u0007end"
            recap.subject = hostileSubject
            compare(subject.text, hostileSubject)
            shoot(page, "hostile")

            fixture.recapOutcome = "hold"
            var sendButton = control(page, "email-recap-send")
            mouseClick(sendButton)
            tryCompare(recap, "phaseName", "sending")
            compare(control(page, "email-recap-sending").visible, true)
            compare(control(page, "email-recap-status").text, "")
            // A second press while sending sends nothing more.
            mouseClick(sendButton)
            tryVerify(function() { return fixture.recaps.length === 1 })
            compare(fixture.recaps[0], hostile.join(",") + "|" + hostileSubject + "|TL;DR: Short call 3.")
            shoot(page, "sending")

            fixture.releaseRecap()
            tryVerify(function() { return control(page, "email-recap-sent") !== null })
            compare(control(page, "email-recap-sending").visible, false)
            compare(fixture.recaps.length, 1)
        }

        function test_closeCancelAndEscapeCloseTheSheetAndAFreshOneOpensEmpty() {
            var page = openSheet()
            type(control(page, "email-recap-to-entry"), "ann@example.com")
            keyClick(Qt.Key_Return)
            mouseClick(control(page, "email-recap-close"))
            tryCompare(sheetOf(page), "opened", false)
            compare(page.pageModel.recapMail.sheet, null)

            mouseClick(findChild(page, "email-recap"))
            tryCompare(sheetOf(page), "opened", true)
            compare(control(page, "email-recap-chips").visible, false)
            mouseClick(control(page, "email-recap-cancel"))
            tryCompare(sheetOf(page), "opened", false)

            mouseClick(findChild(page, "email-recap"))
            tryCompare(sheetOf(page), "opened", true)
            keyClick(Qt.Key_Escape)
            tryCompare(sheetOf(page), "opened", false)
            compare(page.pageModel.recapMail.sheet, null)
        }
    }
}
