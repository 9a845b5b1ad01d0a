import QtQuick
import QtTest
import CorvelleUI
import "ViewChecks.js" as Checks

Item {
    id: stage
    width: 420
    height: 400

    Component { id: panelView; LiveCallPanelView { x: 10; y: 10; width: 400; height: 380 } }
    Component { id: bareNoteView; LiveNoteView { x: 10; y: 10; width: 380 } }
    Component {
        id: bulletText
        LiveNoteBulletText { x: 10; y: 10; width: 380; color: "black"; flagColor: "red"; refColor: "blue"; pixelSize: 13 }
    }

    TestCase {
        name: "LiveNoteView"
        when: windowShown

        function noteOf(text) {
            var inputs = livePanels.make(null)
            livePanels.note(inputs, text)
            var view = createTemporaryObject(panelView, stage, { inputs: inputs })
            viewFrames.rendered(view)
            return findChild(view, "live-note")
        }
        function all(item, name, found) {
            found = found || []
            for (var i = 0; i < item.children.length; ++i) {
                var child = item.children[i]
                if (child.objectName === name && child.visible)
                    found.push(child)
                all(child, name, found)
            }
            return found
        }

        function test_sectionsShowTheirSymbolsAndTitlesInCapitals() {
            var note = noteOf("## context\n- Planning\n## key_points\n- One\n## decisions\n- Two\n## next_steps\n- Three\n## open_questions\n- Four")
            var symbols = all(note, "note-section-symbol").map(function(t) { return t.text })
            var titles = all(note, "note-section-title").map(function(t) { return t.text })
            compare(symbols, ["📌", "•", "→", "☐", "?"])
            compare(titles, ["CONTEXT", "KEY POINTS", "DECISIONS", "NEXT STEPS", "OPEN QUESTIONS"])
            var bullets = all(note, "note-bullet")
            compare(bullets.length, 5)
            // Context at the leading edge, every other section indented 10.
            compare(bullets[0].x, 0)
            compare(bullets[1].x, 10)
            compare(bullets[4].x, 10)
            compare(bullets[1].Accessible.name, "One")
        }

        function test_aBulletRunsItsRunsTogetherWithTheStampAfterTwoSpaces() {
            var note = noteOf("## key_points\n- Ship in ‹Mörz› @12:34")
            var bullet = all(note, "note-bullet")[0]
            compare(bullet.plainText, "Ship in Mörz")
            compare(bullet.displayText, "Ship in Mörz  [12:34]")
            // Read out without the stamp.
            compare(bullet.Accessible.name, "Ship in Mörz")
            compare(bullet.runs.length, 2)
            verify(!bullet.runs[0].flagged)
            verify(bullet.runs[1].flagged)
            bullet.selectAll()
            compare(bullet.selectedText, "Ship in Mörz  [12:34]")
        }

        function test_markupAndControlsInANoteAreShownAsTyped() {
            var note = noteOf("## key_points\n- <b>bold</b> &amp; שלום עולם")
            var bullet = all(note, "note-bullet")[0]
            compare(bullet.plainText, "<b>bold</b> &amp; שלום עולם")
            verify(bullet.lineCount >= 1)
        }

        function test_theStampIsTwoPointsSmallerButNeverUnderNine() {
            compare(LiveNoteStyles.panel.bodyFontSize, 13)
            compare(LiveNoteStyles.panel.headerFontSize, 10.5)
            var view = createTemporaryObject(bulletText, stage, {
                runs: [{ text: "Ship in ", flagged: false }, { text: "Marz", flagged: true }], stamp: "[12:34]" })
            viewFrames.rendered(view)
            var image = grabImage(view)
            image.save(screenshotFolder + "/LiveNoteView-bullet.png")
            // The flagged run's dotted underline is red; the stamp is blue; the rest ink.
            var red = 0
            var blue = 0
            for (var y = 0; y < view.height; ++y) {
                for (var x = 0; x < view.width; ++x) {
                    var p = image.pixel(x, y)
                    if (p.r > 0.6 && p.g < 0.4 && p.b < 0.4) ++red
                    if (p.b > 0.6 && p.r < 0.4 && p.g < 0.4) ++blue
                }
            }
            verify(red > 3, "a dotted underline: " + red)
            verify(blue > 10, "a blue stamp: " + blue)
        }

        function isRed(p) { return p.r > 0.6 && p.g < 0.4 && p.b < 0.4 }
        function isGreen(p) { return p.g > 0.6 && p.r < 0.4 && p.b < 0.4 }
        function isBlue(p) { return p.b > 0.6 && p.r < 0.4 && p.g < 0.4 }
        // The selection's light accent over the stage, not the ink.
        function isHighlight(p) { return p.r > 0.6 && p.b - p.r > 0.04 }
        function isInk(p) { return p.r < 0.47 && p.g < 0.47 && p.b < 0.47 }

        // Each change of what a bullet shows draws its picture anew at the next frame: `like`
        // counts nothing before the change and enough after it.
        function test_aBulletDrawsItsPictureAnewWhenWhatItShowsChanges_data() {
            return [
                { tag: "selection", change: function(view) { view.selectAll() }, like: isHighlight, least: 40 },
                { tag: "flag colour", change: function(view) { view.flagColor = "lime" }, like: isGreen, least: 3 },
                { tag: "stamp", change: function(view) { view.stamp = "[12:34]" }, like: isBlue, least: 10 },
                { tag: "runs", change: function(view) {
                    view.runs = [{ text: "Ship", flagged: true }, { text: " on Friday with the new page", flagged: false }]
                }, like: function(p) { return isInk(p) && !isRed(p) }, least: 60, right: true },
                { tag: "folded and shown again", change: function(view) {
                    view.height = 0
                    viewFrames.rendered(view)
                    view.height = Qt.binding(function() { return view.implicitHeight })
                }, like: isRed, least: 3, hideFirst: true },
            ]
        }
        function test_aBulletDrawsItsPictureAnewWhenWhatItShowsChanges(data) {
            var view = createTemporaryObject(bulletText, stage, { runs: [{ text: "Ship", flagged: true }], stamp: "" })
            viewFrames.rendered(view)
            // The runs' case looks only right of the first word, where nothing is drawn yet.
            var from = data.right ? 60 : 0
            var region = function(image) {
                var count = 0
                for (var y = 0; y < image.height; ++y) {
                    for (var x = from; x < image.width; ++x) {
                        if (data.like(image.pixel(x, y)))
                            ++count
                    }
                }
                return count
            }
            if (data.hideFirst) {
                verify(region(grabImage(view)) >= data.least, "drawn before folding")
            } else {
                compare(region(grabImage(view)), 0, "nothing of it before the change")
            }
            data.change(view)
            viewFrames.rendered(view)
            var after = grabImage(view)
            after.save(screenshotFolder + "/LiveNoteView-redrawn-" + data.tag.replace(/ /g, "-") + ".png")
            var count = region(after)
            verify(count >= data.least, data.tag + ": " + count)
            compare(view.height, view.implicitHeight)
        }

        function longNote(points) {
            var text = "## key_points"
            for (var i = 0; i < points; ++i)
                text += "\n- Point " + i + " of the call, kept as a whole sentence that wraps @0" + (i % 10) + ":00"
            return text
        }

        function test_bulletsScrolledAwayLetGoOfTheirPictureAndKeepTheirPlace() {
            var note = noteOf(longNote(14))
            var bullets = all(note, "note-bullet")
            compare(bullets.length, 14)
            verify(note.contentHeight > 2 * note.height, "a note longer than its area: " + note.contentHeight)
            var first = bullets[0]
            var last = bullets[13]
            verify(first.implicitHeight > 0)
            // Shown: drawn at its height. Scrolled away: folded, while its row keeps the place.
            compare(first.height, first.implicitHeight)
            compare(last.height, 0)
            compare(last.parent.height, last.implicitHeight)
            var lastRowAt = last.parent.y
            verify(lastRowAt > note.height)

            note.contentY = note.contentHeight - note.height
            viewFrames.rendered(note)
            compare(last.height, last.implicitHeight)
            compare(first.height, 0)
            compare(last.parent.y, lastRowAt)
            // Drawn again where it lies.
            var image = grabImage(stage)
            image.save(screenshotFolder + "/LiveNoteView-scrolled.png")
            var at = last.mapToItem(stage, 0, 0)
            var ink = Checks.inkPixels(image, at.x, at.y, last.width, last.height)
            verify(ink > 30, "ink: " + ink)
        }

        function test_aNoteWhoseHostShowsAllOfItDrawsEveryBullet() {
            var inputs = livePanels.make(null)
            livePanels.note(inputs, longNote(14))
            var view = createTemporaryObject(bareNoteView, stage, { note: inputs.insights })
            viewFrames.rendered(view)
            var bullets = all(view, "note-bullet")
            compare(bullets.length, 14)
            verify(view.height > stage.height)
            for (var i = 0; i < bullets.length; ++i)
                compare(bullets[i].height, bullets[i].implicitHeight, "bullet " + i)
        }

        function test_aWrappedBulletGrowsAndItsTextSelectsWithThePointer() {
            var view = createTemporaryObject(bulletText, stage, {
                runs: [{ text: "A long bullet that has to wrap onto more than one line in a narrow panel", flagged: false }], stamp: "" })
            view.width = 120
            viewFrames.rendered(view)
            verify(view.lineCount > 2, "wrapped: " + view.lineCount)
            verify(view.implicitHeight > 40)
            mouseDrag(view, 2, 5, 50, 0)
            verify(view.selectedText.length > 0, "selected: " + view.selectedText)
        }
    }
}
