import QtQuick
import QtTest
import CorvelleUI

// The Tasks tab inside the real channel page, over the fixture's backend: the three columns with
// their labels and the example card, the cards' labels, tints and badges, a card's blank space
// opening the sheet (not while it is renamed), the sheet's dismissal, the delete question, Save
// for a real change only, the composer's "Pick an assignee.", the by-person layout, the failure
// card with Retry, texts shown as typed, and a column of 1 000 tasks scrolled to its end by keys.
Item {
    id: stage
    width: 1200
    height: 860

    Rectangle {
        id: wash
        anchors.fill: parent
        color: HubPalettes.day.pageWash
    }

    Component {
        id: pageComponent
        ChannelPageView {
            anchors.fill: parent
        }
    }

    TestCase {
        name: "ChannelTasksPane"
        when: windowShown

        // The page of a fixture shape on its Tasks tab.
        function open(shape, palette) {
            var pane = taskFixtures.makePane(shape)
            var page = taskFixtures.lastPage()
            tryVerify(function() { return page.feed.phase === 2 || page.feed.phase === 3 })
            wash.color = (palette || HubPalettes.day).pageWash
            var view = createTemporaryObject(pageComponent, stage, { page: page, palette: palette || HubPalettes.day })
            verify(view)
            page.subTab = "tasks"
            var content = findChild(view, "channel-content")
            tryVerify(function() { return content.item !== null && findChild(content.item, "channel-tasks-pane") !== null })
            viewFrames.rendered(view)
            return { view: view, page: page, pane: pane, tab: content.item }
        }

        function shoot(name) {
            viewFrames.rendered(stage, 300)
            grabImage(stage).save(screenshotFolder + "/ChannelTasksPane-" + name + ".png")
        }

        function clickCentre(item) {
            mouseClick(item, item.width / 2, item.height / 2)
        }

        function palettes() {
            return [{ tag: "day", palette: HubPalettes.day }, { tag: "night", palette: HubPalettes.night }]
        }

        // The delegate of a list with that object name, once made.
        function inList(list, name) {
            for (var i = 0; i < list.contentItem.children.length; ++i) {
                var child = list.contentItem.children[i]
                if (child.objectName === name)
                    return child
                var deep = findChild(child, name)
                if (deep)
                    return deep
            }
            return null
        }

        function card(made, status, taskID) {
            return inList(findChild(made.tab, "channel-task-list-" + status), "channel-task-card-" + taskID)
        }

        function sheetOf(made) {
            var host = findChild(made.tab, "channel-task-sheet-host")
            return host ? host.item : null
        }

        function test_anEmptyBoardShowsThreeColumnsAndTheExampleInToDo_data() { return palettes() }
        function test_anEmptyBoardShowsThreeColumnsAndTheExampleInToDo(data) {
            var made = open("empty", data.palette)
            compare(made.tab.pane, made.page.tasks.tasksPane)
            var titles = { todo: "To do", doing: "Doing", done: "Done" }
            var widths = []
            for (var status in titles) {
                var column = findChild(made.tab, "channel-task-column-" + status)
                compare(column.Accessible.name, titles[status] + " column, 0 tasks")
                verify(column.height >= 320)
                widths.push(Math.round(column.width))
                compare(findChild(column, "channel-task-count-" + status).text, "0")
            }
            compare(widths[0], widths[1])
            compare(widths[1], widths[2])
            var example = findChild(made.tab, "channel-task-example")
            verify(example.visible)
            compare(example.opacity, 0.55)
            compare(example.Accessible.name, "Prepare the launch brief \u00b7 Jul 30 \u00b7 AN, example")
            verify(!findChild(made.tab, "channel-task-empty-todo").visible)
            verify(findChild(made.tab, "channel-task-empty-doing").visible)
            compare(findChild(made.tab, "channel-task-empty-done").text, "Nothing here yet.")
            var toggle = findChild(made.tab, "channel-tasks-view-toggle")
            compare(toggle.Accessible.name, "Tasks view")
            verify(findChild(made.tab, "channel-tasks-view-board").Accessible.selected)
            verify(!findChild(made.tab, "channel-tasks-view-person").Accessible.selected)
            shoot("board-empty-" + data.tag)
        }

        function test_aFullBoardsCardsCarryTheirLabelsTintsAndBadges_data() { return palettes() }
        function test_aFullBoardsCardsCarryTheirLabelsTintsAndBadges(data) {
            var made = open("full", data.palette)
            compare(findChild(made.tab, "channel-task-column-todo").Accessible.name, "To do column, 2 tasks")
            compare(findChild(made.tab, "channel-task-column-doing").Accessible.name, "Doing column, 2 tasks")
            compare(findChild(made.tab, "channel-task-column-done").Accessible.name, "Done column, 1 tasks")
            verify(!findChild(made.tab, "channel-task-example").visible, "a channel with tasks shows no example")
            var brief = card(made, "todo", "brief")
            compare(brief.Accessible.name, "Task Write the brief, To do")
            var secret = card(made, "doing", "secret")
            compare(secret.Accessible.name, "Task Review the salary sheet, Doing, Restricted")
            verify(findChild(secret, "channel-task-restricted-secret").visible)
            verify(!findChild(brief, "channel-task-restricted-brief").visible)
            // Dated cards: the overdue one says so; a finished one is never late.
            var late = findChild(card(made, "todo", "late"), "channel-task-card-duedate-late")
            compare(late.Accessible.name, "Due date for Send the invoices: Dec 10, overdue")
            var shipped = findChild(card(made, "done", "shipped"), "channel-task-card-duedate-shipped")
            compare(shipped.Accessible.name, "Due date for Ship the beta: Dec 1")
            compare(findChild(brief, "channel-task-actions-brief").Accessible.name, "Task actions for Write the brief")
            // The earlier date sorts first.
            verify(card(made, "todo", "late").y < brief.y)
            shoot("board-full-" + data.tag)
        }

        function test_aCardsBlankSpaceOpensTheSheetButNotWhileItIsRenamed() {
            var made = open("full")
            var brief = card(made, "todo", "brief")
            mouseClick(brief, brief.width - 30, brief.height - 8)
            verify(made.page.tasks.taskDetail.hasDraft)
            tryVerify(function() { return sheetOf(made) !== null && sheetOf(made).opened })
            var sheet = sheetOf(made)
            compare(sheet.width, 540)
            compare(sheet.height, 660)
            compare(findChild(sheet.contentItem, "channel-task-detail-title").text, "Write the brief")
            // Escape is the system's dismissal: the page drops the draft and the host its sheet.
            keyClick(Qt.Key_Escape)
            tryVerify(function() { return !made.page.tasks.taskDetail.hasDraft })
            tryVerify(function() { return sheetOf(made) === null })
            // While renamed, a click on the card's blank space keeps the edit and opens nothing.
            made.pane.startRename("brief")
            brief = card(made, "todo", "brief")
            var field = findChild(brief, "channel-task-rename-brief")
            tryCompare(field, "visible", true)
            mouseClick(brief, brief.width - 30, brief.height - 8)
            verify(!made.page.tasks.taskDetail.hasDraft)
            compare(made.page.tasks.titleEdit.taskID, "brief")
        }

        function test_theRestrictedTasksSheetAndItsDeleteQuestion_data() { return palettes() }
        function test_theRestrictedTasksSheetAndItsDeleteQuestion(data) {
            var made = open("full", data.palette)
            made.pane.openDetail("secret")
            tryVerify(function() { return sheetOf(made) !== null && sheetOf(made).opened })
            var sheet = sheetOf(made)
            verify(findChild(sheet.contentItem, "channel-task-detail-restricted").visible)
            compare(findChild(sheet.contentItem, "channel-task-detail-description").text, "From **the call**: check each line.")
            verify(!findChild(sheet.contentItem, "channel-task-detail-save").enabled, "nothing to save yet")
            shoot("sheet-restricted-" + data.tag)
            clickCentre(findChild(sheet.contentItem, "channel-task-detail-delete"))
            var question = findChild(sheet.contentItem, "channel-task-detail-delete-question")
            tryCompare(question, "visible", true)
            compare(question.text, "Delete this task?")
            verify(!findChild(sheet.contentItem, "channel-task-detail-delete").visible)
            shoot("sheet-delete-" + data.tag)
            clickCentre(findChild(sheet.contentItem, "channel-task-detail-delete-cancel"))
            tryCompare(question, "visible", false)
            verify(made.page.tasks.taskDetail.hasDraft, "Cancel keeps the sheet")
            compare(taskFixtures.stored("secret"), "Review the salary sheet|doing")
        }

        // A failed delete leaves the reason and the question on the sheet; the system's dismissal
        // takes both away, and the next sheet opens without them.
        function test_dismissingTheSheetDropsItsErrorAndDeleteQuestion() {
            var made = open("full")
            taskFixtures.failUpdates(true)
            made.pane.openDetail("brief")
            tryVerify(function() { return sheetOf(made) !== null && sheetOf(made).opened })
            var sheet = sheetOf(made)
            clickCentre(findChild(sheet.contentItem, "channel-task-detail-delete"))
            var confirm = findChild(sheet.contentItem, "channel-task-detail-delete-confirm")
            tryCompare(confirm, "visible", true)
            clickCentre(confirm)
            var error = findChild(sheet.contentItem, "channel-task-detail-error")
            tryCompare(error, "visible", true, 5000)
            verify(made.page.tasks.taskDetail.error.length > 0)
            verify(made.page.tasks.taskDetail.confirmingDelete)
            verify(made.page.tasks.taskDetail.hasDraft, "a failed delete keeps the sheet")
            shoot("sheet-delete-failed")

            keyClick(Qt.Key_Escape)
            tryVerify(function() { return !made.page.tasks.taskDetail.hasDraft })
            compare(made.page.tasks.taskDetail.error, "")
            verify(!made.page.tasks.taskDetail.confirmingDelete)
            tryVerify(function() { return sheetOf(made) === null })
            compare(taskFixtures.stored("brief"), "Write the brief|todo", "the task is still there")

            made.pane.openDetail("brief")
            tryVerify(function() { return sheetOf(made) !== null && sheetOf(made).opened })
            sheet = sheetOf(made)
            verify(!findChild(sheet.contentItem, "channel-task-detail-error").visible)
            verify(!findChild(sheet.contentItem, "channel-task-detail-delete-question").visible)
            verify(findChild(sheet.contentItem, "channel-task-detail-delete").visible)
        }

        function test_saveIsOnOnlyForARealChangeAndSendsOnlyThatField() {
            var made = open("full")
            made.pane.openDetail("brief")
            tryVerify(function() { return sheetOf(made) !== null && sheetOf(made).opened })
            var sheet = sheetOf(made)
            var save = findChild(sheet.contentItem, "channel-task-detail-save")
            verify(!save.enabled)
            var description = findChild(sheet.contentItem, "channel-task-detail-description")
            description.forceActiveFocus()
            keyClick(Qt.Key_A)
            tryCompare(save, "enabled", true)
            keyClick(Qt.Key_Backspace)
            tryCompare(save, "enabled", false)
            keyClick(Qt.Key_B)
            tryCompare(save, "enabled", true)
            clickCentre(save)
            tryVerify(function() { return !made.page.tasks.taskDetail.hasDraft })
            compare(taskFixtures.patchCount(), 1)
            compare(taskFixtures.lastPatchFields(), ["description"])
        }

        function test_theComposerAsksForAnAssigneeThenAddsTheCard() {
            var made = open("empty")
            var field = findChild(made.tab, "channel-task-composer-todo")
            compare(field.Accessible.name, "Add a task")
            field.forceActiveFocus()
            var typed = "Write the brief"
            for (var i = 0; i < typed.length; ++i)
                keyClick(typed[i])
            keyClick(Qt.Key_Return)
            var error = findChild(made.tab, "channel-task-composer-error-todo")
            tryCompare(error, "visible", true)
            compare(error.text, "Pick an assignee.")
            compare(error.Accessible.name, "Composer error: Pick an assignee.")
            compare(field.text, typed, "the draft stays")
            shoot("composer-pick-assignee-day")
            // The assignee menu lists the members; a pick clears the error and Return adds.
            var assignee = findChild(made.tab, "channel-task-composer-assignee-todo")
            clickCentre(assignee)
            var menu = assignee.menu
            tryCompare(menu, "opened", true)
            var bo = null
            for (var j = 0; j < menu.count; ++j)
                if (menu.itemAt(j) && menu.itemAt(j).text === "bo@example.com")
                    bo = menu.itemAt(j)
            verify(bo, "the member with an address is listed by it")
            clickCentre(bo)
            tryCompare(error, "visible", false)
            field.forceActiveFocus()
            keyClick(Qt.Key_Return)
            var todo = findChild(made.tab, "channel-task-column-todo")
            tryVerify(function() { return todo.Accessible.name === "To do column, 1 tasks" })
            tryCompare(field, "text", "")
            verify(!findChild(made.tab, "channel-task-example").visible)
        }

        function test_byPersonShowsEachAssigneesCardAndTheChoiceIsKept_data() { return palettes() }
        function test_byPersonShowsEachAssigneesCardAndTheChoiceIsKept(data) {
            var made = open("people", data.palette)
            var person = findChild(made.tab, "channel-tasks-view-person")
            clickCentre(findChild(made.tab, "channel-tasks-view-board"))
            compare(taskFixtures.layoutWrites(), [], "the layout shown is not stored again")
            clickCentre(person)
            compare(made.page.tasks.tasksView, "person")
            compare(taskFixtures.layoutWrites(), ["channel.tasksview.c1=person"])
            verify(person.Accessible.selected)
            var layout = findChild(made.tab, "channel-tasks-by-person")
            tryCompare(layout, "visible", true)
            verify(!findChild(made.tab, "channel-task-board").visible)
            viewFrames.rendered(layout)
            var bo = inList(layout, "channel-person-card-u-bo")
            verify(bo)
            verify(inList(layout, "channel-person-card-u-ana"))
            verify(inList(layout, "channel-person-card-7f3a-user"))
            verify(inList(layout, "channel-task-card-brief"), "the person's tasks are ordinary cards")
            shoot("by-person-" + data.tag)
            // The selected segment again changes nothing.
            clickCentre(person)
            compare(made.page.tasks.tasksView, "person")
            compare(taskFixtures.layoutWrites(), ["channel.tasksview.c1=person"], "nor is the one chosen again")
            clickCentre(findChild(made.tab, "channel-tasks-view-board"))
            tryCompare(findChild(made.tab, "channel-task-board"), "visible", true)
            compare(taskFixtures.layoutWrites(), ["channel.tasksview.c1=person", "channel.tasksview.c1=board"])
        }

        function test_aFailedLoadShowsTheFailureCardInEitherLayoutAndRetryLoads_data() { return palettes() }
        function test_aFailedLoadShowsTheFailureCardInEitherLayoutAndRetryLoads(data) {
            var made = open("failing", data.palette)
            // The seeded page fetches again; its task list fails.
            made.page.feed.reload()
            tryCompare(made.page.feed, "phase", 3)
            made.pane.setTasksView("person")
            var failure = findChild(made.tab, "channel-tasks-failure")
            verify(failure.visible)
            verify(!findChild(made.tab, "channel-tasks-by-person").visible)
            verify(findChild(made.tab, "channel-tasks-view-toggle").visible, "the toggle stays above the card")
            var retry = null
            var texts = []
            var stack = [failure]
            while (stack.length > 0) {
                var item = stack.pop()
                if (item.Accessible && item.Accessible.name === "Retry loading channel")
                    retry = item
                if (item.text !== undefined && item.visible)
                    texts.push(item.text)
                for (var i = 0; i < item.children.length; ++i)
                    stack.push(item.children[i])
            }
            verify(texts.indexOf("Couldn't load this channel.") >= 0, texts)
            verify(retry)
            shoot("failed-" + data.tag)
            taskFixtures.mendLists()
            clickCentre(retry)
            tryCompare(made.page.feed, "phase", 2)
            verify(!failure.visible)
            verify(findChild(made.tab, "channel-tasks-by-person").visible)
        }

        function test_titlesAndDescriptionsShowAsTyped() {
            var made = open("marked")
            var expected = { markup: "<b>bold</b> & <i>more</i>", rtl: "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd",
                             control: "tab\there\u0007bell" }
            for (var id in expected) {
                var title = findChild(card(made, "todo", id), "channel-task-title-" + id)
                compare(title.text, expected[id])
                compare(title.textFormat, Text.PlainText)
            }
            made.pane.openDetail("markup")
            tryVerify(function() { return sheetOf(made) !== null && sheetOf(made).opened })
            compare(findChild(sheetOf(made).contentItem, "channel-task-detail-description").text, "<b>not bold</b> & **bold**")
            shoot("marked-day")
            keyClick(Qt.Key_Escape)
            tryVerify(function() { return sheetOf(made) === null })
        }

        function test_aColumnOfManyTasksScrollsToItsLastCardByKeys_data() {
            return [{ tag: "todo" }, { tag: "doing" }, { tag: "done" }]
        }
        function test_aColumnOfManyTasksScrollsToItsLastCardByKeys(data) {
            var made = open("long")
            var list = findChild(made.tab, "channel-task-list-" + data.tag)
            verify(list.count > 100)
            verify(list.contentItem.children.length < 60, "only the cards in view are made")
            list.forceActiveFocus()
            for (var i = 0; i < 5; ++i)
                keyClick(Qt.Key_Down)
            compare(list.currentIndex, 5)
            keyClick(Qt.Key_End)
            compare(list.currentIndex, list.count - 1)
            viewFrames.rendered(list)
            var last = list.itemAtIndex(list.count - 1)
            verify(last)
            verify(last.y >= list.contentY && last.y + last.height <= list.contentY + list.height + 1, "the last card is in view")
            keyClick(Qt.Key_Up)
            compare(list.currentIndex, list.count - 2)
            keyClick(Qt.Key_Home)
            compare(list.currentIndex, 0)
            if (data.tag === "todo")
                shoot("board-long-day")
        }

        function test_theByPersonLayoutOfManyTasksReachesItsLastRowByKeys() {
            var made = open("long")
            made.pane.setTasksView("person")
            var layout = findChild(made.tab, "channel-tasks-by-person")
            tryCompare(layout, "visible", true)
            verify(layout.count > 1000, "headers, cards and ends")
            verify(layout.contentItem.children.length < 80, "only the rows in view are made")
            layout.forceActiveFocus()
            keyClick(Qt.Key_End)
            compare(layout.currentIndex, layout.count - 1)
            viewFrames.rendered(layout)
            verify(layout.atYEnd)
            shoot("by-person-long-day")
        }
    }
}
