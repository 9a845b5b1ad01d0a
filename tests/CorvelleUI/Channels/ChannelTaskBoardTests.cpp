// The task tab: the date, overdue and order rules, the detail sheet's patch, and the page's
// board with its column composers, quick edits and detail sheet.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "CorvelleUI/Channels/ChannelModelFixture.h"
#include "CorvelleUI/Channels/ChannelPageViewModel.h"
#include "CorvelleUI/Channels/Tasks/ChannelTasksPaneModel.h"
#include "CorvelleUI/Channels/Tasks/ChannelTasksTab.h"
#include "CorvelleUI/Channels/ChannelTaskRules.h"

namespace {

using namespace ChannelModelTesting;
using CorvelleUI::ChannelMemberDisplay;
using CorvelleUI::ChannelOverviewMode;
using CorvelleUI::ChannelPageViewModel;
using CorvelleUI::ChannelTasksTab;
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
        EXPECT_EQ(ChannelTasksTab::dateChip(c.dueDate, c.weekday), c.chip);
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
    QSignalSpy announced(&f.page->tasks(), &ChannelTasksTab::taskBoardChanged);
    f.page->tasks().setTasksView(ChannelTasksView::board);
    EXPECT_TRUE(f.writes.empty());
    f.page->tasks().setTasksView(ChannelTasksView::person);
    f.page->tasks().setTasksView(ChannelTasksView::person);
    EXPECT_EQ(f.writes, (std::vector<std::pair<std::string, std::string>> { { "channel.tasksview.c1", "person" } }));
    EXPECT_EQ(f.page->tasks().tasksView(), ChannelTasksView::person);
    EXPECT_EQ(announced.count(), 1);
    EXPECT_EQ(f.page->tasks().property("tasksView").toString(), "person");
}

TEST(ChannelTaskBoard, AColumnListsDatedTasksFirstThenByPosition)
{
    BoardFixture f;
    f.build({ boardTask("may2", Status::todo, 5, "2024-05-02"), boardTask("may1", Status::todo, 9, "2024-05-01"),
        boardTask("empty", Status::todo, 1, ""), boardTask("none", Status::todo, 0), boardTask("doing", Status::doing, 0),
        boardTask("may1-early", Status::todo, 2, "2024-05-01"), boardTask("none-tie", Status::todo, 0) });
    EXPECT_EQ(boardTaskIDs(f.page->tasks().columnTasks(Status::todo)),
        (std::vector<std::string> { "may1-early", "may1", "may2", "none", "none-tie", "empty" }));
    EXPECT_EQ(boardTaskIDs(f.page->tasks().columnTasks(Status::doing)), (std::vector<std::string> { "doing" }));
    EXPECT_TRUE(f.page->tasks().columnTasks(Status::done).empty());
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
    const auto groups = f.page->tasks().personGroups();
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
        f.page->tasks().taskComposers().setDraftTitle(Status::todo, "Book the room");
        f.page->tasks().taskComposers().create(Status::todo);
        f.settle();
        if (alone) {
            ASSERT_EQ(f.service->createdTasks.size(), 1u);
            EXPECT_EQ(f.service->createdTasks[0].assigneeID, boardMe);
            EXPECT_EQ(f.page->tasks().taskComposers().error(Status::todo), std::nullopt);
        } else {
            EXPECT_TRUE(f.service->takeCalls().empty());
            EXPECT_EQ(f.page->tasks().taskComposers().error(Status::todo), "Pick an assignee.");
            f.page->tasks().taskComposers().setAssignee(Status::todo, "u-bo");
            EXPECT_EQ(f.page->tasks().taskComposers().error(Status::todo), std::nullopt);
        }
    }
}

TEST(ChannelTaskBoard, ATitleOfSpacesCreatesNothingAndShowsNothing)
{
    BoardFixture f;
    f.build({});
    f.page->tasks().taskComposers().setDraftTitle(Status::todo, " \n\t ");
    f.page->tasks().taskComposers().create(Status::todo);
    f.settle();
    EXPECT_TRUE(f.service->takeCalls().empty());
    EXPECT_EQ(f.page->tasks().taskComposers().error(Status::todo), std::nullopt);
    EXPECT_EQ(f.page->tasks().taskError(), std::nullopt);
}

TEST(ChannelTaskBoard, ANewTaskGoesLastInItsColumnAndEmptiesOnlyThatComposer)
{
    BoardFixture f;
    f.build({ boardTask("a"), boardTask("b", Status::todo, 1), boardTask("c", Status::todo, 2), boardTask("d", Status::doing) });
    f.page->tasks().taskComposers().setDraftTitle(Status::todo, "  Book the room ");
    f.page->tasks().taskComposers().setAssignee(Status::todo, "u-bo");
    f.page->tasks().taskComposers().setDueDate(Status::todo, "2024-05-10");
    f.page->tasks().taskComposers().setDraftTitle(Status::doing, "Keep boardMe");
    f.page->tasks().taskComposers().create(Status::todo);
    f.settle();
    ASSERT_EQ(f.service->createdTasks.size(), 1u);
    const auto& sent = f.service->createdTasks[0];
    EXPECT_EQ(sent.title, "Book the room");
    EXPECT_EQ(sent.position, 3);
    EXPECT_EQ(sent.assigneeID, "u-bo");
    EXPECT_EQ(sent.dueDate, "2024-05-10");
    EXPECT_EQ(sent.weekday, std::nullopt);
    EXPECT_EQ(f.page->tasks().list().back().id, sent.id);
    EXPECT_EQ(f.page->tasks().taskComposers().draftTitle(Status::todo), "");
    EXPECT_EQ(f.page->tasks().taskComposers().assignee(Status::todo), std::nullopt);
    EXPECT_EQ(f.page->tasks().taskComposers().dueDate(Status::todo), std::nullopt);
    EXPECT_EQ(f.page->tasks().taskComposers().draftTitle(Status::doing), "Keep boardMe");
}

TEST(ChannelTaskBoard, AFailedCreateKeepsTheComposerAndSaysWhy)
{
    BoardFixture f;
    f.build({});
    f.service->failures["createTaskWithOrigin:Book"] = std::make_exception_ptr(std::runtime_error("socket"));
    f.page->tasks().taskComposers().setDraftTitle(Status::done, "Book");
    f.page->tasks().taskComposers().setAssignee(Status::done, "u-bo");
    f.page->tasks().taskComposers().create(Status::done);
    f.settle();
    EXPECT_EQ(f.page->tasks().taskError(), "Something went wrong — please try again.");
    EXPECT_EQ(f.page->tasks().taskComposers().draftTitle(Status::done), "Book");
    EXPECT_EQ(f.page->tasks().taskComposers().assignee(Status::done), "u-bo");
    EXPECT_TRUE(f.page->tasks().list().empty());
}

TEST(ChannelTaskBoard, ATitleEditSendsOnlyARealChangeAndAlwaysEnds)
{
    BoardFixture f;
    f.build({ boardTask("t1") });
    f.page->tasks().titleEdit().commit();
    EXPECT_TRUE(f.service->takeCalls().empty()) << "nothing was being edited";

    f.page->tasks().titleEdit().start(f.page->tasks().list()[0]);
    EXPECT_EQ(f.page->tasks().titleEdit().taskID(), "t1");
    f.page->tasks().titleEdit().setTitle(" Task ");
    f.page->tasks().titleEdit().commit();
    f.settle();
    EXPECT_TRUE(f.service->takeCalls().empty()) << "an unchanged title sends nothing";
    EXPECT_EQ(f.page->tasks().titleEdit().taskID(), std::nullopt);

    f.page->tasks().titleEdit().start(f.page->tasks().list()[0]);
    f.page->tasks().titleEdit().setTitle("Renamed");
    f.page->tasks().titleEdit().commit();
    EXPECT_EQ(f.page->tasks().titleEdit().taskID(), "t1") << "the edit lasts until the answer";
    EXPECT_EQ(f.page->tasks().titleEdit().property("taskID").toString(), "t1");
    f.settle();
    EXPECT_EQ(f.service->patches, (std::vector<TaskPatch> { { .title = "Renamed" } }));
    EXPECT_EQ(f.page->tasks().list()[0].title, "Renamed");
    EXPECT_EQ(f.page->tasks().titleEdit().taskID(), std::nullopt);
    EXPECT_EQ(f.page->tasks().titleEdit().title(), "");
}

TEST(ChannelTaskBoard, QuickEditsSendTheirOneColumn)
{
    BoardFixture f;
    f.build({ boardTask("t1", Status::todo, 0, "2024-05-01") });
    const auto row = f.page->tasks().list()[0];
    f.page->tasks().moveTask(row, Status::todo);
    f.settle();
    EXPECT_TRUE(f.service->patches.empty()) << "the same status sends nothing";

    f.page->tasks().moveTask(row, Status::done);
    f.page->tasks().setTaskDueDate(row, std::nullopt);
    f.page->tasks().setTaskDueDate(row, "2024-06-01");
    f.page->tasks().setTaskWeekday(row, 2);
    f.page->tasks().setTaskAssignee(row, "u-bo");
    f.page->tasks().setTaskAssignee(row, std::nullopt);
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
    EXPECT_EQ(f.page->tasks().list()[0].dueDate, "2024-06-01") << "the weekday left the date as it was";
    EXPECT_EQ(f.page->tasks().list()[0].weekday, 2);
}

TEST(ChannelTaskBoard, TheDetailSheetSavesAMinimalPatchAndClosesOnSuccess)
{
    BoardFixture f;
    auto row = boardTask("t1", Status::todo, 0, std::nullopt, "u-bo");
    row.description = "Two pages";
    f.build({ row });
    f.page->tasks().taskDetail().open(row);
    EXPECT_EQ(f.page->tasks().taskDetail().mode(), ChannelOverviewMode::write);
    EXPECT_FALSE(f.page->tasks().taskDetail().hasChanges());

    auto draft = *f.page->tasks().taskDetail().draft();
    draft.assigneeID = "";
    f.page->tasks().taskDetail().setDraft(draft);
    EXPECT_FALSE(f.page->tasks().taskDetail().hasChanges());
    f.page->tasks().taskDetail().save();
    f.settle();
    EXPECT_TRUE(f.service->patches.empty()) << "an emptied assignee is not sent";
    ASSERT_TRUE(f.page->tasks().taskDetail().draft().has_value()) << "the sheet stays open";

    draft.description = "";
    f.page->tasks().taskDetail().setDraft(draft);
    EXPECT_TRUE(f.page->tasks().taskDetail().hasChanges());
    f.page->tasks().taskDetail().save();
    EXPECT_TRUE(f.page->tasks().taskDetail().isSaving());
    f.settle();
    EXPECT_EQ(f.service->patches, (std::vector<TaskPatch> { { .description = "" } }));
    EXPECT_EQ(f.page->tasks().list()[0].description, "");
    EXPECT_FALSE(f.page->tasks().taskDetail().draft().has_value());
    EXPECT_FALSE(f.page->tasks().taskDetail().isSaving());
}

TEST(ChannelTaskBoard, AFailedSaveOrDeleteKeepsTheSheetWithTheReason)
{
    BoardFixture f;
    f.build({ boardTask("t1") });
    f.service->failures["updateTask:t1"] = std::make_exception_ptr(ChannelsError::server("down"));
    f.service->failures["deleteTask:t1"] = std::make_exception_ptr(std::runtime_error("socket"));
    f.page->tasks().taskDetail().open(f.page->tasks().list()[0]);
    auto draft = *f.page->tasks().taskDetail().draft();
    draft.title = "New title";
    f.page->tasks().taskDetail().setDraft(draft);
    f.page->tasks().taskDetail().save();
    f.settle();
    ASSERT_TRUE(f.page->tasks().taskDetail().draft().has_value());
    EXPECT_EQ(f.page->tasks().taskDetail().draft()->title, "New title");
    EXPECT_TRUE(f.page->tasks().taskDetail().error().has_value());
    EXPECT_FALSE(f.page->tasks().taskDetail().isSaving());

    f.page->tasks().taskDetail().askDelete();
    EXPECT_EQ(f.page->tasks().taskDetail().error(), std::nullopt);
    f.page->tasks().taskDetail().deleteTask();
    f.settle();
    EXPECT_EQ(f.page->tasks().taskDetail().error(), "Something went wrong — please try again.");
    EXPECT_TRUE(f.page->tasks().taskDetail().confirmingDelete());
    EXPECT_EQ(f.page->tasks().list().size(), 1u);
}

TEST(ChannelTaskBoard, ASheetWhoseTaskWentAwaySavesNothingButStillDeletes)
{
    BoardFixture f;
    f.build({ boardTask("t1"), boardTask("t2") });
    f.page->tasks().taskDetail().open(f.page->tasks().list()[0]);
    auto draft = *f.page->tasks().taskDetail().draft();
    draft.title = "Changed";
    f.page->tasks().taskDetail().setDraft(draft);
    // A refresh meanwhile no longer lists the task.
    f.service->tasks = { boardTask("t2") };
    f.page->feed().refresh();
    f.settle();
    f.service->takeCalls();
    f.page->tasks().taskDetail().save();
    f.settle();
    EXPECT_TRUE(f.service->takeCalls().empty());

    f.page->tasks().taskDetail().askDelete();
    f.page->tasks().taskDetail().deleteTask();
    f.settle();
    EXPECT_FALSE(f.page->tasks().taskDetail().draft().has_value()) << "the reply closes the sheet";
    EXPECT_FALSE(f.page->tasks().taskDetail().confirmingDelete());
    EXPECT_EQ(boardTaskIDs(f.page->tasks().list()), (std::vector<std::string> { "t2" }));
}

TEST(ChannelTaskBoard, FollowUpsGoToTheMailComposer)
{
    BoardFixture f;
    f.build({ boardTask("t1", Status::todo, 0, std::nullopt, "u-bo") }, { ChannelMember { .channelID = "c1", .userID = boardMe } },
        { { "u-bo", "bo@example.com" } });
    f.page->tasks().taskDetail().sendFollowUp();
    f.settle();
    EXPECT_TRUE(f.mailed.empty()) << "no sheet open";
    f.page->tasks().sendTaskFollowUp(f.page->tasks().list()[0]);
    f.page->tasks().sendMemberFollowUp(f.page->tasks().personGroups().at(0));
    f.page->tasks().taskDetail().open(f.page->tasks().list()[0]);
    f.page->tasks().taskDetail().sendFollowUp();
    f.settle();
    ASSERT_EQ(f.mailed.size(), 3u);
    EXPECT_EQ(f.mailed[0].to, (std::vector<std::string> { "bo@example.com" }));
}

} // namespace

// --- Live changes -------------------------------------------------------------------------------------

struct LiveBoardFixture : BoardFixture {
    // Loads the page so that its feed starts, and lets the first "connected" pass.
    void open(std::vector<ChannelTask> tasks)
    {
        build(std::move(tasks));
        page->feed().load();
        settle();
        ASSERT_EQ(feeds.size(), 1u);
        ASSERT_TRUE(feeds[0]->task);
        connected();
        service->takeCalls();
    }
    void connected()
    {
        feeds[0]->state(RealtimeConnectionState::connected);
        settle();
    }
    void told(const ChannelTask& task, bool deleted = false)
    {
        feeds[0]->task(task, deleted);
        settle();
    }
};

TEST(ChannelTaskLive, ThePagesTopicFollowsItsTasksInsertsAndUpdatesBeforeTheRecordings)
{
    LiveBoardFixture f;
    f.open({});
    const auto& changes = f.feeds[0]->lastTopics.at(0).postgresChanges;
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].table, "channel_messages");
    for (const auto index : { 1, 2 }) {
        EXPECT_EQ(changes[index].table, "channel_tasks");
        EXPECT_EQ(changes[index].schema, "public");
        EXPECT_EQ(changes[index].filter, "channel_id=eq.c1");
    }
    EXPECT_EQ(changes[1].event, "INSERT");
    EXPECT_EQ(changes[2].event, "UPDATE");
}

TEST(ChannelTaskLive, AFeedRowReplacesItsTaskIsAppendedOrRemovesItAndAnotherChannelsIsIgnored)
{
    LiveBoardFixture f;
    f.open({ boardTask("t1"), boardTask("t2", Status::doing) });
    int announced = 0;
    QObject::connect(&f.page->tasks(), &ChannelTasksTab::tasksChanged, [&] { ++announced; });

    auto moved = boardTask("t1", Status::done);
    moved.title = "Moved";
    f.told(moved);
    EXPECT_EQ(boardTaskIDs(f.page->tasks().list()), (std::vector<std::string> { "t1", "t2" }));
    EXPECT_EQ(f.page->tasks().list()[0], moved);

    f.told(boardTask("t3", Status::todo, 4));
    EXPECT_EQ(boardTaskIDs(f.page->tasks().list()), (std::vector<std::string> { "t1", "t2", "t3" }));

    auto elsewhere = boardTask("t9");
    elsewhere.channelID = "c2";
    f.told(elsewhere);
    auto elsewhereCopy = moved;
    elsewhereCopy.channelID = "c2";
    elsewhereCopy.title = "Not ours";
    f.told(elsewhereCopy);
    f.told(elsewhereCopy, true);
    EXPECT_EQ(boardTaskIDs(f.page->tasks().list()), (std::vector<std::string> { "t1", "t2", "t3" }));
    EXPECT_EQ(f.page->tasks().list()[0].title, "Moved");

    f.told(boardTask("t2", Status::doing), true);
    EXPECT_EQ(boardTaskIDs(f.page->tasks().list()), (std::vector<std::string> { "t1", "t3" }));
    f.told(boardTask("t-unknown"), true);
    EXPECT_EQ(boardTaskIDs(f.page->tasks().list()), (std::vector<std::string> { "t1", "t3" }));
    EXPECT_EQ(announced, 3) << "a change, an append and a removal; nothing for the rest";
    EXPECT_TRUE(f.service->takeCalls().empty()) << "a feed row needs no fetch";
}

TEST(ChannelTaskLive, TheUsersOwnNewTaskShowsOnceWhicheverOfTheFeedAndTheReplyComesFirst)
{
    for (const bool feedFirst : { true, false }) {
        SCOPED_TRACE(feedFirst ? "feed first" : "reply first");
        LiveBoardFixture f;
        f.open({ boardTask("t1") });
        f.page->tasks().taskComposers().setDraftTitle(Status::todo, "Write the brief");
        f.page->tasks().taskComposers().setAssignee(Status::todo, "u-bo");
        f.page->tasks().taskComposers().create(Status::todo);
        // The request has run on the executor; its answer is still to reach the UI thread.
        ASSERT_TRUE(f.executor->runNext());
        ASSERT_EQ(f.service->createdTasks.size(), 1u);
        const auto echo = f.service->createdTasks[0];
        if (feedFirst) {
            f.feeds[0]->task(echo, false);
        }
        f.settle();
        if (!feedFirst) {
            f.told(echo);
        }
        EXPECT_EQ(boardTaskIDs(f.page->tasks().list()), (std::vector<std::string> { "t1", echo.id }));
        EXPECT_EQ(f.page->tasks().taskComposers().draftTitle(Status::todo), "");
    }
}

TEST(ChannelTaskLive, AfterAReconnectThePageListsItsTasksOnceAndAppliesThemById)
{
    LiveBoardFixture f;
    f.open({ boardTask("t1"), boardTask("t2") });
    // Made while the feed was away: t1 moved, t2 deleted, t3 added.
    auto moved = boardTask("t1", Status::doing);
    f.service->tasks = { moved, boardTask("t3") };
    f.feeds[0]->state(RealtimeConnectionState::connecting);
    f.connected();
    const auto calls = f.service->takeCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "listTasks"), 1);
    EXPECT_EQ(boardTaskIDs(f.page->tasks().list()), (std::vector<std::string> { "t1", "t3" }));
    EXPECT_EQ(f.page->tasks().list()[0].status, Status::doing);
}

TEST(ChannelTaskLive, ATaskThatArrivesWhileTheReListRunsStaysThoughTheListLacksIt)
{
    LiveBoardFixture f;
    f.open({ boardTask("t1") });
    f.service->tasks = { boardTask("t1") };
    f.feeds[0]->state(RealtimeConnectionState::connecting);
    f.feeds[0]->state(RealtimeConnectionState::connected);
    f.drainMain();
    // The list has run; before its answer reaches the page, the feed brings t4.
    ASSERT_GT(f.executor->pending(), 0u);
    f.feeds[0]->task(boardTask("t4"), false);
    f.settle();
    EXPECT_EQ(boardTaskIDs(f.page->tasks().list()), (std::vector<std::string> { "t1", "t4" }));
}

TEST(ChannelTaskLive, TheFirstConnectedAfterAReloadListsNothingMore)
{
    LiveBoardFixture f;
    f.build({ boardTask("t1") });
    // A seeded page starts its feed at once; the reload then lists everything afresh.
    f.page->feed().load();
    f.page->feed().reload();
    f.settle();
    const auto loading = f.service->takeCalls();
    ASSERT_EQ(std::count(loading.begin(), loading.end(), "listTasks"), 1) << "the reload lists the tasks";
    ASSERT_EQ(f.page->feed().phase(), CorvelleUI::ChannelsLoadPhase::loaded);
    f.connected();
    const auto calls = f.service->takeCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "listTasks"), 0);
}

TEST(ChannelTaskLive, AnOlderReListsAnswerIsDroppedOnceANewerListHasBegun)
{
    LiveBoardFixture f;
    f.open({ boardTask("t1") });
    // A re-list begins, then a refresh; the refresh's list runs and lands first.
    f.feeds[0]->state(RealtimeConnectionState::connected);
    f.drainMain();
    // The re-list and the messages' catch-up wait on the executor.
    ASSERT_EQ(f.executor->pending(), 2u);
    f.page->feed().refresh();
    f.service->tasks = { boardTask("t1", Status::done) };
    f.executor->runNewest();
    f.drainMain();
    ASSERT_EQ(f.page->tasks().list().at(0).status, Status::done);
    f.service->tasks = { boardTask("t1", Status::doing) };
    f.settle();
    EXPECT_EQ(f.page->tasks().list().at(0).status, Status::done);
}

// --- The Tasks tab's lists ----------------------------------------------------------------------------

struct PaneFixture : LiveBoardFixture {
    std::shared_ptr<Support::ManualClock> clock
        = std::make_shared<Support::ManualClock>(*Support::Date::parseIso8601("2026-12-15T12:00:00Z"));
    CorvelleUI::ChannelTasksPaneModel* pane = nullptr;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
    // Whether opening the pane reads its by-person rows (to check them as a model).
    bool readsPersonRows = true;

    void openPane(std::vector<ChannelTask> tasks,
        std::vector<ChannelMember> members = { ChannelMember { .channelID = "c1", .userID = boardMe, .role = ChannelRole::owner },
            ChannelMember { .channelID = "c1", .userID = "u-bo" } },
        std::map<std::string, std::string> emails = {})
    {
        service->tasks = tasks;
        service->members = members;
        auto running = runtime();
        running.clock = clock;
        page = ChannelPageViewModel::create(channel, service, ChannelsIdentity { "token-a", boardMe, "ana@example.com" },
            { .members = std::move(members), .tasks = std::move(tasks), .emailByUserID = std::move(emails) }, running);
        page->callbacks = callbacks();
        pane = page->tasks().tasksPane();
        for (const auto status : { Status::todo, Status::doing, Status::done }) {
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                pane->column(status), QAbstractItemModelTester::FailureReportingMode::Fatal));
        }
        if (readsPersonRows) {
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                static_cast<QAbstractItemModel*>(pane->personRows()), QAbstractItemModelTester::FailureReportingMode::Fatal));
        }
    }
    // Loads the page, so that its feed runs and its first "connected" has passed.
    void startFeed()
    {
        page->feed().load();
        settle();
        ASSERT_EQ(feeds.size(), 1u);
        connected();
    }
    static QVariant value(QObject* list, int row, const char* role)
    {
        return static_cast<CorvelleUI::HubListModel*>(list)->valueAt(row, QString::fromLatin1(role));
    }
    QStringList ids(Status status) const
    {
        QStringList ids;
        for (const auto& row : pane->column(status)->rows()) {
            ids.append(row.id);
        }
        return ids;
    }
};

TEST(ChannelTasksPane, AColumnsRowsCarryWhatItsCardsShow)
{
    PaneFixture f;
    auto restricted = boardTask("restricted", Status::todo, 3);
    restricted.title = "Draft <b>terms</b> & \u05e9\u05dc\u05d5\u05dd";
    restricted.visibilityRecordingID = "r1";
    auto weekday = boardTask("weekday", Status::todo, 1);
    weekday.weekday = 2;
    auto badWeekday = boardTask("seven", Status::todo, 2);
    badWeekday.weekday = 7;
    auto emptyDate = boardTask("empty date", Status::todo, 0, "");
    f.openPane({ boardTask("yesterday", Status::todo, 9, "2026-12-14", "u-bo"), boardTask("today", Status::todo, 8, "2026-12-15"),
                   boardTask("done late", Status::done, 0, "2026-12-14"), weekday, badWeekday, emptyDate, restricted },
        {}, { { "u-bo", "bo@example.com" } });
    auto* todo = f.pane->todoColumn();
    EXPECT_EQ(f.ids(Status::todo),
        (QStringList { "yesterday", "today", "empty date", "weekday", "seven", "restricted" }));

    struct Case {
        QString id;
        bool overdue;
        bool dueChip;
        bool weekdayMenu;
        QString dueAccessible;
        QString weekdayAccessible;
    };
    const std::vector<Case> cases {
        { "yesterday", true, true, false, "Due date for Task: Dec 14, overdue", "Weekday for Task: none" },
        { "today", false, true, false, "Due date for Task: Dec 15", "Weekday for Task: none" },
        { "empty date", false, false, false, "Due date for Task: ", "Weekday for Task: none" },
        { "weekday", false, false, true, "Due date for Task: ", "Weekday for Task: Wed" },
        { "seven", false, false, false, "Due date for Task: ", "Weekday for Task: none" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        const auto row = f.pane->column(Status::todo)->rowOf(c.id);
        ASSERT_GE(row, 0);
        EXPECT_EQ(PaneFixture::value(todo, row, "overdue").toBool(), c.overdue);
        EXPECT_EQ(PaneFixture::value(todo, row, "showsDueChip").toBool(), c.dueChip);
        EXPECT_EQ(PaneFixture::value(todo, row, "showsWeekdayMenu").toBool(), c.weekdayMenu);
        EXPECT_EQ(PaneFixture::value(todo, row, "dueAccessibleLabel").toString(), c.dueAccessible);
        EXPECT_EQ(PaneFixture::value(todo, row, "weekdayAccessibleLabel").toString(), c.weekdayAccessible);
    }
    EXPECT_EQ(PaneFixture::value(todo, 0, "assigneeAccessibleLabel").toString(), "Assignee for Task: bo@example.com");
    EXPECT_EQ(PaneFixture::value(todo, 0, "assigneeInitials").toString(), "BO");
    EXPECT_EQ(PaneFixture::value(todo, 1, "assigneeAccessibleLabel").toString(), "Assignee for Task: unassigned");
    EXPECT_TRUE(PaneFixture::value(todo, 2, "hasDueDate").toBool()) << "an empty date still offers Clear";

    const auto last = f.pane->column(Status::todo)->rowOf("restricted");
    EXPECT_EQ(PaneFixture::value(todo, last, "title").toString(), QString::fromUtf8("Draft <b>terms</b> & \u05e9\u05dc\u05d5\u05dd"));
    EXPECT_EQ(PaneFixture::value(todo, last, "cardLabel").toString(),
        QString::fromUtf8("Task Draft <b>terms</b> & \u05e9\u05dc\u05d5\u05dd, To do, Restricted"));
    EXPECT_TRUE(PaneFixture::value(todo, last, "restricted").toBool());

    const auto doneRow = f.pane->column(Status::done)->rowOf("done late");
    EXPECT_FALSE(PaneFixture::value(f.pane->doneColumn(), doneRow, "overdue").toBool()) << "a done task is never late";
    const auto moves = PaneFixture::value(f.pane->doneColumn(), doneRow, "moveTargets").toList();
    ASSERT_EQ(moves.size(), 2);
    EXPECT_EQ(moves[0].toMap().value("title").toString(), "Move to To do");
    EXPECT_EQ(moves[1].toMap().value("title").toString(), "Move to Doing");
    EXPECT_EQ(moves[1].toMap().value("status").toString(), "doing");
}

TEST(ChannelTasksPane, ByPersonRowsAreHeadersCardsAndEndsInGroupOrderWithCounts)
{
    PaneFixture f;
    f.openPane({ boardTask("b1", Status::todo, 0, std::nullopt, "u-b"), boardTask("b2", Status::todo, 1, std::nullopt, "u-b"),
                   boardTask("a1", Status::done, 0, std::nullopt, "u-a"), boardTask("x1", Status::doing, 0, std::nullopt, "7f3a-user"),
                   boardTask("nobody") },
        { ChannelMember { .channelID = "c1", .userID = "u-a" }, ChannelMember { .channelID = "c1", .userID = "u-b" },
            ChannelMember { .channelID = "c1", .userID = "7f3a-user" } },
        { { "u-a", "ann@example.com" }, { "u-b", "bea@example.com" } });
    auto* rows = static_cast<CorvelleUI::HubListModel*>(f.pane->personRows());
    QStringList ids;
    for (const auto& row : rows->rows()) {
        ids.append(row.id);
    }
    EXPECT_EQ(ids,
        (QStringList { "header:7f3a-user", "task:x1", "end:7f3a-user", "header:u-a", "task:a1", "end:u-a", "header:u-b",
            "task:b1", "task:b2", "end:u-b" }));
    EXPECT_EQ(PaneFixture::value(rows, 0, "personName").toString(), "7F");
    EXPECT_EQ(PaneFixture::value(rows, 0, "followUpLabel").toString(), "Follow-up for 7F");
    EXPECT_EQ(PaneFixture::value(rows, 3, "personLabel").toString(), "ann@example.com, 0 open, 1 done");
    EXPECT_EQ(PaneFixture::value(rows, 6, "openCount").toInt(), 2);
    EXPECT_EQ(PaneFixture::value(rows, 4, "kind").toString(), "card");
    EXPECT_EQ(PaneFixture::value(rows, 4, "cardLabel").toString(), "Task Task, Done");

    f.startFeed();
    f.told(boardTask("a1", Status::done, 0, std::nullopt, "u-b"));
    f.told(boardTask("x1", Status::doing), true);
    f.told(boardTask("b1", Status::todo, 0, std::nullopt, std::nullopt));
    f.told(boardTask("b2", Status::todo, 1, std::nullopt, std::nullopt));
    f.told(boardTask("a1", Status::done, 0, std::nullopt, std::nullopt));
    ASSERT_EQ(rows->count(), 1);
    EXPECT_EQ(PaneFixture::value(rows, 0, "kind").toString(), "empty") << "tasks remain, but nobody has one";
}

// The by-person rows are filled only once read: read after live changes they show the board as
// it is then, and from then on they follow each change.
TEST(ChannelTasksPane, ByPersonRowsFirstReadAfterLiveChangesShowTheBoardAsItIsThen)
{
    PaneFixture f;
    f.readsPersonRows = false;
    f.openPane({ boardTask("b1", Status::todo, 0, std::nullopt, "u-b") },
        { ChannelMember { .channelID = "c1", .userID = "u-a" }, ChannelMember { .channelID = "c1", .userID = "u-b" } },
        { { "u-a", "ann@example.com" }, { "u-b", "bea@example.com" } });
    f.startFeed();
    f.told(boardTask("a1", Status::doing, 0, std::nullopt, "u-a"));
    f.told(boardTask("b1", Status::done, 0, std::nullopt, "u-b"));

    auto* rows = static_cast<CorvelleUI::HubListModel*>(f.pane->personRows());
    QAbstractItemModelTester tester(rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto ids = [&] {
        QStringList shown;
        for (const auto& row : rows->rows()) {
            shown.append(row.id);
        }
        return shown;
    };
    EXPECT_EQ(ids(), (QStringList { "header:u-a", "task:a1", "end:u-a", "header:u-b", "task:b1", "end:u-b" }));
    EXPECT_EQ(PaneFixture::value(rows, 1, "cardLabel").toString(), "Task Task, Doing");
    EXPECT_EQ(PaneFixture::value(rows, 1, "assigneeAccessibleLabel").toString(), "Assignee for Task: ann@example.com");
    EXPECT_EQ(PaneFixture::value(rows, 3, "personLabel").toString(), "bea@example.com, 0 open, 1 done");
    EXPECT_EQ(PaneFixture::value(rows, 4, "cardLabel").toString(), "Task Task, Done");

    f.told(boardTask("a1", Status::done, 0, std::nullopt, "u-a"));
    EXPECT_EQ(PaneFixture::value(rows, 0, "personLabel").toString(), "ann@example.com, 0 open, 1 done");
    EXPECT_EQ(PaneFixture::value(rows, 1, "cardLabel").toString(), "Task Task, Done");
}

TEST(ChannelTasksPane, ALiveMoveIsOneRowLeavingOneColumnAndEnteringAnother)
{
    PaneFixture f;
    f.openPane({ boardTask("t1"), boardTask("t2", Status::todo, 1), boardTask("t3", Status::doing) });
    f.startFeed();
    QSignalSpy todoRemoved(f.pane->column(Status::todo), &QAbstractItemModel::rowsRemoved);
    QSignalSpy todoInserted(f.pane->column(Status::todo), &QAbstractItemModel::rowsInserted);
    QSignalSpy todoReset(f.pane->column(Status::todo), &QAbstractItemModel::modelReset);
    QSignalSpy doingInserted(f.pane->column(Status::doing), &QAbstractItemModel::rowsInserted);
    QSignalSpy doingRemoved(f.pane->column(Status::doing), &QAbstractItemModel::rowsRemoved);
    QSignalSpy doneChanged(f.pane->column(Status::done), &QAbstractItemModel::dataChanged);
    QSignalSpy todoCount(f.pane->column(Status::todo), &CorvelleUI::HubListModel::countChanged);
    QSignalSpy doingCount(f.pane->column(Status::doing), &CorvelleUI::HubListModel::countChanged);
    QSignalSpy doneCount(f.pane->column(Status::done), &CorvelleUI::HubListModel::countChanged);
    f.told(boardTask("t1", Status::doing, 1));
    EXPECT_EQ(todoRemoved.count(), 1);
    EXPECT_EQ(todoInserted.count(), 0);
    EXPECT_EQ(todoReset.count(), 0);
    EXPECT_EQ(doingInserted.count(), 1);
    EXPECT_EQ(doingRemoved.count(), 0);
    EXPECT_EQ(doneChanged.count(), 0);
    EXPECT_EQ(todoCount.count() + doingCount.count() + doneCount.count(), 2);
    EXPECT_EQ(f.ids(Status::todo), QStringList { "t2" });
    EXPECT_EQ(f.ids(Status::doing), (QStringList { "t3", "t1" }));
}

TEST(ChannelTasksPane, TodayMovesAtLocalMidnightAndTurnsYesterdaysChipsLate)
{
    PaneFixture f;
    const auto todayKey = CorvelleUI::ChannelTaskRules::dueDateKey(f.clock->now());
    f.openPane({ boardTask("t1", Status::todo, 0, todayKey) });
    EXPECT_EQ(f.pane->today().toStdString(), todayKey);
    EXPECT_FALSE(PaneFixture::value(f.pane->todoColumn(), 0, "overdue").toBool());
    EXPECT_EQ(f.pane->pickerDay("junk").toStdString(), todayKey) << "an unreadable date preselects today";
    EXPECT_EQ(f.pane->pickerDay("2026-01-02"), "2026-01-02");
    QSignalSpy moved(f.pane, &CorvelleUI::ChannelTasksPaneModel::todayChanged);
    f.pane->noteClockTick();
    EXPECT_EQ(moved.count(), 0);
    f.clock->advance(std::chrono::hours(24));
    f.pane->noteClockTick();
    EXPECT_EQ(moved.count(), 1);
    EXPECT_NE(f.pane->today().toStdString(), todayKey);
    EXPECT_TRUE(PaneFixture::value(f.pane->todoColumn(), 0, "overdue").toBool());
}

TEST(ChannelTasksPane, TheComposersTextsFollowEachColumnsState)
{
    PaneFixture f;
    f.openPane({}, { ChannelMember { .channelID = "c1", .userID = boardMe, .role = ChannelRole::owner },
                       ChannelMember { .channelID = "c1", .userID = "u-bo" } },
        { { "u-bo", "bo@example.com" } });
    auto todo = f.pane->composers().value("todo").toMap();
    EXPECT_EQ(todo.value("dueAccessibleLabel").toString(), "Due date for new task in To do: none");
    EXPECT_EQ(todo.value("assigneeAccessibleLabel").toString(), "Assignee for new task in To do: none");
    EXPECT_FALSE(todo.value("hasAssignee").toBool());
    EXPECT_TRUE(f.pane->hasNoTasks());

    f.pane->setDraftTitle("todo", "Write the brief");
    f.pane->createTask("todo");
    f.settle();
    EXPECT_EQ(f.pane->composers().value("todo").toMap().value("error").toString(), "Pick an assignee.");
    EXPECT_EQ(f.pane->composers().value("doing").toMap().value("error").toString(), "");
    f.pane->setComposerAssignee("todo", "u-bo");
    f.pane->setComposerDueDate("todo", "2026-07-30");
    todo = f.pane->composers().value("todo").toMap();
    EXPECT_EQ(todo.value("error").toString(), "");
    EXPECT_EQ(todo.value("assigneeAccessibleLabel").toString(), "Assignee for new task in To do: bo@example.com");
    EXPECT_EQ(todo.value("dueAccessibleLabel").toString(), "Due date for new task in To do: Jul 30");
    f.pane->createTask("todo");
    f.settle();
    ASSERT_EQ(f.service->createdTasks.size(), 1u);
    EXPECT_EQ(f.service->createdTasks[0].dueDate, "2026-07-30");
    EXPECT_FALSE(f.pane->hasNoTasks());
    EXPECT_EQ(f.pane->todoColumn()->property("count").toInt(), 1);
    EXPECT_EQ(f.pane->composers().value("todo").toMap().value("draft").toString(), "");
}

// --- Mends of the sheet, the rename and the composer ----------------------------------------------------

TEST(ChannelTaskMends, SavingTheSheetKeepsAnotherMembersNewerChangeAndSendsOnlyTheUsers)
{
    LiveBoardFixture f;
    auto venue = boardTask("t1");
    venue.title = "Book the venue";
    f.open({ venue });
    f.page->tasks().taskDetail().open(f.page->tasks().list()[0]);
    auto draft = *f.page->tasks().taskDetail().draft();
    draft.description = "Two rooms";
    f.page->tasks().taskDetail().setDraft(draft);
    // Meanwhile the other member renames it and moves it.
    auto renamed = venue;
    renamed.title = "Book the big venue";
    renamed.status = Status::doing;
    f.service->tasks = { renamed };
    f.told(renamed);
    ASSERT_TRUE(f.page->tasks().taskDetail().draft().has_value());
    EXPECT_EQ(f.page->tasks().taskDetail().draft()->title, "Book the big venue")
        << "an untouched field follows the newer row";
    EXPECT_EQ(f.page->tasks().taskDetail().draft()->status, Status::doing);
    EXPECT_EQ(f.page->tasks().taskDetail().draft()->description, "Two rooms") << "what the user typed stays";
    EXPECT_TRUE(f.page->tasks().taskDetail().hasChanges());
    f.page->tasks().taskDetail().save();
    f.settle();
    ASSERT_EQ(f.service->patches.size(), 1u);
    EXPECT_EQ(f.service->patches[0], (TaskPatch { .description = "Two rooms" }));
    EXPECT_EQ(f.page->tasks().list()[0].title, "Book the big venue");
    EXPECT_FALSE(f.page->tasks().taskDetail().draft().has_value());
}

TEST(ChannelTaskMends, AnOpenSheetWhoseOnlyChangeSomeoneElseMadeHasNothingToSave)
{
    LiveBoardFixture f;
    f.open({ boardTask("t1") });
    f.page->tasks().taskDetail().open(f.page->tasks().list()[0]);
    auto moved = boardTask("t1", Status::done);
    f.told(moved);
    EXPECT_FALSE(f.page->tasks().taskDetail().hasChanges());
    EXPECT_EQ(f.page->tasks().taskDetail().draft()->status, Status::done);
}

TEST(ChannelTaskMends, SavingATaskSomeoneElseDeletedSaysSoAndKeepsTheDraft)
{
    LiveBoardFixture f;
    f.open({ boardTask("t1"), boardTask("t2") });
    f.page->tasks().taskDetail().open(f.page->tasks().list()[0]);
    auto draft = *f.page->tasks().taskDetail().draft();
    draft.title = "Mine";
    f.page->tasks().taskDetail().setDraft(draft);
    f.told(boardTask("t1"), true);
    EXPECT_EQ(f.page->tasks().taskDetail().error(), "Someone else deleted this task.");
    EXPECT_FALSE(f.page->tasks().taskDetail().hasChanges()) << "Save stays off";
    f.page->tasks().taskDetail().save();
    f.settle();
    EXPECT_TRUE(f.service->patches.empty());
    ASSERT_TRUE(f.page->tasks().taskDetail().draft().has_value());
    EXPECT_EQ(f.page->tasks().taskDetail().draft()->title, "Mine");
    EXPECT_EQ(f.page->tasks().taskDetail().property("error").toString(), "Someone else deleted this task.");
}

TEST(ChannelTaskMends, AFailedRenameKeepsTheTypedTitleForAnotherReturn)
{
    BoardFixture f;
    f.build({ boardTask("t1") });
    f.service->failures["updateTask:t1"] = std::make_exception_ptr(ChannelsError(ChannelsError::Kind::network));
    f.page->tasks().titleEdit().start(f.page->tasks().list()[0]);
    f.page->tasks().titleEdit().setTitle("Renamed");
    f.page->tasks().titleEdit().commit();
    f.settle();
    EXPECT_EQ(f.page->tasks().titleEdit().taskID(), "t1");
    EXPECT_EQ(f.page->tasks().titleEdit().title(), "Renamed");
    EXPECT_FALSE(f.page->tasks().taskError().value_or("").empty());
    f.service->failures.clear();
    f.page->tasks().titleEdit().commit();
    f.settle();
    EXPECT_EQ(f.page->tasks().titleEdit().taskID(), std::nullopt);
    EXPECT_EQ(f.page->tasks().list()[0].title, "Renamed");
}

TEST(ChannelTaskMends, ReturnPressedTwiceBeforeTheAnswerAddsTheTaskOnce)
{
    BoardFixture f;
    f.build({});
    f.page->tasks().taskComposers().setDraftTitle(Status::todo, "Write the brief");
    f.page->tasks().taskComposers().setAssignee(Status::todo, "u-bo");
    f.page->tasks().taskComposers().create(Status::todo);
    f.page->tasks().taskComposers().create(Status::todo);
    // Another column is not held up.
    f.page->tasks().taskComposers().setDraftTitle(Status::doing, "Other");
    f.page->tasks().taskComposers().setAssignee(Status::doing, "u-bo");
    f.page->tasks().taskComposers().create(Status::doing);
    f.settle();
    ASSERT_EQ(f.service->createdTasks.size(), 2u);
    EXPECT_EQ(f.service->createdTasks[0].title, "Write the brief");
    EXPECT_EQ(f.service->createdTasks[1].title, "Other");
    // Once answered, the column adds again.
    f.page->tasks().taskComposers().setDraftTitle(Status::todo, "Next");
    f.page->tasks().taskComposers().setAssignee(Status::todo, "u-bo");
    f.page->tasks().taskComposers().create(Status::todo);
    f.settle();
    EXPECT_EQ(f.service->createdTasks.size(), 3u);
}
