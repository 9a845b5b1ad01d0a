import QtQuick
import QtTest
import CorvelleUI

Item {
    id: stage
    width: 900
    height: 760

    ActionRecorder { id: recorder }
    Component {
        id: sheet
        RecordForChannelView {
            actions: recorder
        }
    }

    TestCase {
        name: "RecordForChannelView"
        when: windowShown

        function init() {
            recorder.reset()
            recordForChannelFixtures.reset()
        }

        function show(model, properties) {
            var initial = properties || {}
            initial.model = model
            if (initial.x === undefined) { initial.x = 20; initial.y = 20 }
            var view = createTemporaryObject(sheet, stage, initial)
            view.width = view.implicitWidth
            view.height = Qt.binding(function () { return view.implicitHeight })
            viewFrames.rendered(view)
            return view
        }

        function field(view, name) { return findChild(view, "record-for-channel-" + name + "-menu") }
        function fieldText(view, name) { return findChild(view, "record-for-channel-" + name + "-menu-title").text }

        function test_beforeAnyChannelTheFieldsReadTheirDefaultsAndStartIsDisabled() {
            var view = show(recordForChannelFixtures.makeSheet("member", 0, false))
            compare(view.width, 380)
            compare(fieldText(view, "channel"), "# ")
            compare(fieldText(view, "type"), "None")
            compare(fieldText(view, "about"), "You")
            compare(fieldText(view, "visibility"), "Everyone who can see the call")
            compare(field(view, "channel").Accessible.name, "Channel, ")
            var start = findChild(view, "record-for-channel-start")
            verify(!start.enabled)
            mouseClick(start)
            compare(recordForChannelFixtures.started(), [])
        }

        function test_showsEveryTextIdentifierAndAccessibleName() {
            var model = recordForChannelFixtures.makeSheet("member", 2, false)
            var view = show(model)
            compare(view.objectName, "record-for-channel")
            compare(findChild(view, "record-for-channel-title").text, "Record for a channel")
            compare(findChild(view, "record-for-channel-subtitle").text, "Capture this call and file it into a channel.")
            compare(fieldText(view, "channel"), "# design")
            compare(field(view, "channel").Accessible.name, "Channel, design")
            compare(field(view, "type").Accessible.name, "Meeting type, None")
            compare(field(view, "about").Accessible.name, "About, You")
            compare(field(view, "visibility").Accessible.name, "Who can see this analysis, Everyone who can see the call")
            var caption = findChild(view, "record-for-channel-about-caption")
            verify(caption.visible)
            compare(caption.text, "Only admins can attribute to someone else.")
            compare(findChild(view, "record-for-channel-cancel").Accessible.name, "Cancel")
            compare(findChild(view, "record-for-channel-start").Accessible.name, "Start recording")
            verify(findChild(view, "record-for-channel-start").enabled)
            verify(!findChild(view, "record-for-channel-people").visible)
            // A non-admin can pick only themself as the one the call is about.
            var about = model.menuEntryList("about")
            compare(about.length, 3)
            compare(about[0].title, "You")
            verify(about[0].enabled)
            verify(!about[1].enabled)
            verify(!about[2].enabled)
            grabImage(view).save(screenshotFolder + "/RecordForChannelView-day.png")
        }

        function test_eachFieldOpensItsMenuAndTheButtonsActOnTheModel() {
            var view = show(recordForChannelFixtures.makeSheet("owner", 2, false), { x: 20, y: 20, takesKeyboard: true })
            // The sheet asks for the keyboard once it is up.
            tryCompare(recorder, "focusRequests", 1)
            verify(findChild(view, "record-for-channel-about-caption").visible === false)
            var names = ["channel", "type", "about", "visibility"]
            for (var i = 0; i < names.length; ++i)
                mouseClick(field(view, names[i]))
            compare(recordForChannelFixtures.opened(), names)
            mouseClick(findChild(view, "record-for-channel-cancel"))
            compare(recordForChannelFixtures.cancelled(), 1)
            mouseClick(findChild(view, "record-for-channel-start"))
            compare(recordForChannelFixtures.started(), ["design"])
        }

        function test_aCustomTypeShowsItsPeopleTickedAndARowToggles() {
            var model = recordForChannelFixtures.makeSheet("owner", 2, false)
            var view = show(model)
            var withoutPeople = view.implicitHeight
            model.pickEntry("type", "weekly")
            compare(fieldText(view, "type"), "Weekly sync")
            compare(fieldText(view, "visibility"), "Custom people\u2026")
            var people = findChild(view, "record-for-channel-people")
            verify(people.visible)
            var ann = findChild(view, "record-for-channel-viewer-u-ann")
            var bo = findChild(view, "record-for-channel-viewer-u-bo")
            verify(ann.Accessible.checked)
            verify(!bo.Accessible.checked)
            compare(findChild(view, "record-for-channel-viewer-u-me").Accessible.name, "You")
            compare(bo.Accessible.name, "UB")
            mouseClick(bo)
            tryVerify(function () { return bo.Accessible.checked })
            viewFrames.rendered(view)
            // The sheet grows by the list of three people.
            var withPeople = view.implicitHeight
            verify(withPeople > withoutPeople + 60, withPeople + " against " + withoutPeople)
            grabImage(view).save(screenshotFolder + "/RecordForChannelView-people.png")
            model.pickEntry("visibility", "participants")
            verify(!people.visible)
            // The sheet shrinks back once the list goes.
            tryVerify(function () { return view.implicitHeight < withPeople - 60 })
            compare(fieldText(view, "visibility"), "Participants only")
            model.pickEntry("type", "retro")
            compare(fieldText(view, "type"), "\u2728 Retro")
        }

        function test_longNamesAreCutInTheMiddleAndTheSheetStays380Wide() {
            var model = recordForChannelFixtures.makeSheet("owner", 2, true)
            var view = show(model)
            model.pickEntry("about", "u-ann")
            model.pickEntry("visibility", "custom")
            viewFrames.rendered(view)
            compare(view.width, 380)
            var title = findChild(view, "record-for-channel-channel-menu-title")
            verify(title.truncated)
            verify(title.width < 340)
            verify(findChild(view, "record-for-channel-about-menu-title").truncated)
            grabImage(view).save(screenshotFolder + "/RecordForChannelView-long.png")
        }

        function test_theNightSheetIsInkAndTheDaySheetWhite() {
            var night = show(recordForChannelFixtures.makeSheet("member", 2, false),
                { x: 420, y: 20, palette: HubPalettes.night, dark: true })
            var day = show(recordForChannelFixtures.makeSheet("member", 2, false), { x: 20, y: 20 })
            var nightImage = grabImage(night)
            nightImage.save(screenshotFolder + "/RecordForChannelView-night.png")
            var dayImage = grabImage(day)
            var ink = GhostTheme.ink
            var nightPixel = nightImage.pixel(190, 8)
            verify(Math.abs(nightPixel.r - ink.r) < 0.05 && Math.abs(nightPixel.g - ink.g) < 0.05,
                "night fill " + nightPixel)
            var dayPixel = dayImage.pixel(190, 8)
            verify(dayPixel.r > 0.97 && dayPixel.g > 0.97 && dayPixel.b > 0.97, "day fill " + dayPixel)
        }
    }
}
