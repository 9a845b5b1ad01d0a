import QtQuick
import QtTest
import CorvelleUI
import "../ViewChecks.js" as ViewChecks

// The Room page in the hub's shell over rooms on memory stores: the stage, the naming card and a
// naming, the ceremonies by kind and their end, the away lines, the cards and their drill-ins,
// the week card and its popover, texts shown as typed; screenshots of each state at both window
// sizes.
Item {
    id: stage
    width: 1200
    height: 820

    Component {
        id: shellView
        HubShellView {
            anchors.fill: parent
            ghostName: "Zib"
            reduceMotion: false
            links: hubFixtures.links
        }
    }

    TestCase {
        id: test
        name: "RoomView"
        when: windowShown

        function init() {
            hubFixtures.reset()
            stage.width = 1200
            stage.height = 820
        }

        function open(options, extra) {
            var room = roomFixtures.makeRoom(options)
            var properties = { shellModel: hubFixtures.makeShell("home"), pages: roomFixtures.makePages(room) }
            for (var key in (extra || {}))
                properties[key] = extra[key]
            var view = createTemporaryObject(shellView, stage, properties)
            verify(view)
            tryVerify(function() { return room.visitActive && findChild(view, "room-content") !== null })
            viewFrames.rendered(view)
            return { view: view, room: room, page: findChild(view, "page-home").item }
        }

        function shoot(made, name) {
            for (var size of [[1200, 820], [1080, 740]]) {
                stage.width = size[0]
                stage.height = size[1]
                viewFrames.rendered(made.view)
                // Nothing of the room runs past the window's bottom.
                var week = findChild(made.view, "room-week")
                var bottom = week.mapToItem(made.view, 0, week.height).y
                verify(bottom <= size[1] - 20, name + " at " + size + ": the week card ends at " + bottom)
                var cards = findChild(made.view, "room-cards")
                verify(cards.width > 300, name + ": the card column keeps its width")
                grabImage(made.view).save(screenshotFolder + "/RoomView-" + name + "-" + size[0] + "x" + size[1] + ".png")
            }
            stage.width = 1200
            stage.height = 820
        }

        // The topmost row of the view where the portrait draws him: the view grabbed without him
        // and with him, over the stage's columns.
        function portraitTop(made) {
            var portrait = findChild(made.view, "room-portrait")
            var stageItem = findChild(made.view, "room-stage")
            var origin = stageItem.mapToItem(made.view, 0, 0)
            portrait.visible = false
            viewFrames.rendered(made.view)
            var bare = grabImage(made.view)
            portrait.visible = true
            viewFrames.rendered(made.view)
            var shown = grabImage(made.view)
            for (var y = Math.max(0, Math.floor(origin.y)); y < origin.y + stageItem.height; ++y) {
                for (var x = Math.floor(origin.x); x < origin.x + stageItem.width; x += 2) {
                    // His outline and body, not the faint halo his drawing spreads.
                    var a = bare.pixel(x, y)
                    if (!ViewChecks.near(shown.pixel(x, y), a.r * 255, a.g * 255, a.b * 255, 40))
                        return y
                }
            }
            return -1
        }
        // A name a ceremony writes stands on the stage above his head, never over him.
        function verifyNameClearOfThePortrait(made, name, what) {
            var top = portraitTop(made)
            verify(top > 0, "the portrait draws on the stage")
            var bottom = name.mapToItem(made.view, 0, name.height).y
            verify(bottom <= top, what + " ends at " + bottom + ", his head starts at " + top)
            var stageItem = findChild(made.view, "room-stage")
            var centre = name.mapToItem(made.view, name.width / 2, 0).x
            fuzzyCompare(centre, stageItem.mapToItem(made.view, stageItem.width / 2, 0).x, 1, what + " is centred on him")
            verify(name.mapToItem(made.view, 0, 0).y >= stageItem.mapToItem(made.view, 0, 0).y,
                   what + " stays on the stage, under the header")
        }

        function test_aFreshUserNamesHimAndTheNameIsWrittenOut() {
            var made = open({ dictation: true })
            var stageItem = findChild(made.view, "room-stage")
            compare(stageItem.Accessible.name, "Zib — tap to poke him")
            compare(findChild(made.view, "room-name").text, "Zib")
            compare(findChild(made.view, "room-adopted").text, "adopted Mar 5")
            compare(findChild(made.view, "room-mood").children[0].text, "feeling: cozy")
            var header = findChild(made.view, "room-content").children[0]
            compare(findChild(header, "header-title").text, "His room.")
            compare(findChild(header, "header-subtitle").text, "Trails, coats and a week of work — all at his pace.")
            var card = findChild(made.view, "room-baptism")
            tryVerify(function() { return card.visible && card.opacity === 1 })
            compare(findChild(made.view, "room-portrait").Accessible.name, "Zib, your ghost — alive and ready")
            shoot(made, "naming-card")

            var confirm = findChild(card, "baptism-confirm")
            verify(!confirm.enabled, "no name yet")
            var field = findChild(card, "baptism-name")
            mouseClick(field)
            compare(roomFixtures.pokes, 0, "the card's field does not poke him")
            keyClick("P")
            keyClick("i")
            keyClick("p")
            compare(card.cardModel.name, "Pip")
            verify(confirm.enabled)
            keyClick(Qt.Key_Return)
            tryCompare(made.room.ceremonies, "hasPlayingCeremony", true)
            compare(made.room.ceremonies.playingCeremony.cerID, "cer_baptism")
            compare(roomFixtures.storedName(), "Pip")
            compare(roomFixtures.eventCount("ev_baptism"), 1)
            var naming = findChild(made.view, "ceremony-naming")
            tryVerify(function() { return naming.item !== null })
            var nameText = findChild(naming.item, "ceremony-name")
            compare(naming.item.children[1].Accessible.name, "Pip", "read whole from the start")
            tryCompare(nameText, "text", "Pip", 4000)
            var stageItem2 = findChild(made.view, "room-stage")
            verify(naming.item.children[1].mapToItem(made.view, 0, 0).y >= stageItem2.mapToItem(made.view, 0, 0).y,
                   "the new name is written on the stage")
            compare(naming.item.children[1].y, findChild(made.view, "ceremony-content").nameTop,
                    "where the coat's name goes, above his head")
            verify(findChild(naming.item, "glint-0") !== null, "the glints rise")
            tryVerify(function() { return !card.visible }, 2000, "a ceremony hides the card")
            shoot(made, "naming-ceremony")
            tryCompare(made.room.ceremonies, "hasPlayingCeremony", false, 6000)
            compare(stageItem.Accessible.name, "Pip — tap to poke him")
        }

        function test_theStagePokesOnItsClearCornersAndTheBodyRowSplits() {
            var made = open({ name: "Pip" })
            var stageItem = findChild(made.view, "room-stage")
            mouseClick(stageItem, 4, 4)
            compare(roomFixtures.pokes, 1, "the stage's clear corner takes the click")
            mouseClick(stageItem, stageItem.width / 2, stageItem.height / 2)
            compare(roomFixtures.pokes, 2)
            var body = findChild(made.view, "room-body")
            var column = findChild(made.view, "room-stage-column")
            compare(column.width, RoomCards.stageColumnWidth(body.width))
            compare(RoomCards.stageColumnWidth(900), 486.2)
            verify(!findChild(made.view, "room-baptism").visible, "named already")
            verify(!findChild(made.view, "room-away").visible, "no away lines, the mission card leads")
        }

        function test_eachCeremonyShowsItsContentAndEndsOnAClick_data() {
            return [
                { tag: "first-work", cerID: "cer_first_dictation", card: "His first work — he kept it safe." },
                { tag: "milestone", cerID: "cer_milestone", card: "A little milestone — he put on the party hat." },
                { tag: "unknown", cerID: "cer_confetti", card: "A little milestone — he put on the party hat." },
                { tag: "founding", cerID: "cer_founding", payload: "skin_marble", coat: "Marble" },
                { tag: "new-coat", cerID: "cer_skin_unlock", payload: "skin_scribe", coat: "Scribe" },
                { tag: "new-coat-night", cerID: "cer_skin_unlock", payload: "skin_scribe", coat: "Scribe", night: true },
                { tag: "new-coat-unknown", cerID: "cer_skin_unlock", payload: "skin_nowhere", coat: "" },
            ]
        }
        function test_eachCeremonyShowsItsContentAndEndsOnAClick(data) {
            var ceremony = { cerID: data.cerID }
            if (data.payload)
                ceremony.payload = data.payload
            hubFixtures.systemDark = data.night === true
            var made = open({ name: "Pip", dictation: true, ceremonies: [ceremony] })
            tryCompare(made.room.ceremonies, "hasPlayingCeremony", true)
            var scrim = findChild(made.view, "ceremony-scrim")
            compare(scrim.Accessible.name, "Ceremony playing — tap to continue")
            var card = findChild(made.view, "ceremony-card")
            if (data.card) {
                verify(card.visible)
                compare(findChild(made.view, "ceremony-card-text").text, data.card)
            } else {
                verify(!card.visible)
                verify(findChild(made.view, "ceremony-coat").visible)
                var coatName = findChild(made.view, "ceremony-coat-name")
                compare(coatName.text, data.coat)
                compare(coatName.visible, data.coat.length > 0)

                compare(findChild(made.view, "room-portrait").skinID,
                        data.coat.length > 0 ? data.payload : data.payload, "the stage wears the new coat")
            }
            tryVerify(function() { return scrim.opacity > 0.1 })
            wait(500)
            if (data.coat) {
                for (var size of [[1200, 820], [1080, 740]]) {
                    stage.width = size[0]
                    stage.height = size[1]
                    verifyNameClearOfThePortrait(made, findChild(made.view, "ceremony-coat-name"),
                                                 "the coat's name at " + size)
                }
                stage.width = 1200
                stage.height = 820
            }
            shoot(made, "ceremony-" + data.tag)
            // The ceremony's content takes no click: the scrim under it does.
            var content = findChild(made.view, "ceremony-content")
            mouseClick(content, content.width / 2, content.height / 2 - 150)
            compare(made.room.ceremonies.hasPlayingCeremony, false)
            hubFixtures.systemDark = false
        }

        function test_pendingCeremoniesBecomeAwayLinesAboveTheMission() {
            var made = open({ name: "Pip", ceremonies: [
                { cerID: "cer_skin_unlock", payload: "skin_scribe" },
                { cerID: "cer_first_dictation" },
                { cerID: "cer_baptism" },
                { cerID: "cer_milestone" } ] })
            tryCompare(made.room.ceremonies, "hasPlayingCeremony", true)
            var away = findChild(made.view, "room-away")
            tryVerify(function() { return away.visible })
            compare(away.Accessible.name, "While you were away: a new coat waits in his closet. "
                    + "he took his name: his own. a little milestone passed.")
            compare(findChild(away, "away-line-1").children[1].text, "he took his name: his own.")
            var cards = findChild(made.view, "room-cards").contentItem.children[0]
            verify(findChild(made.view, "room-mission").y > away.y, "the away card comes first")
            mouseClick(findChild(made.view, "ceremony-scrim"), 10, 10)
            shoot(made, "away-lines")
        }

        function test_theCardsReadAsOneButtonAndOpenTheirDrillIns() {
            var made = open({ name: "Pip", owned: ["skin_frost"], missionProgress: [{ id: "m_three_apps", progress: 2 }],
                              pin: "m_three_apps" })
            var mission = findChild(made.view, "room-mission")
            compare(mission.Accessible.name, "The Tailor — Dictate into 3 different apps., 2/3, reward: Tailor")
            compare(findChild(mission, "ring-text").text, "2/3")
            verify(findChild(mission, "mission-reward").visible)
            var wardrobe = findChild(made.view, "room-wardrobe")
            verify(wardrobe.Accessible.name.indexOf("His closet — Classic on him now, Frost, unlocked") === 0,
                   wardrobe.Accessible.name)
            verify(findChild(wardrobe, "wardrobe-slot-0") !== null)
            shoot(made, "cards")

            // A click in the card's padding opens the trails; back returns to the room, the visit kept.
            mouseClick(mission, 6, 6)
            compare(made.page.drillIn, "missions")
            verify(!findChild(made.view, "room-content").visible)
            var back = findChild(made.view, "room-back")
            compare(back.Accessible.name, "Back to the room")
            verify(made.room.visitActive, "a drill-in keeps the visit")
            mouseClick(back)
            compare(made.page.drillIn, "")
            verify(made.room.visitActive)
            compare(roomFixtures.eventCount("ev_hub_opened"), 1, "one visit")
            mouseClick(findChild(wardrobe, "wardrobe-cta"))
            compare(made.page.drillIn, "wardrobe")
            mouseClick(back)
        }

        function test_everyTrailWalkedAndNoClosetWithoutAnIdentity() {
            var made = open({ allDone: true, adopted: false })
            var mission = findChild(made.view, "room-mission")
            verify(findChild(mission, "mission-none").visible)
            compare(findChild(mission, "mission-none").text, "Every trail walked — new adventures will find him.")
            compare(mission.Accessible.name, "Missions — every trail walked")
            var wardrobe = findChild(made.view, "room-wardrobe")
            compare(wardrobe.Accessible.name, "His closet")
            verify(!findChild(made.view, "room-adopted").visible)
            shoot(made, "trails-walked")
        }

        function test_theWeekCardReadsTheReceiptAndItsInfoNeverOpensTheMonth() {
            var made = open({ name: "Pip", weekWords: 1234, meetings: 2 })
            var week = findChild(made.view, "room-week")
            compare(week.Accessible.name,
                    "This week: 1,234 words dictated · ~23 min of typing saved · 2 meetings noted. Open the month view.")
            compare(findChild(week, "week-words").children[0].text, "1,234")
            compare(findChild(week, "week-saved").children[0].text, "~23m")
            compare(findChild(week, "week-meetings").children[0].text, "2")
            var info = findChild(week, "week-info")
            compare(info.Accessible.name, "How these numbers are estimated")
            mouseClick(info)
            verify(week.showingFormula)
            compare(made.page.drillIn, "", "the info button never opens the month")
            shoot(made, "week-formula")
            mouseClick(info)
            verify(!week.showingFormula)
            mouseMove(week, 40, 40)
            tryVerify(function() { return findChild(week, "week-hover-border").visible })
            mouseClick(week, week.width / 2, 10)
            compare(made.page.drillIn, "month")
            mouseClick(findChild(made.view, "room-back"))
        }

        function test_namesAreShownAsTyped_data() {
            return [
                { tag: "markup", name: "<b>Pip & Co</b>" },
                { tag: "right-to-left", name: "פיפ" },
                { tag: "long", name: "Bartholomew Wigglesworth" },
            ]
        }
        function test_namesAreShownAsTyped(data) {
            var made = open({ name: data.name })
            compare(findChild(made.view, "room-name").text, data.name)
            compare(findChild(made.view, "room-stage").Accessible.name, data.name + " — tap to poke him")
            shoot(made, "name-" + data.tag)
        }

        // On a window drawn in software the companion rests on its stage, as the backdrop does,
        // and moves again once the window is drawn by the graphics card.
        function test_theStageRestsOnAWindowDrawnInSoftware() {
            var made = open({ dictation: true }, { drawsInSoftware: true })
            var portrait = findChild(made.view, "room-portrait")
            compare(made.page.drawsInSoftware, true)
            verify(portrait.reducedMotion, "the portrait rests")
            compare(portrait.animating, false)
            var painted = portrait.paintCount
            wait(400)
            compare(portrait.paintCount, painted, "no frames while it rests")
            made.view.drawsInSoftware = false
            tryVerify(function() { return !portrait.reducedMotion })
            tryVerify(function() { return portrait.paintCount > painted + 3 }, 3000, "it moves again")
        }

        function test_nightPaletteAndReducedMotion() {
            hubFixtures.systemDark = true
            var made = open({ dictation: true, ceremonies: [{ cerID: "cer_baptism", payload: "Pip" }] },
                            { reduceMotion: true })
            tryCompare(made.room.ceremonies, "hasPlayingCeremony", true)
            var naming = findChild(made.view, "ceremony-naming")
            tryVerify(function() { return naming.item !== null })
            compare(findChild(naming.item, "glint-0"), null, "no glints under reduced motion")
            compare(findChild(naming.item, "ceremony-name").text, "Pip", "the whole name at once")
            verify(findChild(made.view, "room-portrait").reducedMotion)
            shoot(made, "night-reduced-naming")
            // A reduced naming ends by itself after 2.2 s.
            tryCompare(made.room.ceremonies, "hasPlayingCeremony", false, 4000)
            hubFixtures.systemDark = false
        }
    }
}
