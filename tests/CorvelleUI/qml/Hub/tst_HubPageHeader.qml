import QtQuick
import QtTest
import CorvelleUI

Item {
    id: stage
    width: 900
    height: 200

    Component {
        id: header
        HubPageHeader {
            width: 800
            title: "Library"
            subtitle: "Everything you said."
            property int searches: 0
            onSearch: searches += 1
        }
    }

    TestCase {
        name: "HubPageHeader"
        when: windowShown

        function test_withoutAPlaceholderNoPillShowsAndAnEmptySubtitleKeepsItsLine() {
            var view = createTemporaryObject(header, stage, { subtitle: "", searchEditable: true })
            // No pill is made at all, in neither form.
            compare(findChild(view, "search-button"), null)
            compare(findChild(view, "search-field"), null)
            compare(view.implicitWidth, findChild(view, "header-title").parent.implicitWidth)
            var line = findChild(view, "header-subtitle")
            verify(line.visible)
            verify(line.height > 10)
        }

        function test_theButtonFormRunsTheSearchAndTheFieldFormNeverDoes_data() {
            return [
                { tag: "day", palette: HubPalettes.day },
                { tag: "night", palette: HubPalettes.night },
            ]
        }
        function test_theButtonFormRunsTheSearchAndTheFieldFormNeverDoes(data) {
            var view = createTemporaryObject(header, stage, { searchPlaceholder: "Search recordings", palette: data.palette })
            viewFrames.rendered(view)
            var button = findChild(view, "search-button")
            verify(button.visible)
            compare(button.Accessible.name, "Search recordings")
            compare(button.parent.width, 212)
            compare(button.parent.height, 38)
            var surface = findChild(view, "pill-surface")
            compare(surface.border.width, data.palette.isDark ? 1 : 0)
            mouseClick(button, button.width - 5, button.height / 2)
            compare(view.searches, 1)
            grabImage(view).save(screenshotFolder + "/HubPageHeader-button-" + data.tag + ".png")

            view.searchEditable = true
            verify(!button.visible)
            var field = findChild(view, "search-field")
            mouseClick(field, 5, field.height / 2)
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_Return)
            compare(view.searchText, "a")
            compare(view.searches, 1)
            var clear = findChild(view, "search-clear")
            verify(clear.visible)
            compare(clear.Accessible.name, "Clear search")
            grabImage(view).save(screenshotFolder + "/HubPageHeader-field-" + data.tag + ".png")
            mouseClick(clear, clear.width / 2, clear.height / 2)
            compare(view.searchText, "")
            verify(!clear.visible)
        }

        // The pill is made when a placeholder first comes, works at once, and takes no room
        // again once the placeholder goes.
        function test_aPlaceholderGivenLaterMakesAPillThatRunsTheSearch() {
            var view = createTemporaryObject(header, stage)
            compare(findChild(view, "search-button"), null)
            var bare = view.implicitWidth
            view.searchPlaceholder = "Search recordings"
            var button = findChild(view, "search-button")
            verify(button !== null)
            verify(button.visible)
            compare(button.Accessible.name, "Search recordings")
            compare(view.implicitWidth, bare + 212 + 14)
            viewFrames.rendered(view)
            mouseClick(button)
            compare(view.searches, 1)
            view.searchPlaceholder = ""
            verify(!button.visible)
            compare(view.implicitWidth, bare)
        }

        function test_titlesShowAsTyped() {
            var typed = "<b>Bold</b> & \u05E9\u05DC\u05D5\u05DD \u0007"
            var view = createTemporaryObject(header, stage, { title: typed, subtitle: typed })
            compare(findChild(view, "header-title").text, typed)
            compare(findChild(view, "header-title").textFormat, Text.PlainText)
            compare(findChild(view, "header-subtitle").text, typed)
        }
    }
}
