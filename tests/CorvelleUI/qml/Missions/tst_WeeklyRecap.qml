import QtQuick
import QtTest
import CorvelleUI

// The weekly recap: the section's words, sentence, bars and signature from the month model;
// the card drawn offscreen at 1440 × 840 in the night palette; its three ways out: the viewer
// gets a private file that the next card replaces, the clipboard an image, and Downloads a
// file under a free name, shown in the file manager.
Item {
    id: stage
    width: 600
    height: 400

    Component {
        id: sectionComponent
        Rectangle {
            property alias section: section
            property alias viewModel: section.viewModel
            width: 460
            height: 260
            color: HubPalettes.day.cardFill
            WeeklyRecapSection {
                id: section
                x: 18
                y: 18
                width: 424
                palette: HubPalettes.day
                reduceMotion: true
            }
        }
    }

    Component {
        id: signalSpyComponent
        SignalSpy {}
    }

    TestCase {
        id: testCase
        name: "WeeklyRecap"
        when: windowShown

        function make(kind) {
            var model = missionsFixtures.month(kind)
            var scene = createTemporaryObject(sectionComponent, stage, { viewModel: model })
            verify(scene)
            if (kind !== "quiet")
                tryCompare(model, "weekWords", 2504)
            return scene
        }

        function test_theSectionShowsTheWeekAndTheNameAsTyped() {
            var scene = make("long")
            tryCompare(findChild(scene.section, "recap-count"), "text", "2,504")
            compare(findChild(scene.section, "recap-sentence").Accessible.name,
                    "<b>Pip</b> & פיפ the Magnificent wrote 0m for you this week.")
            compare(findChild(scene.section, "recap-signature").text, "— <b>Pip</b> & פיפ the Magnificent")
            // Monday 9 March holds the week's most words: that bar alone is bright and full height.
            var monday = findChild(scene.section, "recap-bar-0")
            compare(monday.height, 42)
            verify(Qt.colorEqual(monday.color, HubPalettes.day.accentBright))
            var sunday = findChild(scene.section, "recap-bar-6")
            compare(sunday.height, 4)
            compare(findChild(scene.section, "recap-share").Accessible.name, "Share recap")
            viewFrames.rendered(scene)
            grabImage(scene).save(screenshotFolder + "/WeeklyRecapSection-day.png")
        }

        function test_aWeekWithoutWordsHasNoBrightBar() {
            var scene = make("quiet")
            tryCompare(scene.viewModel, "weeksTogether", 3)
            for (var i = 0; i < 7; ++i) {
                var bar = findChild(scene.section, "recap-bar-" + i)
                compare(bar.height, 4)
                verify(!Qt.colorEqual(bar.color, HubPalettes.day.accentBright))
            }
        }

        function test_openImageWritesOnePrivateCardAtATime() {
            var scene = make("full")
            var sharing = scene.section.sharing
            var before = missionsFixtures.opened.length
            verify(sharing.openImage())
            compare(missionsFixtures.opened.length, before + 1)
            var first = missionsFixtures.opened[missionsFixtures.opened.length - 1]
            compare(first, sharing.lastFile)
            compare(missionsFixtures.pictureSize(first), Qt.size(1440, 840))
            compare(missionsFixtures.modeOf(first), 0o600)
            var folder = first.substring(0, first.lastIndexOf("/"))
            compare(missionsFixtures.modeOf(folder), 0o700)
            verify(sharing.copyImage())
            verify(missionsFixtures.clipboardHasImage())
            var second = sharing.lastFile
            verify(second !== first)
            verify(!missionsFixtures.exists(first), "the card before is gone")
            verify(missionsFixtures.exists(second))
        }

        function test_saveToDownloadsTakesAFreeNameAndShowsTheFile() {
            var scene = make("full")
            var sharing = scene.section.sharing
            var written = createTemporaryObject(signalSpyComponent, testCase, { target: sharing, signalName: "written" })
            var failed = createTemporaryObject(signalSpyComponent, testCase, { target: sharing, signalName: "saveFailed" })
            sharing.downloadsFolder = missionsFixtures.scratchFolder() + "/Downloads"
            verify(sharing.saveToDownloads())
            // The file is written and shown off the UI thread.
            written.wait(5000)
            var first = sharing.lastFile
            verify(/\/voxlet Recap \d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d\.png$/.test(first), first)
            tryVerify(function() { return missionsFixtures.revealed.length === 1 }, 5000)
            compare(missionsFixtures.revealed[missionsFixtures.revealed.length - 1], first)
            compare(missionsFixtures.pictureSize(first), Qt.size(1440, 840))
            verify(sharing.saveToDownloads())
            written.wait(5000)
            var second = sharing.lastFile
            verify(second !== first)
            verify(missionsFixtures.exists(first))
            verify(missionsFixtures.exists(second))
            tryVerify(function() { return missionsFixtures.revealed.length === 2 }, 5000)
            // A folder that cannot be made writes nothing and shows nothing.
            var shown = missionsFixtures.revealed.length
            sharing.downloadsFolder = first + "/inside-a-file"
            verify(sharing.saveToDownloads())
            failed.wait(5000)
            compare(sharing.lastFile, second)
            compare(missionsFixtures.revealed.length, shown)
            compare(written.count, 2)
        }

        function test_theCardLooksTheSameOnADayHub() {
            var scene = make("full")
            verify(scene.section.sharing.openImage())
            var path = scene.section.sharing.lastFile
            // Kept for looking at: the night card whatever the hub shows.
            compare(missionsFixtures.pictureSize(path), Qt.size(1440, 840))
            verify(missionsFixtures.copyFile(path, screenshotFolder + "/RecapCard-night.png"))
        }
    }
}
