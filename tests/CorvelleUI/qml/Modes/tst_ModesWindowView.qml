import QtQuick
import QtTest
import CorvelleUI

// The modes page over its real model, a mode catalogue and a lens store in memory: every detail,
// editor and list state of both families, the delete confirmations, the playbook counter at its
// limit, Ctrl+S, names that test the text, 500 user modes and 50 application chips.
Item {
    id: stage
    width: 1000
    height: 760

    Component {
        id: pageComponent
        Rectangle {
            id: backdrop
            property alias page: page
            property QtObject model
            property hubPalette palette: HubPalettes.day
            property bool paletteGiven: true
            width: stage.width
            height: stage.height
            color: palette.pageWash
            ModesWindowView {
                id: page
                anchors.fill: parent
                anchors.margins: 20
                viewModel: backdrop.model
                palette: backdrop.palette
                paletteGiven: backdrop.paletteGiven
            }
        }
    }

    TestCase {
        name: "ModesWindowView"
        when: windowShown

        function makePage(contents, options) {
            options = options || {}
            var model = modesFixtures.makeModel(contents, options.count || 0, options.withLenses !== false)
            tryCompare(model, "pendingActions", 0)
            var view = createTemporaryObject(pageComponent, stage, {
                model: model,
                palette: options.palette || HubPalettes.day,
                paletteGiven: options.paletteGiven !== false,
            })
            viewFrames.rendered(view)
            return view
        }
        function settle(view) {
            tryCompare(view.model, "pendingActions", 0)
            viewFrames.rendered(view)
        }
        function shoot(view, state) {
            viewFrames.rendered(view)
            grabImage(view).save(screenshotFolder + "/ModesWindowView-" + state + ".png")
        }
        function child(view, name) {
            var found = findChild(view, name)
            verify(found !== null, "no " + name)
            return found
        }
        function shownDetail(view) {
            return child(view, "modes-detail-pane").shown
        }
        function click(view, name) {
            var item = child(view, name)
            verify(item.visible, name + " is hidden")
            mouseClick(item)
        }
        function typeInto(item, text) {
            mouseClick(item)
            for (var i = 0; i < text.length; ++i)
                keyClick(text[i])
        }
        // Replaces a field's text by typing, as the user does after selecting it all.
        function retype(input, text) {
            input.forceActiveFocus()
            input.selectAll()
            if (text.length === 0)
                keyClick(Qt.Key_Delete)
            for (var i = 0; i < text.length; ++i)
                keyClick(text[i])
        }
        function texts(item, found) {
            found = found || []
            if (item.text !== undefined && item.visible && typeof item.text === "string")
                found.push(item.text)
            for (var i = 0; i < item.children.length; ++i)
                texts(item.children[i], found)
            return found
        }
        function has(item, text) {
            return texts(item).indexOf(text) >= 0
        }

        function test_aNewPageShowsCleanUpTheBuiltInModesAndTheEmptyCard_data() {
            return [
                { tag: "day", palette: HubPalettes.day },
                { tag: "night", palette: HubPalettes.night },
            ]
        }
        function test_aNewPageShowsCleanUpTheBuiltInModesAndTheEmptyCard(data) {
            var view = makePage("", { palette: data.palette })
            compare(shownDetail(view), "modeDetail")
            compare(child(view, "mode-detail-name").text, "Clean-up")
            compare(child(view, "mode-detail-scope").Accessible.name, "Built-in")
            compare(child(view, "duplicate-and-edit").Accessible.name, "Duplicate & Edit")
            verify(!child(view, "delete-mode").visible, "a built-in mode has no delete row")
            compare(child(view, "mode-family").Accessible.name, "Mode family")
            verify(child(view, "family-dictation").selected)
            verify(!child(view, "family-lenses").selected)
            compare(child(view, "new-mode").Accessible.name, "New mode")
            verify(child(view, "modes-sidebar-spacer").visible)
            verify(!child(view, "modes-sidebar-header").visible)
            var list = child(view, "mode-list")
            verify(has(list, "BUILT-IN"))
            verify(has(list, "YOUR MODES"))
            verify(child(view, "modes-empty-card").visible)
            verify(has(list, "No modes of your own yet"))
            compare(child(view, "mode-row-builtin.cleanup").Accessible.name, "Clean-up")
            verify(child(view, "mode-row-builtin.cleanup").selected)
            verify(!child(view, "mode-row-builtin.email").selected)
            var sidebar = child(view, "modes-sidebar")
            verify(sidebar.width >= 234 && sidebar.width <= 272, "sidebar " + sidebar.width)
            verify(child(view, "modes-detail").width >= 380)
            shoot(view, "cleanup-" + data.tag)
        }

        function test_verbatimShowsItsWeightThePlaceholderAndNoToneOrDelete() {
            var view = makePage("")
            mouseClick(child(view, "mode-row-builtin.instant"))
            compare(child(view, "mode-detail-weight").Accessible.name, "Verbatim")
            var card = child(view, "mode-detail-instructions")
            verify(card.showsPlaceholder)
            compare(child(card, "text-card-text").text,
                "No LLM pass \u2014 your words are inserted exactly as you spoke them.")
            compare(String(child(card, "text-card-text").color), String(view.palette.textSecondary))
            verify(!child(view, "mode-detail-tone").visible)
            verify(!child(view, "delete-mode").visible)
            verify(child(view, "no-apps").visible || child(view, "app-chips").visible)
        }

        function test_duplicateAndEditOpensTheEditorOnTheCopyAndCtrlSSavesOnlyWhenEnabled() {
            var view = makePage("")
            mouseClick(child(view, "mode-row-builtin.email"))
            click(view, "duplicate-and-edit")
            settle(view)
            compare(shownDetail(view), "modeEditor")
            compare(child(view, "editing-title-name").text, "Email Copy")
            verify(has(view, "EDITING MODE"))
            verify(child(view, "no-apps").visible, "the copy has no applications")
            var save = child(view, "save")
            verify(!save.enabled, "nothing changed yet")
            compare(save.opacity, 0.4)
            keyClick(Qt.Key_S, Qt.ControlModifier)
            settle(view)
            compare(shownDetail(view), "modeEditor", "Ctrl+S does nothing while Save is dimmed")

            var field = child(view, "mode-name-field")
            retype(field.input, "")
            compare(child(view, "editing-title-name").text, "Untitled")
            retype(field.input, "Ship log")
            compare(child(view, "editing-title-name").text, "Ship log")
            verify(save.enabled)
            mouseClick(child(view, "weight-heavy"))
            compare(view.model.mode.draftWeight, "heavy")
            keyClick(Qt.Key_S, Qt.ControlModifier)
            settle(view)
            compare(shownDetail(view), "modeDetail")
            compare(child(view, "mode-detail-name").text, "Ship log")
            compare(child(view, "mode-detail-weight").Accessible.name, "Heavy")
            compare(modesFixtures.storedModeNames(), ["Ship log"])
            shoot(view, "saved-user-mode")
        }

        function test_cancelRestoresTheStoredModeAndNewModeOpensItsEditor() {
            var view = makePage("")
            click(view, "new-mode")
            settle(view)
            compare(shownDetail(view), "modeEditor")
            compare(child(view, "editing-title-name").text, "New Mode")
            var tone = child(view, "mode-tone-field")
            typeInto(tone.input, "warm")
            verify(child(view, "save").enabled)
            click(view, "cancel")
            compare(shownDetail(view), "modeDetail")
            verify(!child(view, "mode-detail-tone").visible, "the unsaved tone is gone")
            click(view, "edit")
            compare(child(view, "mode-tone-field").input.text, "")
            shoot(view, "new-mode-editor")
        }

        function test_namesAreShownAsTypedAndAUserModeShowsItsToneAppsAndDelete_data() {
            return [
                { tag: "day", palette: HubPalettes.day },
                { tag: "night", palette: HubPalettes.night },
            ]
        }
        function test_namesAreShownAsTypedAndAUserModeShowsItsToneAppsAndDelete(data) {
            var view = makePage("sample", { palette: data.palette })
            verify(!child(view, "modes-empty-card").visible)
            var markup = child(view, "mode-row-u-markup")
            compare(markup.Accessible.name, "<b>Bold</b> & R&D")
            compare(child(markup, "row-name").text, "<b>Bold</b> & R&D")
            compare(child(markup, "row-name").textFormat, Text.PlainText)
            compare(child(view, "mode-row-u-rtl").Accessible.name, "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD")
            var longRow = child(view, "mode-row-u-long")
            compare(child(longRow, "row-name").text.length, 300)
            verify(child(longRow, "row-name").truncated, "a long name is cut on its one line")
            verify(child(longRow, "row-name").width < longRow.width)

            mouseClick(child(view, "mode-row-u-ship"))
            compare(child(view, "mode-detail-scope").Accessible.name, "Yours")
            compare(child(view, "edit").Accessible.name, "Edit")
            verify(child(view, "mode-detail-tone").visible)
            verify(has(child(view, "mode-detail-tone"), "salty"))
            verify(child(view, "delete-mode").visible)
            compare(child(view, "delete-mode").Accessible.name, "Delete mode")
            var chips = child(view, "app-chips")
            verify(chips.visible)
            verify(!child(view, "no-apps").visible)
            var mousepad = child(view, "app-chip-Mousepad")
            var gedit = child(view, "app-chip-org.gnome.gedit")
            tryVerify(function() { return gedit.x >= mousepad.x + mousepad.width + 8 }, 2000, "ascending: Mousepad first")
            compare(mousepad.x, 0)
            compare(gedit.y, mousepad.y)
            compare(findChild(child(view, "app-chip-Mousepad"), "app-chip-remove").Accessible.name, "Remove Mousepad")
            shoot(view, "user-mode-" + data.tag)

            mouseClick(child(view, "mode-row-u-rtl"))
            var card = child(view, "mode-detail-instructions")
            verify(!card.showsPlaceholder, "blanks are instructions")
            compare(String(child(card, "text-card-text").color), String(view.palette.textBody))
            compare(child(view, "mode-detail-weight").Accessible.name, "Verbatim")
            shoot(view, "names-" + data.tag)
        }

        function test_addingAnAppMovesItAndSaysFromWhichModeAndRemovingTakesItsChip() {
            var view = makePage("sample")
            mouseClick(child(view, "mode-row-u-markup"))
            verify(child(view, "no-apps").visible)
            var add = child(view, "add-app")
            verify(!add.enabled, "an empty field adds nothing")
            var field = child(view, "add-app-field")
            compare(field.placeholder, "Add app\u2026 (app id)")
            typeInto(field.input, "org.gnome.gedit")
            keyClick(Qt.Key_Return)
            settle(view)
            verify(child(view, "no-apps").visible, "Return does not add")
            verify(add.enabled)
            mouseClick(add)
            settle(view)
            verify(child(view, "app-chips").visible)
            verify(findChild(view, "app-chip-org.gnome.gedit") !== null)
            compare(child(view, "moved-from-note").text, "Moved from Ship log")
            compare(field.input.text, "")
            mouseClick(findChild(child(view, "app-chip-org.gnome.gedit"), "app-chip-remove"))
            settle(view)
            verify(child(view, "no-apps").visible)
            verify(child(view, "moved-from-note").visible, "removing leaves the note")
            mouseClick(child(view, "mode-row-u-ship"))
            verify(!child(view, "moved-from-note").visible, "a new selection clears it")
        }

        function test_theDeleteConfirmationAsksWithTheUnsavedNameAndOnlyDeleteDeletes() {
            var view = makePage("sample")
            mouseClick(child(view, "mode-row-u-ship"))
            click(view, "edit")
            var field = child(view, "mode-name-field")
            retype(field.input, "Renamed")
            click(view, "delete-mode")
            var dialog = child(view, "mode-delete-dialog")
            tryCompare(dialog, "opened", true)
            compare(child(dialog.contentItem, "delete-question").text,
                "Delete 'Renamed'? Apps using it go back to Clean-up.")
            shoot(view, "delete-dialog")
            mouseClick(child(dialog.contentItem, "delete-cancel"))
            tryCompare(dialog, "visible", false)
            verify(!view.page.pageState.confirmingDelete)
            compare(shownDetail(view), "modeEditor", "cancelling leaves everything")
            compare(modesFixtures.storedModeNames().length, 4)

            click(view, "delete-mode")
            tryCompare(dialog, "opened", true)
            mouseClick(child(dialog.contentItem, "delete-confirm"))
            settle(view)
            tryCompare(dialog, "visible", false)
            compare(view.model.selectedID, "builtin.cleanup")
            compare(shownDetail(view), "modeDetail")
            verify(!view.page.pageState.editing)
            compare(modesFixtures.storedModeNames().indexOf("Ship log"), -1)
        }

        function test_aRowsMenuDuplicatesThatRowAndOffersDeleteOnlyForTheUsersOwn() {
            var view = makePage("sample")
            var row = child(view, "mode-row-builtin.doc")
            mouseClick(row, 20, 10, Qt.RightButton)
            var menu = child(view, "row-menu")
            tryCompare(menu, "opened", true)
            compare(menu.itemAt(0).text, "Duplicate")
            verify(!menu.itemAt(1).visible, "a built-in offers no Delete")
            mouseClick(menu.itemAt(0))
            settle(view)
            compare(view.model.mode.draftName, "Doc / PRD Copy")
            compare(shownDetail(view), "modeEditor")

            var own = child(view, "mode-row-u-markup")
            mouseClick(own, 20, 10, Qt.RightButton)
            var ownMenu = child(view, "row-menu")
            tryCompare(ownMenu, "opened", true)
            verify(ownMenu.itemAt(1).visible)
            compare(ownMenu.itemAt(1).text, "Delete\u2026")
            // The keyboard picks it, as in any menu.
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            tryCompare(child(view, "mode-delete-dialog"), "opened", true)
            compare(view.model.selectedID, "u-markup")
            compare(child(child(view, "mode-delete-dialog").contentItem, "delete-question").text,
                "Delete '<b>Bold</b> & R&D'? Apps using it go back to Clean-up.")
        }

        function test_lensesShowSalesCallItsPlaceholdersAndTheCopysEditorWithItsCounter_data() {
            return [
                { tag: "day", palette: HubPalettes.day },
                { tag: "night", palette: HubPalettes.night },
            ]
        }
        function test_lensesShowSalesCallItsPlaceholdersAndTheCopysEditorWithItsCounter(data) {
            var view = makePage("sample", { palette: data.palette })
            view.page.pageState.editing = true
            mouseClick(child(view, "family-lenses"))
            verify(!view.page.pageState.editing, "a segment turns editing off")
            compare(view.model.selectedLensID, "lens_sales")
            verify(child(view, "lenses-caption").visible)
            verify(has(child(view, "lenses-caption"), "CALL LENSES"))
            compare(child(view, "new-lens").Accessible.name, "New lens")
            compare(shownDetail(view), "lensDetail")
            compare(child(view, "lens-detail-scope").Accessible.name, "Built-in")
            compare(child(view, "call-lens-tag").Accessible.name, "Call lens")
            compare(child(child(view, "lens-detail-playbook"), "text-card-text").text,
                "Duplicate this lens to add your playbook \u2014 he grades the call against it, step by step.")
            verify(!child(view, "delete-lens").visible)
            compare(child(view, "lens-row-L-pitch").Accessible.name, "Pitch <i>review</i> & more")
            shoot(view, "lens-sales-" + data.tag)

            mouseClick(child(view, "lens-row-L-empty"))
            compare(child(view, "lens-detail-scope").Accessible.name, "Yours")
            compare(child(child(view, "lens-detail-instructions"), "text-card-text").text,
                "No instructions yet \u2014 he reads the call the standard way.")
            compare(child(child(view, "lens-detail-playbook"), "text-card-text").text,
                "No playbook yet \u2014 paste your script and he grades the call against it, step by step.")
            verify(child(view, "delete-lens").visible)

            mouseClick(child(view, "lens-row-lens_sales"))
            click(view, "duplicate-and-edit")
            settle(view)
            compare(shownDetail(view), "lensEditor")
            compare(child(view, "editing-title-name").text, "Copy of Sales call")
            verify(has(view, "EDITING LENS"))
            var counter = child(view, "playbook-counter")
            compare(counter.text, "0 / 12,000")
            compare(counter.Accessible.name, "Playbook length 0 of 12000 characters")
            shoot(view, "lens-editor-" + data.tag)
        }

        function test_thePlaybookCounterTurnsRoyalAtTwelveThousandAndCtrlSSavesTheLens() {
            var view = makePage("sample")
            mouseClick(child(view, "family-lenses"))
            mouseClick(child(view, "lens-row-L-pitch"))
            click(view, "edit")
            compare(shownDetail(view), "lensEditor")
            var counter = child(view, "playbook-counter")
            var text = ""
            for (var i = 0; i < 11999; ++i)
                text += "a"
            view.model.lens.lensDraftPlaybook = text
            compare(counter.text, "11,999 / 12,000")
            compare(String(counter.color), String(view.palette.textTertiary))
            compare(counter.Accessible.name, "Playbook length 11999 of 12000 characters")
            var editor = child(view, "lens-playbook-editor")
            editor.area.forceActiveFocus()
            editor.area.cursorPosition = editor.area.length
            verify(editor.focused)
            keyClick("b")
            keyClick("c")
            compare(view.model.lens.lensDraftPlaybook.length, 12000, "typing past the limit leaves 12,000")
            compare(counter.text, "12,000 / 12,000")
            compare(String(counter.color), String(view.palette.royal))
            shoot(view, "lens-counter-full")
            keyClick(Qt.Key_S, Qt.ControlModifier)
            settle(view)
            compare(shownDetail(view), "lensDetail")
            compare(child(child(view, "lens-detail-playbook"), "text-card-text").text.length, 12000)
        }

        function test_theLensDeleteConfirmationNamesTheDraftAndLandsOnSalesCall() {
            var view = makePage("sample")
            mouseClick(child(view, "family-lenses"))
            mouseClick(child(view, "lens-row-L-empty"))
            click(view, "delete-lens")
            var dialog = child(view, "lens-delete-dialog")
            tryCompare(dialog, "opened", true)
            compare(child(dialog.contentItem, "delete-question").text,
                "Delete 'Empty lens'? Calls he already read keep their recaps.")
            mouseClick(child(dialog.contentItem, "delete-confirm"))
            settle(view)
            compare(view.model.selectedLensID, "lens_sales")
            compare(modesFixtures.storedLensNames(), ["Pitch <i>review</i> & more"])
        }

        function test_withoutALensStoreThereIsNoFamilySwitchAndWithoutAPaletteTheGhostsHeader() {
            var view = makePage("", { withLenses: false, paletteGiven: false })
            verify(!child(view, "mode-family").visible)
            verify(child(view, "new-mode").visible)
            verify(child(view, "modes-sidebar-header").visible)
            verify(!child(view, "modes-sidebar-spacer").visible)
            verify(has(child(view, "modes-sidebar-header"), "How the ghost shapes what you say."))
            shoot(view, "no-palette")
        }

        function test_fiveHundredUserModesScrollAndFiftyAppChipsWrap() {
            var view = makePage("many", { count: 500 })
            var list = child(view, "mode-list")
            compare(list.count, 500)
            list.positionViewAtEnd()
            viewFrames.rendered(view)
            var last = child(view, "mode-row-many-499")
            compare(last.Accessible.name, "Mode 0499")
            mouseClick(last)
            compare(view.model.selectedID, "many-499")
            shoot(view, "five-hundred")

            var chipsView = makePage("chips", { count: 50 })
            mouseClick(child(chipsView, "mode-row-u-chips"))
            var chips = child(chipsView, "app-chips")
            viewFrames.rendered(chipsView)
            verify(chips.height > 5 * 26, "fifty chips take several rows: " + chips.height)
            verify(chips.implicitWidth <= chips.width)
            var first = child(chipsView, "app-chip-org.example.App100")
            var lastChip = child(chipsView, "app-chip-org.example.App149")
            compare(first.x, 0)
            verify(lastChip.y > first.y)
            shoot(chipsView, "fifty-chips")
        }
    }
}
