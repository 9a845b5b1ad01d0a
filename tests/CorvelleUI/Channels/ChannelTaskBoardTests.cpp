// The task tab: the date, overdue and order rules, the detail sheet's patch, and the page's
// board with its column composers, quick edits and detail sheet.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "CorvelleUI/Channels/ChannelModelFixture.h"
#include "CorvelleUI/Channels/ChannelPageViewModel.h"
#include "CorvelleUI/Channels/ChannelTaskRules.h"

namespace {

using namespace ChannelModelTesting;
using CorvelleUI::ChannelMemberDisplay;
using CorvelleUI::ChannelOverviewMode;
using CorvelleUI::ChannelPageViewModel;
using CorvelleUI::ChannelTasksView;
using CorvelleUI::TaskDateChip;
using CorvelleUI::TaskDetailDraft;
using CorvelleUI::TaskPersonGroup;
namespace Rules = CorvelleUI::ChannelTaskRules;
using Status = ChannelTaskStatus;

const std::string boardMe = "u-ana";

ChannelTask boardTask(std::string id, Status status = Status::todo, std::int64_t position = 0,
    std::optional<std::string> dueDate = std::nullopt, std::optional<std::string> assignee = std::nullopt)
{
    return ChannelTask { .id = std::move(id),
        .channelID = "c1",
        .title = "Task",
        .status = status,
        .assigneeID = std::move(assignee),
        .dueDate = std::move(dueDate),
        .position = position };
}

std::vector<std::string> boardTaskIDs(const std::vector<ChannelTask>& tasks)
{
    std::vector<std::string> ids;
    for (const auto& row : tasks) {
        ids.push_back(row.id);
    }
    return ids;
}

// --- Rules ---------------------------------------------------------------------------------------

TEST(ChannelTaskRules, DueDateLabelsReadOnlyRealDayKeys)
{
    const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> cases {
        { std::nullopt, std::nullopt },
        { "", std::nullopt },
        { "soon", std::nullopt },
        { "2024-02-30", std::nullopt },
        { "2024-5-1x", std::nullopt },
        { "2024-05-01", "May 1" },
        { "2024-12-25", "Dec 25" },
        { "2024-02-29", "Feb 29" },
    };
    for (const auto& [key, label] : cases) {
        SCOPED_TRACE(key.value_or("<none>"));
        EXPECT_EQ(Rules::dueDateLabel(key), label);
    }
    EXPECT_EQ(Rules::dueDateKey(*Rules::dueDateKeyFormatter().parse("2024-05-01")), "2024-05-01");
}

TEST(ChannelTaskRules, WeekdayLabelsRunMondayToSunday)
{
    const std::vector<std::pair<std::optional<std::int64_t>, std::optional<std::string>>> cases {
        { 0, "Mon" }, { 2, "Wed" }, { 6, "Sun" }, { 7, std::nullopt }, { -1, std::nullopt }, { std::nullopt, std::nullopt },
    };
    for (const auto& [weekday, label] : cases) {
        SCOPED_TRACE(weekday.value_or(99));
        EXPECT_EQ(Rules::weekdayLabel(weekday), label);
    }
}

TEST(ChannelTaskRules, OnlyAnUnfinishedTaskDueBeforeTodayIsOverdue)
{
    const std::string today = "2024-05-08";
    const std::vector<std::pair<ChannelTask, bool>> cases {
        { boardTask("due today", Status::todo, 0, today), false },
        { boardTask("done last year", Status::done, 0, "2023-05-08"), false },
        { boardTask("no date"), false },
        { boardTask("empty date", Status::todo, 0, ""), false },
        { boardTask("todo yesterday", Status::todo, 0, "2024-05-07"), true },
        { boardTask("doing last week", Status::doing, 0, "2024-05-01"), true },
        { boardTask("tomorrow", Status::todo, 0, "2024-05-09"), false },
    };
    for (const auto& [row, overdue] : cases) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(Rules::isOverdue(row, today), overdue);
    }
}

TEST(ChannelTaskRules, TheDateChipTakesTheDateThenTheWeekday)
{
    struct Case {
        std::optional<std::string> dueDate;
        std::optional<std::int64_t> weekday;
        TaskDateChip chip;
    };
    const std::vector<Case> cases {
        { "soon", 2, TaskDateChip::weekday("Wed") },
        { "soon", 7, TaskDateChip::hidden() },
        { std::nullopt, -1, TaskDateChip::hidden() },
        { std::nullopt, std::nullopt, TaskDateChip::hidden() },
        { "2024-05-01", 3, TaskDateChip::date("May 1") },
        { "", 0, TaskDateChip::weekday("Mon") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dueDate.value_or("<none>") + " / " + std::to_string(c.weekday.value_or(99)));
        EXPECT_EQ(ChannelPageViewModel::dateChip(c.dueDate, c.weekday), c.chip);
    }
    EXPECT_NE(TaskDateChip::date("Mon"), TaskDateChip::weekday("Mon"));
}

TEST(ChannelTaskRules, TheDetailPatchCarriesOnlyWhatReallyChanged)
{
    auto stored = boardTask("t1", Status::todo, 4, "2024-05-01", "u-bo");
    stored.title = "Write the brief";
    stored.description = "Two pages";
    stored.originRecordingID = "r1";
    const auto base = TaskDetailDraft::from(stored);
    using DueEdit = ColumnEdit<std::string>;
    using DayEdit = ColumnEdit<std::int64_t>;
    struct Case {
        const char* name;
        std::function<void(TaskDetailDraft&)> edit;
        TaskPatch patch;
        bool unchanged;
    };
    const std::vector<Case> cases {
        { "identical", [](TaskDetailDraft&) {}, {}, true },
        { "status only", [](TaskDetailDraft& d) { d.status = Status::doing; }, { .status = Status::doing }, false },
        { "title of spaces", [](TaskDetailDraft& d) { d.title = "   "; }, {}, true },
        { "title trimmed", [](TaskDetailDraft& d) { d.title = "  Write it \n"; }, { .title = "Write it" }, false },
        { "same title padded", [](TaskDetailDraft& d) { d.title = " Write the brief "; }, {}, true },
        { "description emptied", [](TaskDetailDraft& d) { d.description = ""; }, { .description = "" }, false },
        { "assignee emptied", [](TaskDetailDraft& d) { d.assigneeID = ""; }, {}, true },
        { "assignee changed", [](TaskDetailDraft& d) { d.assigneeID = "u-cy"; }, { .assigneeID = "u-cy" }, false },
        { "due date removed", [](TaskDetailDraft& d) { d.dueDate.reset(); }, { .dueDate = DueEdit::clear() }, false },
        { "due date moved", [](TaskDetailDraft& d) { d.dueDate = "2024-05-03"; },
            { .dueDate = DueEdit::set("2024-05-03") }, false },
        { "weekday added", [](TaskDetailDraft& d) { d.weekday = 4; }, { .weekday = DayEdit::set(4) }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto draft = base;
        c.edit(draft);
        const auto [patch, unchanged] = Rules::taskDetailPatch(draft, stored);
        EXPECT_EQ(patch, c.patch);
        EXPECT_EQ(unchanged, c.unchanged);
    }
    EXPECT_EQ(base.description, "Two pages");
    EXPECT_EQ(base.originRecordingID, "r1");
    EXPECT_EQ(TaskDetailDraft::from(boardTask("bare")).assigneeID, "") << "unassigned is the empty text";
}

// --- The page's board ---------------------------------------------------------------------------------

struct BoardFixture : ModelFixture {
    Channel channel { .id = "c1", .ownerID = boardMe, .name = "design" };
    std::shared_ptr<ChannelPageViewModel> page;
    std::vector<ZibboCore::EmailDraft> mailed;

    void build(std::vector<ChannelTask> tasks,
        std::vector<ChannelMember> members = { ChannelMember { .channelID = "c1", .userID = boardMe, .role = ChannelRole::owner },
            ChannelMember { .channelID = "c1", .userID = "u-bo" } },
        std::map<std::string, std::string> emails = {})
    {
        service->tasks = tasks;
        service->members = members;
        page = ChannelPageViewModel::create(channel, service, ChannelsIdentity { "token-a", boardMe, "ana@example.com" },
            { .members = std::move(members), .tasks = std::move(tasks), .emailByUserID = std::move(emails) },
            runtime());
        page->callbacks = callbacks();
        page->callbacks.sendEmail = [this](const ZibboCore::EmailDraft& draft, const std::optional<std::string>&) {
            mailed.push_back(draft);
            return true;
        };
    }
};

TEST(ChannelTaskBoard, TheLayoutIsWrittenOncePerChange)
{
    BoardFixture f;
    f.build({});
    QSignalSpy announced(f.page.get(), &ChannelPageViewModel::taskBoardChanged);
    f.page->setTasksView(ChannelTasksView::board);
    EXPECT_TRUE(f.writes.empty());
    f.page->setTasksView(ChannelTasksView::person);
    f.page->setTasksView(ChannelTasksView::person);
    EXPECT_EQ(f.writes, (std::vector<std::pair<std::string, std::string>> { { "channel.tasksview.c1", "person" } }));
    EXPECT_EQ(f.page->tasksView(), ChannelTasksView::person);
    EXPECT_EQ(announced.count(), 1);
    EXPECT_EQ(f.page->property("tasksView").toString(), "person");
}

TEST(ChannelTaskBoard, AColumnListsDatedTasksFirstThenByPosition)
{
    BoardFixture f;
    f.build({ boardTask("may2", Status::todo, 5, "2024-05-02"), boardTask("may1", Status::todo, 9, "2024-05-01"),
        boardTask("empty", Status::todo, 1, ""), boardTask("none", Status::todo, 0), boardTask("doing", Status::doing, 0),
        boardTask("may1-early", Status::todo, 2, "2024-05-01"), boardTask("none-tie", Status::todo, 0) });
    EXPECT_EQ(boardTaskIDs(f.page->columnTasks(Status::todo)),
        (std::vector<std::string> { "may1-early", "may1", "may2", "none", "none-tie", "empty" }));
    EXPECT_EQ(boardTaskIDs(f.page->columnTasks(Status::doing)), (std::vector<std::string> { "doing" }));
    EXPECT_TRUE(f.page->columnTasks(Status::done).empty());
}

TEST(ChannelTaskBoard, PersonGroupsLeaveOutTheUnassignedAndSortByAddressOrInitials)
{
    BoardFixture f;
    // "u-bo" has no address: the initials "UB" sort as "ub", between "ana@…" and "zed@…".
    f.build(
        {
            boardTask("bo-done", Status::done, 0, std::nullopt, "u-bo"),
            boardTask("ana-doing", Status::doing, 1, std::nullopt, boardMe),
            boardTask("free", Status::todo, 0),
            boardTask("zed-todo", Status::todo, 0, std::nullopt, "u-zed"),
            boardTask("bo-todo", Status::todo, 3, std::nullopt, "u-bo"),
            boardTask("bo-doing", Status::doing, 0, std::nullopt, "u-bo"),
            boardTask("ana-todo", Status::todo, 7, std::nullopt, boardMe),
        },
        { ChannelMember { .channelID = "c1", .userID = boardMe, .role = ChannelRole::owner },
            ChannelMember { .channelID = "c1", .userID = "u-bo" },
            ChannelMember { .channelID = "c1", .userID = "u-zed" } },
        { { "u-zed", "Zed@example.com" } });
    const auto groups = f.page->personGroups();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].member.userID, boardMe);
    EXPECT_EQ(boardTaskIDs(groups[0].tasks), (std::vector<std::string> { "ana-todo", "ana-doing" }));
    EXPECT_EQ(groups[1].member.userID, "u-bo");
    EXPECT_EQ(boardTaskIDs(groups[1].tasks), (std::vector<std::string> { "bo-todo", "bo-doing", "bo-done" }));
    EXPECT_EQ(groups[2].member.userID, "u-zed");
}

TEST(ChannelTaskBoard, TheComposerNeedsAnAssigneeUnlessTheUserIsAlone)
{
    for (const bool alone : { true, false }) {
        SCOPED_TRACE(alone ? "alone" : "two members");
        BoardFixture f;
        std::vector<ChannelMember> members { ChannelMember { .channelID = "c1", .userID = boardMe, .role = ChannelRole::owner } };
        if (!alone) {
            members.push_back(ChannelMember { .channelID = "c1", .userID = "u-bo" });
        }
        f.build({}, members);
        f.page->setDraftTitle(Status::todo, "Book the room");
        f.page->createTask(Status::todo);
        f.settle();
        if (alone) {
            ASSERT_EQ(f.service->createdTasks.size(), 1u);
            EXPECT_EQ(f.service->createdTasks[0].assigneeID, boardMe);
            EXPECT_EQ(f.page->composerError(Status::todo), std::nullopt);
        } else {
            EXPECT_TRUE(f.service->takeCalls().empty());
            EXPECT_EQ(f.page->composerError(Status::todo), "Pick an assignee.");
            f.page->setComposerAssignee(Status::todo, "u-bo");
            EXPECT_EQ(f.page->composerError(Status::todo), std::nullopt);
        }
    }
}

TEST(ChannelTaskBoard, ATitleOfSpacesCreatesNothingAndShowsNothing)
{
    BoardFixture f;
    f.build({});
    f.page->setDraftTitle(Status::todo, " \n\t ");
    f.page->createTask(Status::todo);
    f.settle();
    EXPECT_TRUE(f.service->takeCalls().empty());
    EXPECT_EQ(f.page->composerError(Status::todo), std::nullopt);
    EXPECT_EQ(f.page->taskError(), std::nullopt);
}

TEST(ChannelTaskBoard, ANewTaskGoesLastInItsColumnAndEmptiesOnlyThatComposer)
{
    BoardFixture f;
    f.build({ boardTask("a"), boardTask("b", Status::todo, 1), boardTask("c", Status::todo, 2), boardTask("d", Status::doing) });
    f.page->setDraftTitle(Status::todo, "  Book the room ");
    f.page->setComposerAssignee(Status::todo, "u-bo");
    f.page->setComposerDueDate(Status::todo, "2024-05-10");
    f.page->setDraftTitle(Status::doing, "Keep boardMe");
    f.page->createTask(Status::todo);
    f.settle();
    ASSERT_EQ(f.service->createdTasks.size(), 1u);
    const auto& sent = f.service->createdTasks[0];
    EXPECT_EQ(sent.title, "Book the room");
    EXPECT_EQ(sent.position, 3);
    EXPECT_EQ(sent.assigneeID, "u-bo");
    EXPECT_EQ(sent.dueDate, "2024-05-10");
    EXPECT_EQ(sent.weekday, std::nullopt);
    EXPECT_EQ(f.page->tasks().back().id, sent.id);
    EXPECT_EQ(f.page->draftTitle(Status::todo), "");
    EXPECT_EQ(f.page->composerAssignee(Status::todo), std::nullopt);
    EXPECT_EQ(f.page->composerDueDate(Status::todo), std::nullopt);
    EXPECT_EQ(f.page->draftTitle(Status::doing), "Keep boardMe");
}

TEST(ChannelTaskBoard, AFailedCreateKeepsTheComposerAndSaysWhy)
{
    BoardFixture f;
    f.build({});
    f.service->failures["createTaskWithOrigin:Book"] = std::make_exception_ptr(std::runtime_error("socket"));
    f.page->setDraftTitle(Status::done, "Book");
    f.page->setComposerAssignee(Status::done, "u-bo");
    f.page->createTask(Status::done);
    f.settle();
    EXPECT_EQ(f.page->taskError(), "Something went wrong — please try again.");
    EXPECT_EQ(f.page->draftTitle(Status::done), "Book");
    EXPECT_EQ(f.page->composerAssignee(Status::done), "u-bo");
    EXPECT_TRUE(f.page->tasks().empty());
}

TEST(ChannelTaskBoard, ATitleEditSendsOnlyARealChangeAndAlwaysEnds)
{
    BoardFixture f;
    f.build({ boardTask("t1") });
    f.page->commitTitleEdit();
    EXPECT_TRUE(f.service->takeCalls().empty()) << "nothing was being edited";

    f.page->startTitleEdit(f.page->tasks()[0]);
    EXPECT_EQ(f.page->editingTaskID(), "t1");
    f.page->setEditingTitle(" Task ");
    f.page->commitTitleEdit();
    f.settle();
    EXPECT_TRUE(f.service->takeCalls().empty()) << "an unchanged title sends nothing";
    EXPECT_EQ(f.page->editingTaskID(), std::nullopt);

    f.page->startTitleEdit(f.page->tasks()[0]);
    f.page->setEditingTitle("Renamed");
    f.page->commitTitleEdit();
    EXPECT_EQ(f.page->editingTaskID(), "t1") << "the edit lasts until the answer";
    EXPECT_EQ(f.page->property("editingTaskID").toString(), "t1");
    f.settle();
    EXPECT_EQ(f.service->patches, (std::vector<TaskPatch> { { .title = "Renamed" } }));
    EXPECT_EQ(f.page->tasks()[0].title, "Renamed");
    EXPECT_EQ(f.page->editingTaskID(), std::nullopt);
    EXPECT_EQ(f.page->editingTitle(), "");
}

TEST(ChannelTaskBoard, QuickEditsSendTheirOneColumn)
{
    BoardFixture f;
    f.build({ boardTask("t1", Status::todo, 0, "2024-05-01") });
    const auto row = f.page->tasks()[0];
    f.page->moveTask(row, Status::todo);
    f.settle();
    EXPECT_TRUE(f.service->patches.empty()) << "the same status sends nothing";

    f.page->moveTask(row, Status::done);
    f.page->setTaskDueDate(row, std::nullopt);
    f.page->setTaskDueDate(row, "2024-06-01");
    f.page->setTaskWeekday(row, 2);
    f.page->setTaskAssignee(row, "u-bo");
    f.page->setTaskAssignee(row, std::nullopt);
    f.settle();
    EXPECT_EQ(f.service->patches,
        (std::vector<TaskPatch> {
            { .status = Status::done },
            { .dueDate = ColumnEdit<std::string>::clear() },
            { .dueDate = ColumnEdit<std::string>::set("2024-06-01") },
            { .weekday = ColumnEdit<std::int64_t>::set(2) },
            { .assigneeID = "u-bo" },
            {},
        }));
    EXPECT_EQ(f.page->tasks()[0].dueDate, "2024-06-01") << "the weekday left the date as it was";
    EXPECT_EQ(f.page->tasks()[0].weekday, 2);
}

TEST(ChannelTaskBoard, TheDetailSheetSavesAMinimalPatchAndClosesOnSuccess)
{
    BoardFixture f;
    auto row = boardTask("t1", Status::todo, 0, std::nullopt, "u-bo");
    row.description = "Two pages";
    f.build({ row });
    f.page->openDetail(row);
    EXPECT_EQ(f.page->detailMode(), ChannelOverviewMode::write);
    EXPECT_FALSE(f.page->detailHasChanges());

    auto draft = *f.page->detailDraft();
    draft.assigneeID = "";
    f.page->setDetailDraft(draft);
    EXPECT_FALSE(f.page->detailHasChanges());
    f.page->saveTaskDetail();
    f.settle();
    EXPECT_TRUE(f.service->patches.empty()) << "an emptied assignee is not sent";
    ASSERT_TRUE(f.page->detailDraft().has_value()) << "the sheet stays open";

    draft.description = "";
    f.page->setDetailDraft(draft);
    EXPECT_TRUE(f.page->detailHasChanges());
    f.page->saveTaskDetail();
    EXPECT_TRUE(f.page->isSavingDetail());
    f.settle();
    EXPECT_EQ(f.service->patches, (std::vector<TaskPatch> { { .description = "" } }));
    EXPECT_EQ(f.page->tasks()[0].description, "");
    EXPECT_FALSE(f.page->detailDraft().has_value());
    EXPECT_FALSE(f.page->isSavingDetail());
}

TEST(ChannelTaskBoard, AFailedSaveOrDeleteKeepsTheSheetWithTheReason)
{
    BoardFixture f;
    f.build({ boardTask("t1") });
    f.service->failures["updateTask:t1"] = std::make_exception_ptr(ChannelsError::server("down"));
    f.service->failures["deleteTask:t1"] = std::make_exception_ptr(std::runtime_error("socket"));
    f.page->openDetail(f.page->tasks()[0]);
    auto draft = *f.page->detailDraft();
    draft.title = "New title";
    f.page->setDetailDraft(draft);
    f.page->saveTaskDetail();
    f.settle();
    ASSERT_TRUE(f.page->detailDraft().has_value());
    EXPECT_EQ(f.page->detailDraft()->title, "New title");
    EXPECT_TRUE(f.page->detailError().has_value());
    EXPECT_FALSE(f.page->isSavingDetail());

    f.page->askDeleteTask();
    EXPECT_EQ(f.page->detailError(), std::nullopt);
    f.page->deleteTask();
    f.settle();
    EXPECT_EQ(f.page->detailError(), "Something went wrong — please try again.");
    EXPECT_TRUE(f.page->confirmingDeleteTask());
    EXPECT_EQ(f.page->tasks().size(), 1u);
}

TEST(ChannelTaskBoard, ASheetWhoseTaskWentAwaySavesNothingButStillDeletes)
{
    BoardFixture f;
    f.build({ boardTask("t1"), boardTask("t2") });
    f.page->openDetail(f.page->tasks()[0]);
    auto draft = *f.page->detailDraft();
    draft.title = "Changed";
    f.page->setDetailDraft(draft);
    // A refresh meanwhile no longer lists the task.
    f.service->tasks = { boardTask("t2") };
    f.page->refresh();
    f.settle();
    f.service->takeCalls();
    f.page->saveTaskDetail();
    f.settle();
    EXPECT_TRUE(f.service->takeCalls().empty());

    f.page->askDeleteTask();
    f.page->deleteTask();
    f.settle();
    EXPECT_FALSE(f.page->detailDraft().has_value()) << "the reply closes the sheet";
    EXPECT_FALSE(f.page->confirmingDeleteTask());
    EXPECT_EQ(boardTaskIDs(f.page->tasks()), (std::vector<std::string> { "t2" }));
}

TEST(ChannelTaskBoard, FollowUpsGoToTheMailComposer)
{
    BoardFixture f;
    f.build({ boardTask("t1", Status::todo, 0, std::nullopt, "u-bo") }, { ChannelMember { .channelID = "c1", .userID = boardMe } },
        { { "u-bo", "bo@example.com" } });
    f.page->sendDetailFollowUp();
    f.settle();
    EXPECT_TRUE(f.mailed.empty()) << "no sheet open";
    f.page->sendTaskFollowUp(f.page->tasks()[0]);
    f.page->sendMemberFollowUp(f.page->personGroups().at(0));
    f.page->openDetail(f.page->tasks()[0]);
    f.page->sendDetailFollowUp();
    f.settle();
    ASSERT_EQ(f.mailed.size(), 3u);
    EXPECT_EQ(f.mailed[0].to, (std::vector<std::string> { "bo@example.com" }));
}

} // namespace
