// The list half of the assistant's view model over a real memory store: the conversations under
// the date and folder filters, their counts, paging, the folders, and renaming, moving and
// deleting, each through the store on the executor with its result on a hand-drained queue.
#include "CorvelleUI/Assistant/ZibboViewModel.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "Store/MemoryStore.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"

using CorvelleUI::DateFilter;
using CorvelleUI::ZibboConversationList;
using CorvelleUI::ZibboViewModel;

namespace {

// 5 March 2026, noon UTC: the clock of every case.
constexpr double zibboListNoon = 1772712000;

Support::Date zibboListAt(double secondsFromNoon)
{
    return Support::Date::fromSecondsSince1970(zibboListNoon + secondsFromNoon);
}

constexpr double zibboListDay = 86400;

class ZibboListRig {
public:
    std::shared_ptr<Store::MemoryStore> store = std::make_shared<Store::MemoryStore>();
    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::optional<std::string> liveLabel;
    std::atomic<int> pageReads = 0;
    std::atomic<int> created = 0;
    // While set, a folder assignment waits until the test lets it go.
    std::mutex holdMutex;
    std::condition_variable held;
    bool holdAssignments = false;
    int assignmentsStarted = 0;
    std::vector<std::optional<std::string>> assignments;
    // Last, so that its threads are joined before the state its work writes to goes.
    std::shared_ptr<Support::ThreadPoolExecutor> executor = std::make_shared<Support::ThreadPoolExecutor>();

    ZibboViewModel::Services services()
    {
        ZibboViewModel::Services services;
        services.loadMessagePage = [store = store](const std::string& id,
                                       const std::optional<Store::ChatPageCursor>& before,
                                       std::int64_t limit) { return store->messagePage(id, before, limit); };
        services.loadConversation = [store = store](const std::string& id) { return store->conversation(id); };
        services.createConversation = [this] {
            const auto id = "C-new-" + std::to_string(++created);
            store->createConversation(id, zibboListAt(30));
            return id;
        };
        services.renameConversation = [store = store](const std::string& id, const std::string& title) {
            store->renameConversation(id, title);
        };
        services.loadConversationPage = [this](const Store::ConversationPageRequest& request) {
            ++pageReads;
            return store->conversationPage(request);
        };
        services.countConversations
            = [store = store](const Store::ConversationFilter& filter) { return store->conversationCount(filter); };
        services.deleteConversation = [store = store](const std::string& id) { store->deleteConversation(id); };
        services.loadFolders = [store = store] { return store->chatFolders(); };
        services.createFolderRow = [store = store](const std::string& id, const std::string& name) {
            store->createChatFolder(id, name, zibboListAt(0));
        };
        services.renameFolderRow
            = [store = store](const std::string& id, const std::string& name) { store->renameChatFolder(id, name); };
        services.deleteFolderRow = [store = store](const std::string& id) { store->deleteChatFolder(id); };
        services.assignFolderRow = [this](const std::string& id, const std::optional<std::string>& folder) {
            {
                std::unique_lock lock(holdMutex);
                ++assignmentsStarted;
                held.notify_all();
                held.wait(lock, [&] { return !holdAssignments; });
                assignments.push_back(folder);
            }
            store->moveConversation(id, folder);
        };
        services.liveLabel = [this] { return liveLabel; };
        services.now = [] { return zibboListAt(0); };
        services.calendar = [] { return Support::Calendar::named("UTC"); };
        services.executor = executor;
        services.mainQueue = mainQueue;
        return services;
    }

    std::unique_ptr<ZibboViewModel> make()
    {
        return std::make_unique<ZibboViewModel>(ZibboViewModel::DraftActions {}, services());
    }

    // A stored conversation updated at `updated` (seconds from noon), with one message.
    void seed(const std::string& id, double updated, std::optional<std::string> folder = std::nullopt,
        std::optional<std::string> title = std::nullopt)
    {
        store->createConversation(id, zibboListAt(updated - 1));
        store->appendMessage({ id + "-q", id, Store::ZibboMessage::Role::user, "question of " + id,
            zibboListAt(updated), {} });
        if (folder) {
            if (!store->conversation(id)->folderID) {
                store->moveConversation(id, folder);
            }
        }
        if (title) {
            store->renameConversation(id, *title);
        }
    }
    void folder(const std::string& id, const std::string& name)
    {
        store->createChatFolder(id, name, zibboListAt(-100));
    }

    bool pumpUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(20))
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            mainQueue->drain();
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    void settle()
    {
        for (int round = 0; round < 40; ++round) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            mainQueue->drain();
        }
    }
};

std::vector<std::string> zibboListIDs(ZibboViewModel& model)
{
    std::vector<std::string> ids;
    for (const auto& row : model.list()->conversations()->rows()) {
        ids.push_back(row.id.toStdString());
    }
    return ids;
}

QVariant zibboListValue(ZibboViewModel& model, const std::string& id, const char* role)
{
    auto* rows = model.list()->conversations();
    return rows->valueAt(rows->rowOf(QString::fromStdString(id)), QString::fromUtf8(role));
}

} // namespace

TEST(ZibboViewModelList, AnEmptyStoreListsNothingAndTitlesTheChatNewConversation)
{
    ZibboListRig rig;
    auto model = rig.make();
    QAbstractItemModelTester tester(model->list()->conversations(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_FALSE(model->list()->listLoaded());
    model->reload();
    ASSERT_TRUE(rig.pumpUntil([&] { return model->list()->listLoaded(); }));
    EXPECT_EQ(model->list()->conversations()->count(), 0);
    EXPECT_EQ(model->list()->totalCount(), 0);
    EXPECT_EQ(model->list()->filteredCount(), 0);
    EXPECT_TRUE(model->list()->folders().isEmpty());
    EXPECT_EQ(model->list()->workspaceName(), "All chats");
    EXPECT_EQ(model->selectedTitle(), "New conversation");
    EXPECT_TRUE(model->isEmptyChat());
}

TEST(ZibboViewModelList, TheDateAndFolderFiltersTakeTheirConversationsBoundsIncluded)
{
    const auto threeDaysAgo = zibboListAt(-3 * zibboListDay);
    // The last second of 3 March and the first of 4 March.
    const double endOfThirdMarch = -zibboListDay - 12 * 3600 - 1;
    struct Case {
        const char* name;
        DateFilter filter;
        std::optional<std::string> folder;
        std::vector<std::string> listed;
    };
    const std::vector<Case> cases {
        { "every date, every folder", DateFilter::all(), std::nullopt,
            { "today", "in-work", "fourth-start", "third-end", "old" } },
        { "today", DateFilter::today(), std::nullopt, { "today", "in-work" } },
        { "a folder hides the unfiled", DateFilter::all(), "work", { "in-work", "third-end" } },
        { "a custom range ending on 3 March takes its last second", DateFilter::custom(threeDaysAgo, zibboListAt(-2 * zibboListDay)),
            std::nullopt, { "third-end" } },
        { "a custom range starting on 4 March takes its first second",
            DateFilter::custom(zibboListAt(-zibboListDay), zibboListAt(-zibboListDay)), std::nullopt,
            { "fourth-start" } },
        { "folder and date together", DateFilter::today(), "work", { "in-work" } },
        { "last 30 days leave the old one out", DateFilter::last30(), std::nullopt,
            { "today", "in-work", "fourth-start", "third-end" } },
    };
    for (const auto& c : cases) {
        ZibboListRig rig;
        rig.folder("work", "Work");
        rig.seed("old", -90 * zibboListDay);
        rig.seed("third-end", endOfThirdMarch, "work");
        rig.seed("fourth-start", endOfThirdMarch + 1);
        rig.seed("in-work", -60, "work");
        rig.seed("today", -10);
        auto model = rig.make();
        model->reload();
        ASSERT_TRUE(rig.pumpUntil([&] { return model->list()->listLoaded(); })) << c.name;
        model->list()->setDateFilter(c.filter);
        model->list()->setSelectedFolderID(c.folder);
        rig.settle();
        EXPECT_EQ(zibboListIDs(*model), c.listed) << c.name;
        EXPECT_EQ(model->list()->filteredCount(), static_cast<int>(c.listed.size())) << c.name;
        EXPECT_EQ(model->list()->totalCount(), 5) << c.name;
    }
}

TEST(ZibboViewModelList, TheSameFilterTwiceReadsNothingAndAnotherOneReadsOnce)
{
    ZibboListRig rig;
    rig.seed("a", -10);
    auto model = rig.make();
    QSignalSpy filterChanges(model->list(), &ZibboConversationList::dateFilterChanged);
    model->reload();
    ASSERT_TRUE(rig.pumpUntil([&] { return model->list()->listLoaded(); }));
    rig.settle();
    const int readsAfterLoad = rig.pageReads;
    model->list()->setDateFilter(DateFilter::all());
    model->list()->setSelectedFolderID(std::nullopt);
    model->list()->setSelectedFolderIDText("");
    rig.settle();
    EXPECT_EQ(rig.pageReads, readsAfterLoad);
    EXPECT_EQ(filterChanges.count(), 0);
    model->list()->setDateFilter(DateFilter::last7());
    model->list()->setDateFilter(DateFilter::last7());
    rig.settle();
    EXPECT_EQ(rig.pageReads, readsAfterLoad + 1);
    EXPECT_EQ(filterChanges.count(), 1);
}

TEST(ZibboViewModelList, TenThousandConversationsArrivePageByPageWithNoneSkippedOrRepeated)
{
    ZibboListRig rig;
    // Ties on the update time: pairs of conversations share one.
    for (int index = 0; index < 10000; ++index) {
        const auto id = "C" + std::to_string(10000 + index);
        rig.store->createConversation(id, zibboListAt(-100000 + index / 2));
    }
    auto model = rig.make();
    QAbstractItemModelTester tester(model->list()->conversations(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    model->reload();
    ASSERT_TRUE(rig.pumpUntil([&] { return model->list()->listLoaded(); }));
    EXPECT_EQ(model->list()->conversations()->count(), ZibboConversationList::pageSize);
    EXPECT_EQ(model->list()->totalCount(), 10000);
    // Each further page arrives as one insertion of at most a page, after the rows on show.
    std::vector<std::pair<int, int>> insertions;
    QObject::connect(model->list()->conversations(), &QAbstractItemModel::rowsInserted,
        [&](const QModelIndex&, int first, int last) { insertions.emplace_back(first, last); });
    ASSERT_TRUE(rig.pumpUntil([&] {
        if (model->list()->conversations()->canFetchMore({})) {
            model->list()->conversations()->fetchMore({});
            // A second request while one is under way asks for nothing more.
            EXPECT_FALSE(model->list()->conversations()->canFetchMore({}));
        }
        return model->list()->conversations()->count() == 10000;
    }, std::chrono::seconds(120))) << model->list()->conversations()->count() << " conversations arrived";
    EXPECT_FALSE(model->list()->conversations()->canFetchMore({}));
    ASSERT_EQ(insertions.size(), static_cast<std::size_t>(10000 / ZibboConversationList::pageSize - 1));
    for (std::size_t index = 0; index < insertions.size(); ++index) {
        EXPECT_EQ(insertions[index].first, static_cast<int>((index + 1) * ZibboConversationList::pageSize));
        EXPECT_EQ(insertions[index].second - insertions[index].first + 1, ZibboConversationList::pageSize);
    }
    const auto ids = zibboListIDs(*model);
    ASSERT_EQ(ids.size(), 10000u);
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 10000u);
    EXPECT_EQ(ids.front(), "C19999");
    EXPECT_EQ(ids.back(), "C10000");
}

TEST(ZibboViewModelList, RowsCarryTheTitleTheTimeTheFolderAndTheSelection)
{
    ZibboListRig rig;
    rig.folder("work", "Work");
    rig.seed("yesterday", -zibboListDay, "work", "Kickoff <b>&amp;</b> \u202Eplans");
    rig.seed("morning", -3 * 3600 + 300);
    rig.seed("march-first", -4 * zibboListDay);
    auto model = rig.make();
    model->reload();
    ASSERT_TRUE(rig.pumpUntil([&] { return model->list()->listLoaded(); }));
    EXPECT_EQ(zibboListValue(*model, "yesterday", "title").toString().toStdString(),
        "Kickoff <b>&amp;</b> \u202Eplans");
    EXPECT_EQ(zibboListValue(*model, "morning", "title").toString(), "New conversation");
    EXPECT_EQ(zibboListValue(*model, "morning", "storedTitle").toString(), "");
    EXPECT_EQ(zibboListValue(*model, "morning", "timeLabel").toString(), "9:05 AM");
    EXPECT_EQ(zibboListValue(*model, "yesterday", "timeLabel").toString(), "Yesterday");
    EXPECT_EQ(zibboListValue(*model, "march-first", "timeLabel").toString(), "Mar 1");
    EXPECT_EQ(zibboListValue(*model, "yesterday", "folderID").toString(), "work");
    EXPECT_FALSE(zibboListValue(*model, "morning", "selected").toBool());
    model->selectConversation(std::string("morning"));
    EXPECT_TRUE(zibboListValue(*model, "morning", "selected").toBool());
    model->selectConversation(std::string("yesterday"));
    EXPECT_FALSE(zibboListValue(*model, "morning", "selected").toBool());
    EXPECT_TRUE(zibboListValue(*model, "yesterday", "selected").toBool());
    ASSERT_TRUE(rig.pumpUntil([&] { return model->selectedTitle() != "New conversation"; }));
    EXPECT_EQ(model->selectedTitle(), "Kickoff <b>&amp;</b> \u202Eplans");
    // Hidden by a filter, the selected conversation has no title in the header.
    model->list()->setDateFilter(DateFilter::today());
    EXPECT_EQ(model->selectedTitle(), "New conversation");
    model->list()->setDateFilter(DateFilter::all());
    model->list()->setSelectedFolderID(std::string("other"));
    EXPECT_EQ(model->selectedTitle(), "New conversation");
}

TEST(ZibboViewModelList, DeletingRepairsTheSelectionAsTheListAndTheStoreAllow)
{
    struct Case {
        const char* name;
        std::vector<std::string> stored;
        std::string selected;
        DateFilter filter;
        std::string deleted;
        std::optional<std::string> selectedAfter;
    };
    const std::vector<Case> cases {
        { "the first listed one follows", { "a", "b", "c" }, "b", DateFilter::all(), "b", "c" },
        { "a filter hiding all falls back to the first of all", { "a", "b" }, "b", DateFilter::today(), "b", "a" },
        { "the last one leaves nothing selected", { "a" }, "a", DateFilter::all(), "a", std::nullopt },
        { "another one keeps the selection", { "a", "b" }, "b", DateFilter::all(), "a", "b" },
    };
    for (const auto& c : cases) {
        ZibboListRig rig;
        double updated = -10 * zibboListDay;
        // Stored oldest first, so the list shows them newest first: c, b, a.
        for (const auto& id : c.stored) {
            rig.seed(id, updated);
            updated += 3600;
        }
        auto model = rig.make();
        model->reload();
        ASSERT_TRUE(rig.pumpUntil([&] { return model->list()->listLoaded(); })) << c.name;
        model->selectConversation(c.selected);
        ASSERT_TRUE(rig.pumpUntil([&] { return !model->transcript()->messages().empty(); })) << c.name;
        model->list()->setDateFilter(c.filter);
        rig.settle();
        model->list()->deleteConversation(QString::fromStdString(c.deleted));
        rig.settle();
        EXPECT_EQ(model->selectedID(), c.selectedAfter) << c.name;
        EXPECT_FALSE(rig.store->conversation(c.deleted).has_value()) << c.name;
        if (c.selectedAfter) {
            ASSERT_FALSE(model->transcript()->messages().empty()) << c.name;
            EXPECT_EQ(model->transcript()->messages().front().conversationID, *c.selectedAfter) << c.name;
        } else {
            EXPECT_TRUE(model->transcript()->messages().empty()) << c.name;
            EXPECT_TRUE(model->isEmptyChat()) << c.name;
        }
        EXPECT_EQ(model->list()->totalCount(), static_cast<int>(c.stored.size()) - 1) << c.name;
    }
}

TEST(ZibboViewModelList, BlankNamesAndTitlesChangeNothingAndOthersAreStoredTrimmed)
{
    ZibboListRig rig;
    rig.seed("a", -10, std::nullopt, "Kickoff");
    auto model = rig.make();
    model->reload();
    ASSERT_TRUE(rig.pumpUntil([&] { return model->list()->listLoaded(); }));
    for (const char* blank : { "", "   ", "\n\t ", "\u2003" }) {
        model->list()->rename("a", QString::fromUtf8(blank));
        EXPECT_TRUE(model->list()->createFolder(QString::fromUtf8(blank)).isEmpty()) << blank;
    }
    rig.settle();
    EXPECT_EQ(rig.store->conversation("a")->title, "Kickoff");
    EXPECT_TRUE(rig.store->chatFolders().empty());

    model->list()->rename("a", "  Launch plan \n");
    const auto folder = model->list()->createFolder(" Work ");
    ASSERT_FALSE(folder.isEmpty());
    rig.settle();
    EXPECT_EQ(rig.store->conversation("a")->title, "Launch plan");
    EXPECT_EQ(zibboListValue(*model, "a", "title").toString(), "Launch plan");
    ASSERT_EQ(model->list()->chatFolders().size(), 1u);
    EXPECT_EQ(model->list()->chatFolders().front().name, "Work");
    EXPECT_EQ(model->list()->chatFolders().front().id, folder.toStdString());
    // A new folder is not selected by the model itself.
    EXPECT_FALSE(model->list()->selectedFolderID().has_value());

    model->list()->renameFolder(folder, "   ");
    rig.settle();
    EXPECT_EQ(rig.store->chatFolders().front().name, "Work");
    model->list()->renameFolder(folder, " Clients ");
    model->list()->setSelectedFolderIDText(folder);
    rig.settle();
    EXPECT_EQ(model->list()->workspaceName(), "Clients");
    EXPECT_EQ(model->list()->folders().front().toMap().value("name").toString(), "Clients");
}

TEST(ZibboViewModelList, MovesKeepTheSelectionAndLandInTheOrderTheyWereAskedFor)
{
    ZibboListRig rig;
    rig.folder("first", "First");
    rig.folder("second", "Second");
    rig.seed("a", -10);
    auto model = rig.make();
    model->reload();
    ASSERT_TRUE(rig.pumpUntil([&] { return model->list()->listLoaded(); }));
    model->selectConversation(std::string("a"));
    model->list()->setSelectedFolderIDText("first");
    rig.settle();
    {
        std::lock_guard lock(rig.holdMutex);
        rig.holdAssignments = true;
    }
    model->list()->move("a", "first");
    model->list()->move("a", "second");
    {
        std::unique_lock lock(rig.holdMutex);
        ASSERT_TRUE(rig.held.wait_for(lock, std::chrono::seconds(10), [&] { return rig.assignmentsStarted == 1; }));
    }
    rig.settle();
    {
        // The second move waits for the first one instead of racing it.
        std::lock_guard lock(rig.holdMutex);
        EXPECT_EQ(rig.assignmentsStarted, 1);
        rig.holdAssignments = false;
    }
    rig.held.notify_all();
    ASSERT_TRUE(rig.pumpUntil([&] {
        std::lock_guard lock(rig.holdMutex);
        return rig.assignments.size() == 2;
    }));
    rig.settle();
    EXPECT_EQ(rig.assignments, (std::vector<std::optional<std::string>> { "first", "second" }));
    EXPECT_EQ(rig.store->conversation("a")->folderID, "second");
    // It left the listed folder but stays selected.
    EXPECT_TRUE(zibboListIDs(*model).empty());
    EXPECT_EQ(model->selectedID(), "a");
    model->list()->move("a", "");
    model->list()->setSelectedFolderIDText("");
    rig.settle();
    EXPECT_FALSE(rig.store->conversation("a")->folderID.has_value());
    EXPECT_EQ(zibboListValue(*model, "a", "folderID").toString(), "");
}

TEST(ZibboViewModelList, DeletingTheSelectedFolderListsAllChatsAgainWithItsChatsUnfiled)
{
    ZibboListRig rig;
    rig.folder("work", "Work");
    rig.seed("a", -10, "work");
    rig.seed("b", -20);
    auto model = rig.make();
    model->reload();
    ASSERT_TRUE(rig.pumpUntil([&] { return model->list()->listLoaded(); }));
    model->list()->setSelectedFolderIDText("work");
    rig.settle();
    EXPECT_EQ(zibboListIDs(*model), (std::vector<std::string> { "a" }));
    EXPECT_EQ(model->list()->workspaceName(), "Work");
    model->list()->deleteFolder("work");
    EXPECT_FALSE(model->list()->selectedFolderID().has_value());
    rig.settle();
    EXPECT_EQ(model->list()->workspaceName(), "All chats");
    EXPECT_TRUE(model->list()->chatFolders().empty());
    EXPECT_EQ(zibboListIDs(*model), (std::vector<std::string> { "a", "b" }));
    EXPECT_EQ(zibboListValue(*model, "a", "folderID").toString(), "");
}

TEST(ZibboViewModelList, ANewConversationIsStoredSelectedAndListedUnderEveryDate)
{
    struct Case {
        const char* name;
        std::optional<std::string> liveLabel;
        std::optional<std::string> folder;
        std::optional<std::string> title;
        bool listed;
    };
    const std::vector<Case> cases {
        { "a plain chat", std::nullopt, std::nullopt, std::nullopt, true },
        { "during a call it is titled Live call", "Zoom \u00b7 3:07", std::nullopt, "Live call", true },
        { "a chosen folder hides it but it opens", std::nullopt, "work", std::nullopt, false },
    };
    for (const auto& c : cases) {
        ZibboListRig rig;
        rig.folder("work", "Work");
        rig.seed("old", -40 * zibboListDay);
        rig.liveLabel = c.liveLabel;
        auto model = rig.make();
        model->reload();
        ASSERT_TRUE(rig.pumpUntil([&] { return model->list()->listLoaded(); })) << c.name;
        model->list()->setDateFilter(DateFilter::last7());
        model->list()->setSelectedFolderID(c.folder);
        rig.settle();
        const int readsBefore = rig.pageReads;
        model->newConversation();
        // Back to every date at once.
        EXPECT_EQ(model->list()->dateFilter(), DateFilter::all()) << c.name;
        ASSERT_TRUE(rig.pumpUntil([&] { return model->selectedID() == "C-new-1"; })) << c.name;
        rig.settle();
        EXPECT_EQ(rig.store->conversation("C-new-1")->title, c.title) << c.name;
        EXPECT_TRUE(model->transcript()->messages().empty()) << c.name;
        EXPECT_EQ(model->selectedTitle(), c.title && c.listed ? *c.title : "New conversation") << c.name;
        const auto ids = zibboListIDs(*model);
        EXPECT_EQ(std::find(ids.begin(), ids.end(), "C-new-1") != ids.end(), c.listed) << c.name;
        if (!c.folder) {
            EXPECT_EQ(ids.back(), "old") << c.name;
        }
        EXPECT_EQ(model->list()->selectedFolderID(), c.folder) << c.name;
        // The store write and the list read come as one read of the list (and the fallback's
        // one-row read when the folder lists nothing).
        EXPECT_LE(rig.pageReads - readsBefore, 2) << c.name;
    }
}

TEST(ZibboViewModelList, AChoiceMadeWhileANewConversationIsStoredWins)
{
    ZibboListRig rig;
    rig.seed("a", -10);
    auto model = rig.make();
    model->reload();
    ASSERT_TRUE(rig.pumpUntil([&] { return model->list()->listLoaded(); }));
    model->newConversation();
    model->selectConversation(std::string("a"));
    rig.settle();
    EXPECT_EQ(model->selectedID(), "a");
    EXPECT_TRUE(rig.store->conversation("C-new-1").has_value());
    EXPECT_EQ(model->list()->totalCount(), 2);
}

TEST(ZibboViewModelList, AModelWithoutListServicesStaysEmptyAndUnread)
{
    ZibboViewModel model(ZibboViewModel::DraftActions {});
    model.reload();
    model.newConversation();
    model.list()->rename("a", "b");
    model.list()->move("a", "f");
    model.list()->deleteConversation("a");
    EXPECT_FALSE(model.list()->createFolder("Work").isEmpty());
    model.list()->setDateFilter(DateFilter::today());
    EXPECT_FALSE(model.list()->listLoaded());
    EXPECT_EQ(model.list()->conversations()->count(), 0);
    EXPECT_FALSE(model.list()->conversations()->canFetchMore({}));
}

TEST(ZibboViewModelList, CountTextsSayChatForOneAndChatsOtherwise)
{
    const std::vector<std::pair<int, const char*>> cases { { 0, "0 chats" }, { 1, "1 chat" }, { 2, "2 chats" },
        { 1000, "1000 chats" } };
    const ZibboViewModel model(ZibboViewModel::DraftActions {});
    for (const auto& [count, text] : cases) {
        EXPECT_EQ(model.list().chatCountText(count), QString::fromUtf8(text)) << count;
    }
}
