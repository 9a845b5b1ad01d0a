import QtQuick
import QtTest
import CorvelleUI
import "ViewTabs.js" as ViewTabs

// The hub's assistant page with a real view model over a memory store: the header, the filter
// bar and its count, the three empty texts, the rows and their selection, the workspaces with
// the folder field, the conversation menu's rename, move and delete, read back from the store.
Rectangle {
    id: stage
    width: 1180
    height: 760
    color: "#808080"

    Component {
        id: pageComponent
        ZibboView {
            anchors.fill: parent
            ghostName: "Pip"
            reduceMotion: true
        }
    }

    TestCase {
        id: test
        name: "ZibboView"
        when: windowShown

        function shown(properties) {
            var model = properties.viewModel || chatModels.make()
            if (properties.seed)
                properties.seed()
            var page = createTemporaryObject(pageComponent, stage, {
                model: model, palette: properties.palette || HubPalettes.day })
            verify(page !== null)
            model.reload()
            tryVerify(function() { return model.list.listLoaded }, 3000, "the list was read")
            viewFrames.rendered(page)
            return page
        }
        function child(item, name) {
            var found = findChild(item, name)
            verify(found !== null, name)
            return found
        }
        function save(page, name) {
            viewFrames.rendered(page)
            var image = grabImage(page)
            image.save(screenshotFolder + "/ZibboView-" + name + ".png")
            return image
        }
        function rowTitles(page) {
            var list = child(page, "conversation-list")
            var titles = []
            for (var i = 0; i < list.count; ++i) {
                var entry = list.itemAtIndex(i)
                titles.push(entry && entry.item ? entry.item.title : "?")
            }
            return titles
        }
        function row(page, id) {
            var found = findChild(page, "conversation-" + id)
            verify(found !== null, "row " + id)
            return found
        }
        function openWorkspaces(page) {
            mouseClick(child(page, "workspace-switcher"))
            tryVerify(function() { return page.showWorkspaces }, 2000, "the workspaces open")
            viewFrames.rendered(page)
        }
        function menuItem(name) {
            // Menus are popups: their items sit in the window's overlay, not under the page.
            var found = findChild(stage.Window.window.contentItem, name)
            verify(found !== null, name)
            return found
        }
        // Waits until the popup's item with that name is on screen.
        function shownItem(name) {
            var root = stage.Window.window.contentItem
            tryVerify(function() { var found = findChild(root, name); return found !== null && found.visible }, 2000, name)
            return findChild(root, name)
        }
        // Opens the conversation's "Move to folder" submenu and waits until it has settled.
        function openMoveMenu(page) {
            var move = page.conversationMenu.itemAt(1)
            tryVerify(function() { return page.conversationMenu.opened && move.visible }, 2000)
            mouseClick(move)
            tryVerify(function() { return move.subMenu.opened }, 2000, "the submenu opens")
            return move
        }
        function typeText(text) {
            for (var i = 0; i < text.length; ++i)
                keyClick(text[i])
        }

        // The composer is the field the page opens on (the shell gives it the keyboard at each
        // show); Tab goes round the page in reading order, the composer and Send last, and
        // leaves no tab in the draft; Escape closes the workspaces and a conversation's menu.
        function test_theComposerTakesTheKeyboardTabFollowsReadingOrderAndEscapeCloses_data() {
            return [ { tag: "day", palette: HubPalettes.day }, { tag: "night", palette: HubPalettes.night } ]
        }
        function test_theComposerTakesTheKeyboardTabFollowsReadingOrderAndEscapeCloses(data) {
            var page = shown({ palette: data.palette, seed: function() {
                chatModels.seedDated("C-old", "Roadmap", 50)
                chatModels.seedDated("C-new", "Launch", 2)
            } })
            mouseClick(row(page, "C-old"), 20, 10)
            tryVerify(function() { return page.chatPane.messageList.count === 1 }, 3000)
            var editor = page.chatPane.composer.editor
            compare(page.initialFocus, editor)
            page.initialFocus.forceActiveFocus(Qt.OtherFocusReason)
            verify(editor.activeFocus)
            keyClick(Qt.Key_H)
            keyClick(Qt.Key_I)
            compare(page.chatPane.composer.draft, "hi")
            save(page, "composer-focused-" + data.tag)

            var stops = ViewTabs.stops(stage.Window.window, page, child(page, "chip-All"),
                                       function() { keyClick(Qt.Key_Tab) })
            ViewTabs.verifyReadingOrder(stops, test)
            var names = stops.map(function(stop) { return stop.name })
            verify(names.indexOf("new-chat") > names.indexOf("chip-Custom"), names.join(", "))
            compare(names.slice(-2), ["composer-editor", "send-button"], "the composer and Send end the round")
            compare(page.chatPane.composer.draft, "hi", "Tab typed nothing into the draft")
            keyClick(Qt.Key_Backtab)
            verify(child(page, "send-button").activeFocus, "Shift+Tab from the first control goes round to Send")
            save(page, "send-focused-" + data.tag)
            keyClick(Qt.Key_Backtab)
            verify(editor.activeFocus, "Shift+Tab from Send is back in the composer")
            save(page, "composer-after-shift-tab-" + data.tag)

            openWorkspaces(page)
            keyClick(Qt.Key_Escape)
            tryVerify(function() { return !page.showWorkspaces }, 2000, "Escape closes the workspaces")
            mouseClick(row(page, "C-new"), 20, 10, Qt.RightButton)
            tryVerify(function() { return page.conversationMenu.opened }, 2000, "the menu opens")
            keyClick(Qt.Key_Escape)
            tryVerify(function() { return !page.conversationMenu.opened }, 2000, "Escape closes the menu")
        }

        function test_anEmptyStoreShowsTheHeaderTheSwitcherAndNoFilterBar_data() {
            return [ { tag: "day", palette: HubPalettes.day }, { tag: "night", palette: HubPalettes.night } ]
        }
        function test_anEmptyStoreShowsTheHeaderTheSwitcherAndNoFilterBar(data) {
            var page = shown({ palette: data.palette })
            compare(child(page, "header-title").text, "Talk to Zibbo.")
            compare(child(page, "header-subtitle").text, "Grounded in your dictations, notes, and calls — ask away.")
            verify(!child(page, "zibbo-filter-bar").visible)
            compare(child(page, "new-chat").Accessible.name, "Start a new chat")
            compare(child(page, "workspace-switcher").Accessible.name, "Workspace: All chats")
            compare(child(page, "workspace-count").text, "0 chats")
            verify(!child(page, "conversation-list").visible)
            compare(child(page, "zibbo-empty").text, "No conversations yet.")
            verify(child(page, "zibbo-empty").visible)
            compare(child(page, "zibbo-left-column").width, 200)
            // The chat card never offers quick asks and leaves the keyboard alone.
            verify(!child(page, "quick-asks").visible)
            verify(!child(page, "composer-editor").activeFocus)
            save(page, "empty-" + data.tag)
        }

        function test_rowsShowTitlesAsTypedAndOnlyTheSelectedOneHasThePill_data() {
            return [ { tag: "day", palette: HubPalettes.day }, { tag: "night", palette: HubPalettes.night } ]
        }
        function test_rowsShowTitlesAsTypedAndOnlyTheSelectedOneHasThePill(data) {
            var page = shown({ palette: data.palette, seed: function() {
                chatModels.seedDated("C-old", "Roadmap", 50)
                chatModels.seedDated("C-html", "<b>bold</b> &amp; \u202Ertl", 2)
                chatModels.seedDated("C-none", "", 1)
            } })
            compare(rowTitles(page), ["New conversation", "<b>bold</b> &amp; \u202Ertl", "Roadmap"])
            compare(row(page, "C-none").Accessible.name, "New conversation")
            compare(findChild(row(page, "C-html"), "conversation-title").textFormat, Text.PlainText)
            compare(findChild(row(page, "C-old"), "conversation-time").text.length > 0, true)
            verify(child(page, "zibbo-filter-bar").visible)
            compare(child(page, "date-count").visible, false, "no count under every date")
            compare(child(page, "workspace-count").text, "3 chats")
            verify(!row(page, "C-old").background.visible)
            mouseClick(row(page, "C-old"), row(page, "C-old").width - 4, row(page, "C-old").height - 3)
            tryVerify(function() { return row(page, "C-old").selected }, 2000)
            verify(row(page, "C-old").background.visible)
            verify(!row(page, "C-html").background.visible)
            compare(row(page, "C-html").Accessible.selected, false)
            tryCompare(page.viewModel, "selectedTitle", "Roadmap", 3000)
            tryVerify(function() { return page.chatPane.messageList.count === 1 }, 3000)
            // Pointing at another row changes nothing.
            mouseMove(row(page, "C-none"), 20, 10)
            verify(!row(page, "C-none").background.visible)
            save(page, "rows-" + data.tag)
        }

        function test_theDateFilterCountsItsChatsAndSaysWhenTheWindowIsEmpty() {
            var page = shown({ seed: function() {
                // Half an hour ago, or half of today's time when it is not yet half past midnight.
                var now = new Date()
                var midnight = new Date(now.getFullYear(), now.getMonth(), now.getDate())
                chatModels.seedDated("C-today", "Today's", Math.min(0.5, (now - midnight) / 3600000 / 2))
                chatModels.seedDated("C-week", "Last week", 24 * 5)
                chatModels.seedDated("C-month", "Last month", 24 * 20)
            } })
            mouseClick(child(page, "chip-Today"))
            tryCompare(child(page, "date-count"), "text", "1 chat", 3000)
            compare(rowTitles(page), ["Today's"])
            // With all chats the switcher counts every chat, whatever the dates.
            compare(child(page, "workspace-count").text, "3 chats")
            mouseClick(child(page, "chip-7 days"))
            tryCompare(child(page, "date-count"), "text", "2 chats", 3000)
            save(page, "filtered")
        }

        function test_aWindowWithNothingSaysSoAndKeepsTheBar() {
            var page = shown({ seed: function() { chatModels.seedDated("C-old", "Old", 24 * 40) } })
            mouseClick(child(page, "chip-7 days"))
            tryCompare(child(page, "date-count"), "text", "0 chats", 3000)
            tryCompare(child(page, "zibbo-empty"), "text", "No chats in this window.")
            tryVerify(function() { return child(page, "zibbo-empty").visible }, 2000)
            verify(!child(page, "conversation-list").visible)
            verify(child(page, "zibbo-filter-bar").visible)
            save(page, "empty-window")
        }

        function test_newChatStoresAConversationEachTimeAndOpensIt() {
            var page = shown({ seed: function() { chatModels.seedDated("C-a", "A", 3) } })
            mouseClick(child(page, "new-chat"))
            tryCompare(child(page, "conversation-list"), "count", 2, 3000)
            tryVerify(function() { return page.viewModel.selectedID.length > 0 && page.viewModel.selectedID !== "C-a" }, 3000)
            var first = page.viewModel.selectedID
            mouseClick(child(page, "new-chat"))
            tryCompare(child(page, "conversation-list"), "count", 3, 3000)
            tryVerify(function() { return page.viewModel.selectedID !== first }, 3000)
            verify(chatModels.isStored(first))
            var rows = page.viewModel.list.conversations
            compare([rows.valueAt(0, "rowId"), rows.valueAt(1, "rowId"), rows.valueAt(2, "rowId")],
                [page.viewModel.selectedID, first, "C-a"])
            // The rows' delegates follow the model on the view's next layout.
            tryVerify(function() {
                return JSON.stringify(rowTitles(page)) === JSON.stringify(["New conversation", "New conversation", "A"])
            }, 3000, "the rows read " + JSON.stringify(rowTitles(page)))
        }

        // A question typed and not sent lives only in the composer: the page says it holds it, so
        // the hub keeps the page while closed; sent or cleared, it holds nothing.
        function test_aQuestionTypedAndNotSentIsHeldByThePage() {
            var page = shown({ seed: function() { chatModels.seedDated("C-a", "A", 3) } })
            verify(!page.holdsTypedText)
            page.chatPane.composer.draft = "what did I say on Monday"
            verify(page.holdsTypedText)
            page.chatPane.composer.draft = ""
            verify(!page.holdsTypedText)
        }

        function test_aNewFolderIsNamedSelectedAndEmpty() {
            var page = shown({ seed: function() { chatModels.seedDated("C-a", "A", 3) } })
            openWorkspaces(page)
            compare(child(page, "workspace-all").selected, true)
            compare(child(page, "workspace-new").Accessible.name, "New folder…")
            save(page, "workspaces")
            mouseClick(child(page, "workspace-new"))
            tryVerify(function() { return !page.showWorkspaces })
            var field = child(page, "folder-field")
            tryVerify(function() { return field.item !== null && field.item.input.activeFocus }, 2000)
            verify(!child(page, "workspace-switcher").visible)
            compare(findChild(field.item, "placeholder").text, "New folder name")
            save(page, "folder-field")
            typeText("Work")
            keyClick(Qt.Key_Return)
            tryCompare(child(page, "workspace-name"), "text", "Work", 3000)
            tryVerify(function() { return !field.active })
            tryCompare(child(page, "workspace-count"), "text", "0 chats", 3000)
            tryCompare(child(page, "zibbo-empty"), "text", "No chats in this folder.")
            compare(chatModels.folderNames(), ["Work"])
            save(page, "new-folder")
        }

        function test_aFolderNameOfSpacesOrEscapeStoresNothing_data() {
            return [ { tag: "spaces", text: "   ", key: Qt.Key_Return }, { tag: "escape", text: "Kept?", key: Qt.Key_Escape } ]
        }
        function test_aFolderNameOfSpacesOrEscapeStoresNothing(data) {
            var page = shown({})
            openWorkspaces(page)
            mouseClick(child(page, "workspace-new"))
            var field = child(page, "folder-field")
            tryVerify(function() { return field.item !== null && field.item.input.activeFocus }, 2000)
            typeText(data.text)
            keyClick(data.key)
            tryVerify(function() { return !field.active })
            // The loss of the keyboard after it commits nothing more.
            wait(100)
            compare(chatModels.folderNames(), [])
            compare(child(page, "workspace-name").text, "All chats")
            verify(child(page, "workspace-switcher").visible)
        }

        function test_aLongListReadsFurtherPagesAsItScrolls() {
            var page = shown({ seed: function() {
                for (var i = 0; i < 230; ++i)
                    chatModels.seedDated("C-" + (1000 + i), "Chat " + i, i * 0.1)
            } })
            var list = child(page, "conversation-list")
            compare(list.count, 50, "the first page")
            compare(child(page, "workspace-count").text, "230 chats")
            tryVerify(function() {
                list.positionViewAtEnd()
                return list.count === 230
            }, 10000, "every page arrived as the list scrolled")
            compare(page.viewModel.list.conversations.valueAt(229, "title"), "Chat 229")
            compare(page.viewModel.list.conversations.valueAt(0, "title"), "Chat 0")
            save(page, "scrolled")
        }

        function test_theTintFollowsThePointerFromRowToRow() {
            var page = shown({ seed: function() { chatModels.addFolder("F-work", "Work") } })
            openWorkspaces(page)
            var all = shownItem("workspace-all"), work = shownItem("workspace-folder-F-work")
            // The popover grows as its rows come in: the pointer goes where the rows have settled.
            var placed = function() {
                var a = all.mapToItem(null, 0, 0), w = work.mapToItem(null, 0, 0)
                return a.x + "," + a.y + "/" + w.x + "," + w.y
            }
            var last = ""
            tryVerify(function() { var now = placed(); var still = now === last; last = now; return still },
                      2000, "the rows settle")
            mouseMove(all, 20, all.height / 2)
            tryCompare(page, "hoveredWorkspace", "all")
            // Straight onto the next row: its enter may come before the first row's leave.
            mouseMove(work, 20, work.height / 2)
            tryCompare(page, "hoveredWorkspace", "F-work")
            wait(50)
            compare(page.hoveredWorkspace, "F-work")
            save(page, "workspace-hover")
            mouseMove(page, 700, 500)
            tryCompare(page, "hoveredWorkspace", "")
        }

        function test_aFolderIsRenamedAndDeletedFromItsMenu() {
            var page = shown({ seed: function() {
                chatModels.addFolder("F-work", "Work")
                chatModels.seedDated("C-a", "A", 3, "F-work")
            } })
            openWorkspaces(page)
            mouseClick(shownItem("workspace-folder-F-work"))
            tryCompare(child(page, "workspace-name"), "text", "Work", 2000)
            tryCompare(child(page, "workspace-count"), "text", "1 chat", 2000)
            openWorkspaces(page)
            compare(shownItem("workspace-folder-F-work").selected, true)
            mouseClick(shownItem("workspace-folder-F-work"), 20, 8, Qt.RightButton)
            var rename = menuItem("folder-menu-rename")
            tryVerify(function() { return rename.visible }, 2000)
            save(page, "folder-menu")
            mouseClick(rename)
            var field = child(page, "folder-field")
            tryVerify(function() { return field.item !== null && field.item.input.activeFocus }, 2000)
            compare(field.item.text, "Work")
            compare(findChild(field.item, "placeholder").text, "Rename folder")
            keyClick(Qt.Key_A, Qt.ControlModifier)
            typeText("Clients")
            keyClick(Qt.Key_Return)
            tryCompare(child(page, "workspace-name"), "text", "Clients", 3000)
            compare(chatModels.folderNames(), ["Clients"])
            openWorkspaces(page)
            mouseClick(shownItem("workspace-folder-F-work"), 20, 8, Qt.RightButton)
            var remove = menuItem("folder-menu-delete")
            tryVerify(function() { return remove.visible }, 2000)
            mouseClick(remove)
            tryCompare(child(page, "workspace-name"), "text", "All chats", 3000)
            tryVerify(function() { return chatModels.folderNames().length === 0 }, 3000)
            tryCompare(child(page, "conversation-list"), "count", 1, 3000)
            compare(chatModels.storedFolder("C-a"), "")
        }

        function test_aConversationIsRenamedInlineOnceAndEscapeKeepsItsTitle() {
            var page = shown({ seed: function() { chatModels.seedDated("C-a", "Kickoff", 3) } })
            mouseClick(row(page, "C-a"), 30, 10, Qt.RightButton)
            var rename = menuItem("conversation-menu-rename")
            tryVerify(function() { return rename.visible }, 2000)
            save(page, "conversation-menu")
            mouseClick(rename)
            var field = child(page, "rename-C-a")
            tryVerify(function() { return field.input.activeFocus }, 2000)
            compare(field.text, "Kickoff")
            compare(findChild(field, "placeholder").text, "Conversation name")
            save(page, "inline-rename")
            keyClick(Qt.Key_A, Qt.ControlModifier)
            typeText("Launch <i>plan</i>")
            keyClick(Qt.Key_Return)
            tryCompare(row(page, "C-a"), "title", "Launch <i>plan</i>", 3000)
            compare(chatModels.storedTitle("C-a"), "Launch <i>plan</i>")

            mouseClick(row(page, "C-a"), 30, 10, Qt.RightButton)
            rename = menuItem("conversation-menu-rename")
            tryVerify(function() { return rename.visible }, 2000)
            mouseClick(rename)
            field = child(page, "rename-C-a")
            tryVerify(function() { return field.input.activeFocus }, 2000)
            typeText(" more")
            keyClick(Qt.Key_Escape)
            tryVerify(function() { return findChild(page, "rename-C-a") === null }, 2000)
            wait(100)
            compare(chatModels.storedTitle("C-a"), "Launch <i>plan</i>")
            compare(row(page, "C-a").title, "Launch <i>plan</i>")
        }

        function test_aConversationMovesBetweenFoldersAndIsDeletedFromItsMenu() {
            var page = shown({ seed: function() { chatModels.seedDated("C-a", "Kickoff", 3) } })
            mouseClick(row(page, "C-a"), 30, 10, Qt.RightButton)
            var move = openMoveMenu(page)
            compare(move.text, "Move to folder")
            compare(shownItem("conversation-menu-no-folders").enabled, false)
            verify(!menuItem("conversation-menu-unfile").visible, "an unfiled chat has nothing to leave")
            page.conversationMenu.dismiss()
            tryVerify(function() { return !page.conversationMenu.visible })

            chatModels.addFolder("F-work", "Work")
            page.viewModel.reload()
            tryCompare(page.viewModel.list.folders, "length", 1, 3000)
            mouseClick(row(page, "C-a"), 30, 10, Qt.RightButton)
            openMoveMenu(page)
            var into = shownItem("conversation-menu-folder-F-work")
            verify(!menuItem("conversation-menu-no-folders").visible)
            compare(into.checked, false)
            save(page, "move-menu")
            mouseClick(into)
            tryVerify(function() { return chatModels.storedFolder("C-a") === "F-work" }, 3000)
            tryVerify(function() { return page.viewModel.list.conversations.valueAt(0, "folderID") === "F-work" }, 3000)

            mouseClick(row(page, "C-a"), 30, 10, Qt.RightButton)
            openMoveMenu(page)
            compare(shownItem("conversation-menu-folder-F-work").checked, true)
            var unfile = shownItem("conversation-menu-unfile")
            save(page, "move-menu-filed")
            mouseClick(unfile)
            tryVerify(function() { return chatModels.storedFolder("C-a") === "" }, 3000)

            mouseClick(row(page, "C-a"), 30, 10, Qt.RightButton)
            var remove = menuItem("conversation-menu-delete")
            tryVerify(function() { return remove.visible }, 2000)
            mouseClick(remove)
            tryVerify(function() { return !chatModels.isStored("C-a") }, 3000)
            tryCompare(child(page, "conversation-list"), "count", 0, 3000)
            tryCompare(child(page, "zibbo-empty"), "text", "No conversations yet.")
        }
    }
}
