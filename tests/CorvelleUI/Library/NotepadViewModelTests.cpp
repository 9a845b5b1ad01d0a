#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>

#include "CorvelleUI/Home/HomeViewModel.h"
#include "CorvelleUI/Library/NotePreview.h"
#include "CorvelleUI/Library/NotepadViewModel.h"
#include "Store/MemoryStore.h"
#include "Store/SQLiteStatement.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"
#include "Support/Signal.h"

#include <QSignalSpy>

namespace {

using AppCore::Recording;
using CorvelleUI::DateFilter;
using CorvelleUI::NotepadViewModel;
using namespace std::chrono_literals;

const Support::Calendar& notepadBerlin()
{
    static const auto calendar = CorvelleUI::HomeViewModel::isoCalendar("Europe/Berlin");
    return calendar;
}

Support::Date notepadDay(unsigned hour, unsigned minute = 0)
{
    return notepadBerlin().date(2026, 3, 11, hour, minute, 0);
}

Recording notepadNote(std::string id, std::string text, Support::Date createdAt, std::optional<std::string> title = {})
{
    return Recording { .id = std::move(id), .kind = Recording::Kind::note, .transcript = std::move(text),
        .createdAt = createdAt, .title = std::move(title), .updatedAt = createdAt };
}

// Forwards to a store; its saves can be counted, failed, or held until released, and each save
// notes the thread it ran on.
class NotepadGateStore final : public Store::RecordingStore {
public:
    explicit NotepadGateStore(std::shared_ptr<Store::RecordingStore> inner)
        : inner(std::move(inner))
    {
    }

    std::shared_ptr<Store::RecordingStore> inner;
    std::mutex mutex;
    std::condition_variable changed;
    int saves = 0;
    bool failSaves = false;
    bool holdSaves = false;
    int heldSaves = 0;
    std::vector<std::thread::id> saveThreads;

    void release()
    {
        const std::lock_guard lock(mutex);
        holdSaves = false;
        changed.notify_all();
    }
    // Waits until a save is held at the gate.
    bool waitForHeldSave()
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 10s, [this] { return heldSaves > 0; });
    }

    void saveRecording(const Recording& recording) override
    {
        {
            std::unique_lock lock(mutex);
            saveThreads.push_back(std::this_thread::get_id());
            ++heldSaves;
            changed.notify_all();
            changed.wait(lock, [this] { return !holdSaves; });
            --heldSaves;
            ++saves;
            if (failSaves)
                throw Store::StoreError::sql("disk I/O error");
        }
        inner->saveRecording(recording);
    }
    std::vector<Recording> allRecordings() override { return inner->allRecordings(); }
    std::optional<Recording> recording(const std::string& id) override { return inner->recording(id); }
    std::optional<Recording> latestRecording(Recording::Kind kind) override { return inner->latestRecording(kind); }
    std::vector<Recording> searchRecordings(const std::string& query) override { return inner->searchRecordings(query); }
    std::vector<Recording> recordingPage(const Store::RecordingPageRequest& request) override
    {
        return inner->recordingPage(request);
    }
    std::int64_t recordingCount(const Store::RecordingPageRequest& request) override
    {
        return inner->recordingCount(request);
    }
    std::optional<std::int64_t> recordingPosition(const Store::RecordingPageRequest& request, const std::string& id) override
    {
        return inner->recordingPosition(request, id);
    }
    void deleteRecording(const std::string& id) override { inner->deleteRecording(id); }
    std::vector<Store::NoteFolder> noteFolders() override { return inner->noteFolders(); }
    Store::NoteFolder createNoteFolder(const std::string& id, const std::string& name, Support::Date at) override
    {
        return inner->createNoteFolder(id, name, at);
    }
    void renameNoteFolder(const std::string& id, const std::string& name) override { inner->renameNoteFolder(id, name); }
    void deleteNoteFolder(const std::string& id) override { inner->deleteNoteFolder(id); }
    void moveRecording(const std::string& id, const std::optional<std::string>& folderID) override
    {
        inner->moveRecording(id, folderID);
    }
    Support::Subscription observeRecordingChanges(std::function<void()> observer) override
    {
        return inner->observeRecordingChanges(std::move(observer));
    }
};

// A clock the test moves by hand: scheduled work runs once its time has come.
class NotepadClock {
public:
    NotepadViewModel::Scheduler scheduler()
    {
        return [this](std::chrono::milliseconds delay, std::function<void()> work) {
            timers.push_back({ elapsed + delay, std::move(work) });
        };
    }
    void advance(std::chrono::milliseconds by)
    {
        elapsed += by;
        for (std::size_t index = 0; index < timers.size(); ++index) {
            if (timers[index].due <= elapsed && timers[index].work) {
                auto work = std::move(timers[index].work);
                timers[index].work = nullptr;
                work();
            }
        }
    }

    struct Timer {
        std::chrono::milliseconds due;
        std::function<void()> work;
    };
    std::chrono::milliseconds elapsed { 0 };
    std::vector<Timer> timers;
};

// Counts the work spawned and not yet returned, so that a test can wait for all of it.
class NotepadTrackingExecutor final : public Support::Executor {
public:
    explicit NotepadTrackingExecutor(std::shared_ptr<Support::Executor> inner)
        : inner(std::move(inner))
    {
    }
    Support::TaskHandle spawn(Work work) override
    {
        {
            const std::lock_guard lock(mutex);
            ++outstanding;
        }
        return inner->spawn([this, work = std::move(work)](std::stop_token stop) {
            work(stop);
            const std::lock_guard lock(mutex);
            --outstanding;
            done.notify_all();
        });
    }
    bool waitIdle()
    {
        std::unique_lock lock(mutex);
        return done.wait_for(lock, 10s, [this] { return outstanding == 0; });
    }
    std::shared_ptr<Support::Executor> inner;
    std::mutex mutex;
    std::condition_variable done;
    int outstanding = 0;
};

struct NotepadModelFixture {
    explicit NotepadModelFixture(std::shared_ptr<Support::Executor> executor = std::make_shared<Support::InlineExecutor>())
        : executor(std::make_shared<NotepadTrackingExecutor>(std::move(executor)))
        , model(NotepadViewModel::Services {
            .store = store,
            .now = [this] { return now; },
            .calendar = notepadBerlin(),
            .executor = this->executor,
            .mainQueue = mainQueue,
            .schedule = clock.scheduler(),
            .written =
                [this](const std::string& id, const std::string& text, bool saved) {
                    const std::lock_guard lock(writtenMutex);
                    writes.push_back(id + "|" + text + (saved ? "|saved" : "|refused"));
                },
        })
        , tester(model.notes(), QAbstractItemModelTester::FailureReportingMode::Fatal)
    {
        model.folderRows.load = [this] { return memory->noteFolders(); };
        model.folderRows.create
            = [this](const std::string& id, const std::string& name) { memory->createNoteFolder(id, name, now); };
        model.folderRows.remove = [this](const std::string& id) { memory->deleteNoteFolder(id); };
        model.folderRows.assign = [this](const std::string& id, const std::optional<std::string>& folder) {
            memory->moveRecording(id, folder);
        };
    }

    // Runs what the writer and the reads posted until nothing more comes, the writer idle.
    void settle()
    {
        for (int round = 0; round < 1000; ++round) {
            ASSERT_TRUE(executor->waitIdle());
            if (mainQueue->drain() == 0)
                return;
        }
    }
    QString role(int row, const char* name) const
    {
        return model.notes()->valueAt(row, QString::fromLatin1(name)).toString();
    }
    std::string storedBody(const std::string& id) const
    {
        const auto note = memory->recording(id);
        return note ? note->transcript : std::string("<gone>");
    }

    std::shared_ptr<Store::MemoryStore> memory = std::make_shared<Store::MemoryStore>();
    std::shared_ptr<NotepadGateStore> store = std::make_shared<NotepadGateStore>(memory);
    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::shared_ptr<NotepadTrackingExecutor> executor;
    NotepadClock clock;
    Support::Date now = notepadDay(15);
    // Each write as `written` told it, from the writer's thread: "<id>|<text>|saved" or "|refused".
    std::mutex writtenMutex;
    std::vector<std::string> writes;
    NotepadViewModel model;
    QAbstractItemModelTester tester;
};

TEST(NotepadViewModel, TypingGivesOneWritePerPauseOffTheUIThreadAndTheRowFollowsEachKeystroke)
{
    NotepadModelFixture fixture(std::make_shared<Support::ThreadPoolExecutor>(2));
    fixture.memory->saveRecording(notepadNote("N1", "", notepadDay(9)));
    fixture.model.reload();
    fixture.settle();
    ASSERT_EQ(fixture.model.notes()->count(), 1);

    const auto uiThread = std::this_thread::get_id();
    QString text;
    for (int key = 0; key < 200; ++key) {
        text += QChar(u'a' + key % 26);
        fixture.model.saveBody("N1", text);
        EXPECT_EQ(fixture.role(0, "body"), text);
        fixture.clock.advance(10ms);
    }
    EXPECT_EQ(fixture.role(0, "preview"), text);
    fixture.settle();
    EXPECT_EQ(fixture.store->saves, 0) << "nothing is written while the user keeps typing";

    fixture.clock.advance(NotepadViewModel::saveDelay);
    fixture.settle();
    EXPECT_EQ(fixture.store->saves, 1);
    EXPECT_EQ(fixture.storedBody("N1"), text.toStdString());

    // A second burst after the pause: one more write.
    for (int key = 0; key < 50; ++key) {
        text += QStringLiteral("z");
        fixture.model.saveBody("N1", text);
        fixture.clock.advance(100ms);
    }
    fixture.clock.advance(NotepadViewModel::saveDelay);
    fixture.settle();
    EXPECT_EQ(fixture.store->saves, 2);
    EXPECT_EQ(fixture.storedBody("N1"), text.toStdString());
    EXPECT_EQ(fixture.role(0, "body"), text);
    for (const auto& thread : fixture.store->saveThreads)
        EXPECT_NE(thread, uiThread);
}

TEST(NotepadViewModel, ABlockedSaveNeverBlocksTypingAndNoReloadPutsOlderTextBack)
{
    NotepadModelFixture fixture(std::make_shared<Support::ThreadPoolExecutor>(2));
    fixture.memory->saveRecording(notepadNote("N1", "stored", notepadDay(9)));
    fixture.model.reload();
    fixture.settle();

    fixture.store->holdSaves = true;
    fixture.model.saveBody("N1", "first draft");
    fixture.model.flush();
    ASSERT_TRUE(fixture.store->waitForHeldSave());

    // The writer is stuck; typing and reloads go on.
    fixture.model.saveBody("N1", "first draft, then more");
    EXPECT_EQ(fixture.role(0, "body"), "first draft, then more");
    const auto published = fixture.model.publishedReloads();
    fixture.model.reload();
    while (fixture.model.publishedReloads() == published) {
        std::this_thread::sleep_for(1ms);
        fixture.mainQueue->drain();
    }
    EXPECT_EQ(fixture.role(0, "body"), "first draft, then more");

    fixture.store->release();
    fixture.clock.advance(NotepadViewModel::saveDelay);
    fixture.settle();
    EXPECT_EQ(fixture.storedBody("N1"), "first draft, then more");
    EXPECT_EQ(fixture.role(0, "body"), "first draft, then more");
}

TEST(NotepadViewModel, AFailedSaveKeepsTheTextShowsTheLineAndTheNextEditSavesIt)
{
    NotepadModelFixture fixture;
    fixture.memory->saveRecording(notepadNote("N1", "stored", notepadDay(9)));
    fixture.model.reload();
    fixture.settle();

    fixture.store->failSaves = true;
    fixture.model.saveBody("N1", "typed while the disk fails");
    fixture.clock.advance(NotepadViewModel::saveDelay);
    fixture.settle();
    EXPECT_EQ(fixture.model.notices()->saveError().toStdString(), CorvelleUI::NotepadNotices::saveFailedText);
    EXPECT_EQ(fixture.storedBody("N1"), "stored");
    fixture.model.reload();
    fixture.settle();
    EXPECT_EQ(fixture.role(0, "body"), "typed while the disk fails") << "a reload after a failure keeps the text";

    fixture.store->failSaves = false;
    fixture.model.saveTitle("N1", "Plan");
    fixture.model.saveBody("N1", "typed while the disk fails!");
    fixture.clock.advance(NotepadViewModel::saveDelay);
    fixture.settle();
    EXPECT_EQ(fixture.model.notices()->saveError(), QString());
    EXPECT_EQ(fixture.storedBody("N1"), "typed while the disk fails!");
    // What keeps a refused note past the process hears of both writes, the note's title over its
    // text.
    EXPECT_EQ(fixture.writes,
        (std::vector<std::string> {
            "N1|typed while the disk fails|refused", "N1|Plan\n\ntyped while the disk fails!|saved" }));
}

TEST(NotepadViewModel, FlushWritesAtOnceForTheQuitAndSelectionChanges)
{
    NotepadModelFixture fixture(std::make_shared<Support::ThreadPoolExecutor>(2));
    fixture.memory->saveRecording(notepadNote("N1", "", notepadDay(9)));
    fixture.memory->saveRecording(notepadNote("N2", "", notepadDay(10)));
    fixture.model.reload();
    fixture.settle();

    fixture.model.saveTitle("N1", "  Plan  ");
    fixture.model.saveBody("N2", "quit before the pause");
    EXPECT_TRUE(fixture.model.flushAndWait(10s));
    EXPECT_EQ(fixture.memory->recording("N1")->title, std::optional<std::string>("  Plan  "));
    EXPECT_EQ(fixture.storedBody("N2"), "quit before the pause");

    fixture.model.saveTitle("N1", " \n ");
    EXPECT_TRUE(fixture.model.flushAndWait(10s));
    EXPECT_EQ(fixture.memory->recording("N1")->title, std::nullopt) << "a blank title is stored as none";
    fixture.settle();
    const auto row = fixture.model.notes()->rowOf("N1");
    EXPECT_EQ(fixture.role(row, "title"), "Untitled note");
}

TEST(NotepadViewModel, ANewNoteIsSelectedOnceStoredAndAFailedOneSelectsNothing)
{
    NotepadModelFixture fixture;
    for (int index = 0; index < 25; ++index)
        fixture.memory->saveRecording(notepadNote("old" + std::to_string(index), "x", notepadBerlin().date(2025, 1, 1 + index, 9)));
    fixture.model.setDateFilter(DateFilter::last7());
    fixture.settle();
    EXPECT_EQ(fixture.model.filteredCount(), 0);

    fixture.store->failSaves = true;
    fixture.model.newNote();
    fixture.settle();
    EXPECT_EQ(fixture.model.notices()->createError().toStdString(), CorvelleUI::NotepadNotices::createFailedText);
    EXPECT_EQ(fixture.model.pendingRevealID(), std::nullopt);
    EXPECT_EQ(fixture.model.dateFilter(), DateFilter::last7());

    fixture.store->failSaves = false;
    const auto id = fixture.model.newNote().toStdString();
    fixture.settle();
    EXPECT_EQ(fixture.model.notices()->createError(), QString());
    EXPECT_EQ(fixture.model.pendingRevealID(), id);
    EXPECT_EQ(fixture.model.dateFilter(), DateFilter::all());
    EXPECT_EQ(fixture.model.page(), 1);
    ASSERT_GT(fixture.model.notes()->count(), 0);
    EXPECT_EQ(fixture.model.notes()->rows().front().id.toStdString(), id);
    EXPECT_EQ(fixture.role(0, "title"), "Untitled note");
    EXPECT_EQ(fixture.model.totalCount(), 26);
    EXPECT_EQ(QString::fromStdString(id), QString::fromStdString(id).toUpper());
}

TEST(NotepadViewModel, FoldersPagesAndRevealsReadThroughTheStore)
{
    NotepadModelFixture fixture;
    for (int index = 0; index < 41; ++index)
        fixture.memory->saveRecording(notepadNote("n" + std::to_string(index), "x", notepadDay(14).addingSeconds(-60.0 * index)));
    fixture.model.reload();
    fixture.settle();
    EXPECT_EQ(fixture.model.pageCount(), 3);

    const auto folder = fixture.model.createFolder("  Work  ").toStdString();
    EXPECT_EQ(fixture.model.createFolder(" \n"), QString());
    fixture.settle();
    ASSERT_EQ(fixture.model.folders()->rows()->count(), 1);
    EXPECT_EQ(fixture.model.folders()->rows()->valueAt(0, "name").toString(), "Work");

    fixture.model.assignFolder("n30", QString::fromStdString(folder));
    fixture.settle();
    fixture.model.folders()->select(folder);
    fixture.settle();
    EXPECT_EQ(fixture.model.filteredCount(), 1);
    EXPECT_EQ(fixture.model.totalCount(), 41);

    // Revealing a note outside the folder clears the selection and moves to its page.
    fixture.model.reveal("n25");
    fixture.settle();
    EXPECT_EQ(fixture.model.folders()->selectedID(), std::nullopt);
    EXPECT_EQ(fixture.model.page(), 2);
    EXPECT_EQ(fixture.model.pendingRevealID(), std::optional<std::string>("n25"));
    EXPECT_GE(fixture.model.notes()->rowOf("n25"), 0);

    // An id the store lacks changes nothing but the reload.
    fixture.model.reveal("missing");
    fixture.settle();
    EXPECT_EQ(fixture.model.pendingRevealID(), std::optional<std::string>("n25"));

    fixture.model.folders()->select(folder);
    fixture.settle();
    fixture.model.deleteFolder(QString::fromStdString(folder));
    fixture.settle();
    EXPECT_EQ(fixture.model.folders()->selectedID(), std::nullopt);
    EXPECT_EQ(fixture.model.filteredCount(), 41);
    EXPECT_EQ(fixture.model.folders()->rows()->count(), 0);

    // Deleting the only note of page 3 while on it brings the list to page 2.
    fixture.model.setPage(3);
    fixture.settle();
    ASSERT_EQ(fixture.model.notes()->count(), 1);
    fixture.model.deleteNote(fixture.model.notes()->rows().front().id);
    fixture.settle();
    EXPECT_EQ(fixture.model.page(), 2);
    EXPECT_EQ(fixture.model.pageCount(), 2);
}

TEST(NotepadViewModel, PreviewIsTheFirstMeaningfulLineWithoutMarkers)
{
    struct Case {
        const char* text;
        const char* preview;
    };
    const Case cases[] {
        { "## Plan for Monday\nmore", "Plan for Monday" },
        { "\n\n  \t## Plan for Monday", "Plan for Monday" },
        { "- **buy** milk", "buy milk" },
        { "> _word_", "word" },
        { "---\n\n---\n", "" },
        { "", "" },
        { "```\ncode `here`", "code here" },
        { "plain <b>&amp;</b>", "plain <b>&amp;</b>" },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.text);
        EXPECT_EQ(CorvelleUI::NotePreview::make(entry.text), entry.preview);
    }
}

TEST(NotepadViewModel, TitlesListAsStoredOrUntitled)
{
    NotepadModelFixture fixture;
    fixture.memory->saveRecording(notepadNote("none", "", notepadDay(9)));
    fixture.memory->saveRecording(notepadNote("empty", "", notepadDay(10), std::string()));
    fixture.memory->saveRecording(notepadNote("spaces", "", notepadDay(11), std::string("   ")));
    fixture.model.reload();
    fixture.settle();
    struct Case {
        const char* id;
        const char* title;
        const char* rawTitle;
        bool hasRaw;
    };
    const Case cases[] {
        { "none", "Untitled note", "", false },
        { "empty", "Untitled note", "", true },
        { "spaces", "   ", "   ", true },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.id);
        const auto row = fixture.model.notes()->rowOf(entry.id);
        ASSERT_GE(row, 0);
        EXPECT_EQ(fixture.role(row, "title"), entry.title);
        EXPECT_EQ(fixture.role(row, "rawTitle"), entry.rawTitle);
        EXPECT_EQ(fixture.model.notes()->valueAt(row, "hasRawTitle").toBool(), entry.hasRaw);
    }
}

} // namespace

TEST(NotepadViewModel, TheTalkKeysNameFollowsTheKeyChosenWhileTheProgramRuns)
{
    std::string key = "right Super";
    Support::Signal<> keyChanges;
    NotepadViewModel model(NotepadViewModel::Services {
        .store = std::make_shared<Store::MemoryStore>(),
        .executor = std::make_shared<Support::InlineExecutor>(),
        .mainQueue = std::make_shared<Support::ManualMainQueue>(),
        .schedule = [](std::chrono::milliseconds, std::function<void()>) {},
        .talkKeyName = [&key] { return key; },
        .observeTalkKey = [&keyChanges](std::function<void()> observer) { return keyChanges.connect(std::move(observer)); },
    });
    QSignalSpy names(model.notices(), &CorvelleUI::NotepadNotices::talkKeyNameChanged);
    EXPECT_EQ(model.notices()->property("talkKeyName").toString(), QStringLiteral("right Super"));

    const std::vector<std::pair<std::string, QString>> choices {
        { "right Alt", QStringLiteral("right Alt") },
        { "right Super", QStringLiteral("right Super") },
        // No name given: the default key's.
        { "", QStringLiteral("right Super") },
    };
    int told = 0;
    for (const auto& [name, shown] : choices) {
        key = name;
        keyChanges.emit();
        EXPECT_EQ(names.count(), ++told) << name;
        EXPECT_EQ(model.notices()->property("talkKeyName").toString(), shown) << name;
    }
}
