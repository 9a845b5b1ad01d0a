import QtQuick
import QtTest
import QtQuick.Controls as Controls
import CorvelleUI

// The hub's Modes section as the shell lays it out in its smallest window (1080 × 740, less the
// sidebar's 218) and a roomy one, day and night, over its real model: every built-in name shown
// whole, and a list or detail taller than the card scrolls with its bar showing, so nothing is
// cut at the card's bottom without a sign.
Item {
    id: stage
    width: 862
    height: 740

    Component {
        id: pageComponent
        Rectangle {
            id: backdrop
            property QtObject model
            property hubPalette palette: HubPalettes.day
            anchors.fill: parent
            color: palette.pageWash
            ModesPage {
                anchors.fill: parent
                model: backdrop.model
                palette: backdrop.palette
                ghostName: "Pip"
                reduceMotion: true
            }
        }
    }

    TestCase {
        name: "ModesPage"
        when: windowShown

        function init() {
            stage.width = 862
            stage.height = 740
        }
        function child(view, name) {
            var found = findChild(view, name)
            verify(found !== null, "no " + name)
            return found
        }
        function names(list) {
            var texts = []
            for (var i = 0; i < list.contentItem.children.length; ++i)
                collect(list.contentItem.children[i], texts)
            if (list.headerItem)
                collect(list.headerItem, texts)
            return texts
        }
        function collect(item, texts) {
            if (item.objectName === "row-name" && item.visible)
                texts.push(item)
            for (var i = 0; i < item.children.length; ++i)
                collect(item.children[i], texts)
        }
        // The bar shows exactly when the view holds more than it shows, and scrolled to its end
        // the view's last pixel is in sight.
        function verifyScrollsWhenTaller(view, flickable, bar, what) {
            var taller = flickable.contentHeight > flickable.height + 1
            compare(bar.policy === Controls.ScrollBar.AlwaysOn, taller, what + ": the bar says whether there is more")
            if (taller) {
                verify(bar.visible && bar.width > 0, what + ": its bar shows")
                flickable.contentY = flickable.originY + flickable.contentHeight - flickable.height
                verify(flickable.atYEnd, what + " scrolls to its end")
                viewFrames.rendered(view)
                grabImage(view).save(screenshotFolder + "/ModesPage-" + shotTag + "-" + what.replace(/ /g, "-")
                                          + "-at-its-end.png")
                flickable.contentY = flickable.originY
            }
        }

        function test_theNamesShowWholeAndATallListScrollsWithItsBar_data() {
            return [
                { tag: "1080x740-day", width: 862, height: 740, palette: HubPalettes.day, family: "modes" },
                { tag: "1080x740-night", width: 862, height: 740, palette: HubPalettes.night, family: "modes" },
                { tag: "1080x740-lenses-night", width: 862, height: 740, palette: HubPalettes.night, family: "lenses" },
                { tag: "1440x900-day", width: 1222, height: 900, palette: HubPalettes.day, family: "modes" },
            ]
        }
        property string shotTag
        function test_theNamesShowWholeAndATallListScrollsWithItsBar(data) {
            shotTag = data.tag
            stage.width = data.width
            stage.height = data.height
            var model = modesFixtures.makeModel("", 0, true)
            tryCompare(model, "pendingActions", 0)
            if (data.family === "lenses") {
                model.switchFamily("lenses")
                tryCompare(model, "pendingActions", 0)
            }
            var view = createTemporaryObject(pageComponent, stage, { model: model, palette: data.palette })
            viewFrames.rendered(view)
            var list = child(view, data.family === "lenses" ? "lens-list" : "mode-list")
            var rows = names(list)
            verify(rows.length >= (data.family === "lenses" ? 3 : 8), "the built-in rows: " + rows.length)
            for (var i = 0; i < rows.length; ++i) {
                verify(!rows[i].truncated, "'" + rows[i].text + "' is shown whole")
                verify(rows[i].mapToItem(list, rows[i].width, 0).x <= list.rowWidth, "'" + rows[i].text + "' clear of the bar")
            }
            verifyScrollsWhenTaller(view, list, child(view, data.family + "-scroll-bar"), "the " + data.family + " list")
            verifyScrollsWhenTaller(view, child(view, "modes-detail"), child(view, "modes-detail-scroll-bar"), "the detail")
            // The card ends above the window's bottom, at the page's margin.
            var card = child(view, "modes-card")
            compare(card.mapToItem(view, 0, card.height).y, data.height - 24)
            viewFrames.rendered(view)
            grabImage(view).save(screenshotFolder + "/ModesPage-" + data.tag + ".png")
        }
    }
}
