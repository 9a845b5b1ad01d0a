import QtQuick
import QtTest
import CorvelleUI

// The library's detail sheet over its real model: the chips of each recording's shape, Copy of
// a raw text that is present but empty and of none at all, the kind label of a call, a long text
// that scrolls inside its card, and the two-step delete started afresh at each opening.
Item {
    id: stage
    width: 1180
    height: 820

    Rectangle {
        id: wash
        anchors.fill: parent
        color: HubPalettes.day.pageWash
    }

    Component {
        id: pageComponent
        LibraryPage {
            width: stage.width
            height: stage.height
            ghostName: "Boo"
            reduceMotion: true
            palette: HubPalettes.day
        }
    }

    TestCase {
        name: "LibraryDetailSheet"
        when: windowShown

        function makePage(palette) {
            wash.color = (palette || HubPalettes.day).pageWash
            var page = createTemporaryObject(pageComponent, stage, {
                model: libraryFixtures.makeLibrary("sheet"),
                palette: palette || HubPalettes.day,
            })
            tryCompare(page.model.rows, "count", 3, 5000)
            return page
        }

        function openSheet(page, id) {
            page.model.open(id)
            var sheet = findChild(page, "library-detail-sheet")
            tryCompare(sheet, "opened", true)
            viewFrames.rendered(sheet.contentItem)
            return sheet
        }

        function part(sheet, name) {
            return findChild(sheet.contentItem, name)
        }

        function shoot(state) {
            viewFrames.rendered(stage)
            grabImage(stage).save(screenshotFolder + "/LibraryDetailSheet-" + state + ".png")
        }

        function test_theChipsFollowTheRecording_data() {
            return [
                { tag: "a mode of blanks still has its chip", id: "blank-mode", mode: true, length: "1:00" },
                { tag: "a call without a mode", id: "call", mode: false, length: "62:05" },
            ]
        }

        function test_theChipsFollowTheRecording(data) {
            var page = makePage()
            var sheet = openSheet(page, data.id)
            compare(part(sheet, "kind-label").text, "DICTATION")
            compare(part(sheet, "mode-chip").visible, data.mode)
            compare(part(sheet, "time-chip").visible, true)
            compare(part(sheet, "length-chip").label, data.length)
            shoot(data.id)
        }

        function test_copyOfAnEmptyRawTextAndOfNone() {
            var page = makePage()
            var sheet = openSheet(page, "blank-mode")
            var raw = part(sheet, "copy-raw")
            compare(raw.enabled, true)
            var before = libraryFixtures.copies
            mouseClick(raw)
            compare(libraryFixtures.copies, before + 1)
            compare(libraryFixtures.copied, "")
            keyClick(Qt.Key_Escape)
            tryCompare(sheet, "opened", false)

            sheet = openSheet(page, "call")
            raw = part(sheet, "copy-raw")
            compare(raw.enabled, false)
            before = libraryFixtures.copies
            mouseClick(raw)
            compare(libraryFixtures.copies, before)
            mouseClick(part(sheet, "copy-enhanced"))
            compare(libraryFixtures.copied, "A call's transcript")
        }

        function test_aLongTextScrollsInsideItsCardAndShowsAsTyped() {
            var page = makePage(HubPalettes.night)
            var sheet = openSheet(page, "long")
            var card = part(sheet, "enhanced-card")
            verify(card.height < 400)
            compare(part(sheet, "raw-card").parent.height, 132)
            var body = null
            for (var i = 0; i < card.children.length; ++i) {
                if (card.children[i].contentHeight !== undefined)
                    body = card.children[i]
            }
            verify(body !== null)
            verify(body.contentHeight > body.height * 10)
            body.contentY = body.contentHeight - body.height
            viewFrames.rendered(sheet.contentItem)
            verify(body.contentY > 0)
            shoot("long-night")
        }

        function test_theDeleteStartsAfreshAtEachOpening() {
            var page = makePage()
            var sheet = openSheet(page, "call")
            mouseClick(part(sheet, "delete-pill"))
            compare(part(sheet, "confirm-question").visible, true)
            compare(part(sheet, "confirm-question").text, "Delete this recording forever?")
            compare(part(sheet, "delete-pill").visible, false)
            keyClick(Qt.Key_Escape)
            tryCompare(sheet, "opened", false)
            sheet = openSheet(page, "call")
            compare(part(sheet, "delete-pill").visible, true)
            compare(part(sheet, "confirm-question").visible, false)
            compare(part(sheet, "delete-pill").Accessible.name, "Delete recording")
            // A cleared selection closes the sheet too.
            page.model.sheet.clearSelection()
            tryCompare(sheet, "opened", false)
        }
    }
}
