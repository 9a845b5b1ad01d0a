#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "CorvelleUI/Calls/CallsViewModel.h"
#include "Store/MemoryStore.h"
#include "Support/Log.h"

namespace CorvelleUI {
namespace {

using AppCore::Recording;
using Kind = AppCore::Recording::Kind;

// Spawned work waits until the test runs it, in any order the test picks.
class HeldCallsExecutor final : public Support::Executor {
public:
    Support::TaskHandle spawn(Work work) override
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
        return {};
    }
    // Runs the work at `index` of those waiting.
    bool run(std::size_t index = 0)
    {
        Work work;
        {
            std::lock_guard lock(mutex_);
            if (index >= queue_.size())
                return false;
            work = std::move(queue_[index]);
            queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(index));
        }
        std::stop_source stop;
        work(stop.get_token());
        return true;
    }
    std::size_t pending() const
    {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }

private:
    mutable std::mutex mutex_;
    std::deque<Work> queue_;
};

// A memory store whose deletes can fail and whose page reads are counted.
class CallsTestStore final : public Store::RecordingStore {
public:
    std::vector<Recording> recordingPage(const Store::RecordingPageRequest& request) override
    {
        ++pageReads;
        return inner.recordingPage(request);
    }
    std::int64_t recordingCount(const Store::RecordingPageRequest& request) override
    {
        return inner.recordingCount(request);
    }
    std::vector<Recording> allRecordings() override
    {
        ADD_FAILURE() << "the calls list never reads the whole library";
        return inner.allRecordings();
    }
    void deleteRecording(const std::string& id) override
    {
        if (deleteFails)
            throw std::runtime_error("disk I/O error");
        inner.deleteRecording(id);
    }
    void saveRecording(const Recording& recording) override { inner.saveRecording(recording); }
    std::optional<Recording> recording(const std::string& id) override { return inner.recording(id); }
    std::optional<Recording> latestRecording(Kind kind) override { return inner.latestRecording(kind); }
    std::vector<Recording> searchRecordings(const std::string& query) override { return inner.searchRecordings(query); }
    std::vector<Store::NoteFolder> noteFolders() override { return inner.noteFolders(); }
    Store::NoteFolder createNoteFolder(const std::string& id, const std::string& name, Support::Date at) override
    {
        return inner.createNoteFolder(id, name, at);
    }
    void renameNoteFolder(const std::string& id, const std::string& name) override { inner.renameNoteFolder(id, name); }
    void deleteNoteFolder(const std::string& id) override { inner.deleteNoteFolder(id); }
    void moveRecording(const std::string& recordingID, const std::optional<std::string>& folderID) override
    {
        inner.moveRecording(recordingID, folderID);
    }
    Support::Subscription observeRecordingChanges(std::function<void()> observer) override
    {
        return inner.observeRecordingChanges(std::move(observer));
    }

    Store::MemoryStore inner;
    std::atomic<bool> deleteFails = false;
    std::atomic<int> pageReads = 0;
};

const Support::Calendar& callsCalendar()
{
    static const Support::Calendar calendar = Support::Calendar::named("Europe/Berlin");
    return calendar;
}

// The tests' "now": 2026-03-02 12:00 in Berlin.
Support::Date callsNow()
{
    return callsCalendar().date(2026, 3, 2, 12, 0, 0);
}

Recording callRecording(std::string id, Support::Date createdAt)
{
    Recording recording;
    recording.id = std::move(id);
    recording.kind = Kind::call;
    recording.createdAt = createdAt;
    recording.updatedAt = createdAt;
    recording.title = "Call " + recording.id;
    recording.transcript = "Hello";
    recording.summary = "TL;DR: fine";
    recording.durationSeconds = 120;
    return recording;
}

Support::Date hoursBefore(double hours)
{
    return Support::Date::fromMicrosecondsSince1970(
        callsNow().microsecondsSince1970() - static_cast<std::int64_t>(hours * 3600e6));
}

class CallsViewModelTest : public testing::Test {
protected:
    std::shared_ptr<CallsViewModel> make(std::shared_ptr<Support::Executor> executor = nullptr)
    {
        auto model = std::make_shared<CallsViewModel>(CallsViewModel::Services {
            .store = store,
            .now = [] { return callsNow(); },
            .calendar = callsCalendar(),
            .executor = executor ? executor : std::make_shared<Support::InlineExecutor>(),
            .mainQueue = mainQueue,
        });
        tester = std::make_unique<QAbstractItemModelTester>(
            model->calls(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        return model;
    }

    // Call "c<n>" n hours before now, with a dictation between every two calls.
    void fillCalls(int count)
    {
        for (int index = 0; index < count; ++index) {
            store->saveRecording(callRecording("c" + std::to_string(index), hoursBefore(index + 0.5)));
            Recording dictation = callRecording("d" + std::to_string(index), hoursBefore(index + 0.7));
            dictation.kind = Kind::dictation;
            store->saveRecording(dictation);
        }
    }

    static std::string firstAndLast(const CallsViewModel& model)
    {
        const auto* rows = model.calls();
        if (rows->count() == 0)
            return "";
        return rows->rows().front().id.toStdString() + " … " + rows->rows().back().id.toStdString();
    }

    std::shared_ptr<CallsTestStore> store = std::make_shared<CallsTestStore>();
    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST(CallItems, TitlesDurationsAndPreviewsFollowTheRecording)
{
    struct Duration {
        double seconds;
        const char* label;
    };
    for (const auto& [seconds, label] : std::vector<Duration> { { 0, "0s" }, { 59.4, "59s" }, { 59.6, "60s" },
             { 60, "1 min" }, { 89, "1 min" }, { 90, "2 min" }, { 3600, "60 min" } })
        EXPECT_EQ(CallItems::durationLabel(seconds), label) << seconds;

    struct Preview {
        const char* name;
        std::optional<std::string> summary;
        std::string transcript;
        bool hasAudio;
        const char* preview;
    };
    const std::vector<Preview> previews {
        { "colon and a sentence", "TL;DR: We ship on Friday.\n\n## Actions", "Hi", true, "We ship on Friday." },
        { "em dash, blank line, sentence", "TL;DR \u2014\n\n  Budget approved.  \nMore", "Hi", true, "Budget approved." },
        { "lower case is no marker", "tl;dr: nope", "  First line \nSecond", true, "First line" },
        { "a marker further down is not looked at", "## Summary\n\nTL;DR: late", "Opening words", true,
            "Opening words" },
        { "leading blank lines of the transcript", std::nullopt, "\n\n  Welcome all\nnext", true, "Welcome all" },
        { "a first line of spaces gives the placeholder", std::nullopt, "   \nSecond line", true, "Processing\u2026" },
        { "no speech without audio", "Just a heading", "", false, "No speech detected" },
        { "processing with audio", std::nullopt, "", true, "Processing\u2026" },
        { "a marker alone with nothing after it", "TL;DR:", "Words", true, "Words" },
        { "markup is kept as text", "TL;DR - <b>&amp;</b>", "", true, "<b>&amp;</b>" },
    };
    for (const auto& row : previews)
        EXPECT_EQ(CallItems::preview(row.summary, row.transcript, row.hasAudio), row.preview) << row.name;

    struct Title {
        std::optional<std::string> stored;
        const char* shown;
    };
    for (const auto& [stored, shown] :
        std::vector<Title> { { std::nullopt, "Untitled call" }, { "", "Untitled call" }, { "  ", "  " },
            { "Weekly sync", "Weekly sync" } }) {
        Recording recording = callRecording("a", hoursBefore(1));
        recording.title = stored;
        EXPECT_EQ(CallItems::make(recording, callsNow(), callsCalendar(), std::nullopt).title, shown);
    }

    Recording retry = callRecording("r", hoursBefore(1));
    retry.summary.reset();
    retry.audioRef = "/calls/r";
    EXPECT_TRUE(CallItems::make(retry, callsNow(), callsCalendar(), std::nullopt).needsRetry);
    retry.audioRef.reset();
    EXPECT_FALSE(CallItems::make(retry, callsNow(), callsCalendar(), std::nullopt).needsRetry) << "no audio to retry";

    CallItem notes;
    for (const auto& [text, has] : std::vector<std::pair<std::optional<std::string>, bool>> {
             { std::nullopt, false }, { " \t\n ", false }, { "  a ", true } }) {
        notes.notes = text;
        EXPECT_EQ(notes.hasNotes(), has);
    }
}

TEST_F(CallsViewModelTest, PagesOfTwentyCallsNewestFirstAndTheFilterStartsAgainOnPageOne)
{
    fillCalls(41);
    const auto model = make();
    EXPECT_EQ(model->calls()->count(), 0) << "nothing is read before the first reload";
    model->reload();
    mainQueue->drain();
    EXPECT_TRUE(model->loaded());
    EXPECT_EQ(model->totalCount(), 41);
    EXPECT_EQ(model->filteredCount(), 41);
    EXPECT_EQ(model->pageCount(), 3);
    EXPECT_EQ(firstAndLast(*model), "c0 … c19");

    struct Step {
        int asked;
        int shown;
        const char* rows;
    };
    for (const auto& step : std::vector<Step> { { 3, 3, "c40 … c40" }, { 7, 3, "c40 … c40" }, { 0, 1, "c0 … c19" },
             { 2, 2, "c20 … c39" }, { 3, 3, "c40 … c40" } }) {
        model->setPage(step.asked);
        mainQueue->drain();
        EXPECT_EQ(model->page(), step.shown) << "asked " << step.asked;
        EXPECT_EQ(firstAndLast(*model), step.rows) << "asked " << step.asked;
    }

    // Today in Berlin: from midnight to noon, the calls 0.5 … 11.5 hours back.
    QSignalSpy filterChanges(model.get(), &CallsViewModel::dateFilterChanged);
    model->setDateFilter(DateFilter::today());
    mainQueue->drain();
    EXPECT_EQ(model->page(), 1);
    EXPECT_EQ(model->filteredCount(), 12);
    EXPECT_EQ(model->totalCount(), 41);
    EXPECT_EQ(model->pageCount(), 1);
    EXPECT_EQ(firstAndLast(*model), "c0 … c11");
    model->setDateFilter(DateFilter::today());
    EXPECT_EQ(filterChanges.count(), 1) << "the same filter again changes nothing";

    model->setDateFilter(DateFilter::custom(callsCalendar().date(2020, 1, 1), callsCalendar().date(2020, 1, 2)));
    mainQueue->drain();
    EXPECT_EQ(model->calls()->count(), 0);
    EXPECT_EQ(model->filteredCount(), 0);
    EXPECT_EQ(model->totalCount(), 41);
    EXPECT_EQ(model->pageCount(), 1);
}

TEST_F(CallsViewModelTest, ARowCarriesEveryFieldOfItsCallAndAReloadOfTheSameRowsChangesNothing)
{
    Recording recording = callRecording("full", hoursBefore(2));
    recording.title = "<b>Q3</b> &amp; \u05e9\u05dc\u05d5\u05dd";
    recording.rawTranscript = "raw";
    recording.notes = "my notes";
    recording.lensID = "lens_sales";
    recording.highlights = std::vector<std::int64_t> { 125000, 7000 };
    recording.liveNotes = "- live";
    recording.durationSeconds = 45;
    store->saveRecording(recording);
    const auto model = make();
    model->reload();
    mainQueue->drain();
    ASSERT_EQ(model->calls()->count(), 1);
    const auto item = model->call(QStringLiteral("full"));
    ASSERT_TRUE(item);
    EXPECT_EQ(*item, CallItems::make(recording, callsNow(), callsCalendar(), std::nullopt));
    EXPECT_EQ(item->title, "<b>Q3</b> &amp; \u05e9\u05dc\u05d5\u05dd");
    EXPECT_EQ(item->durationLabel, "45s");
    EXPECT_EQ(item->dateLabel, "10:00 AM");
    EXPECT_EQ(model->calls()->valueAt(0, QStringLiteral("tldrPreview")).toString(), QStringLiteral("fine"));
    EXPECT_EQ(model->calls()->valueAt(0, QStringLiteral("hasNotes")).toBool(), true);
    EXPECT_FALSE(model->call(QStringLiteral("elsewhere")));

    QSignalSpy resets(model->calls(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(model->calls(), &QAbstractItemModel::dataChanged);
    model->reload();
    mainQueue->drain();
    EXPECT_EQ(resets.count() + changes.count(), 0);
    EXPECT_EQ(model->reloadCount(), 2);
}

TEST_F(CallsViewModelTest, TheLiveCallIsMarkedAtTheNextReadAndClearedOnlyForItsOwnId)
{
    store->saveRecording(callRecording("A", hoursBefore(1)));
    store->saveRecording(callRecording("B", hoursBefore(2)));
    const auto model = make();
    QSignalSpy phases(model->status(), &CallsStatus::phaseChanged);
    model->status()->setRecording(5, "A");
    EXPECT_EQ(model->status()->phaseValue(), (CallsPhase { CallsPhase::Kind::recording, 5, {} }));
    model->reload();
    mainQueue->drain();
    EXPECT_TRUE(model->call("A")->isLive);
    EXPECT_FALSE(model->call("B")->isLive);

    model->status()->setIdle(std::string("B"));
    EXPECT_EQ(model->status()->liveCallID(), "A");
    model->status()->setIdle(std::nullopt);
    EXPECT_FALSE(model->status()->liveCallID());
    EXPECT_TRUE(model->call("A")->isLive) << "until the next reload";
    model->reload();
    mainQueue->drain();
    EXPECT_FALSE(model->call("A")->isLive);

    model->status()->setProcessing("Writing the recap…");
    model->status()->setFailed("Couldn't process", std::nullopt);
    EXPECT_EQ(model->status()->statusLine(), "Couldn't process");
    EXPECT_EQ(phases.count(), 4);
    model->status()->setFailed("Couldn't process", std::nullopt);
    EXPECT_EQ(phases.count(), 4) << "the same phase again tells nobody";
}

TEST_F(CallsViewModelTest, RevealWidensTheFilterMovesToTheCallsPageAndAsksThePageToOpenIt)
{
    fillCalls(30);
    const auto model = make();
    model->setDateFilter(DateFilter::today());
    mainQueue->drain();
    model->reveal(QStringLiteral("c24"));
    mainQueue->drain();
    EXPECT_EQ(model->dateFilter(), DateFilter::all());
    EXPECT_EQ(model->page(), 2);
    EXPECT_EQ(model->pendingRevealID(), "c24");
    EXPECT_GE(model->calls()->rowOf(QStringLiteral("c24")), 0);
    EXPECT_EQ(model->takePendingReveal(), QStringLiteral("c24"));
    EXPECT_FALSE(model->pendingRevealID());

    // Inside the filter the filter stays; calls of the same time keep the list's order.
    for (const auto* id : { "t1", "t2", "t3" })
        store->saveRecording(callRecording(id, hoursBefore(1.2)));
    model->setDateFilter(DateFilter::today());
    mainQueue->drain();
    for (const auto* id : { "t1", "t2", "t3", "c0" }) {
        model->reveal(QString::fromUtf8(id));
        mainQueue->drain();
        EXPECT_EQ(model->dateFilter(), DateFilter::today()) << id;
        EXPECT_EQ(model->page(), 1) << id;
        EXPECT_EQ(model->pendingRevealID(), id);
    }

    // An id that is no call: the reload only.
    Recording dictation = callRecording("dict", hoursBefore(3));
    dictation.kind = Kind::dictation;
    store->saveRecording(dictation);
    mainQueue->drain();
    model->takePendingReveal();
    const int reloads = model->reloadCount();
    for (const auto* id : { "dict", "missing" }) {
        model->reveal(QString::fromUtf8(id));
        mainQueue->drain();
        EXPECT_FALSE(model->pendingRevealID()) << id;
    }
    EXPECT_EQ(model->reloadCount(), reloads + 2);
}

TEST_F(CallsViewModelTest, RevealFindsACallFarDownThePagesWithoutReadingThem)
{
    fillCalls(200);
    const auto model = make();
    model->reload();
    mainQueue->drain();
    const int before = store->pageReads;
    model->reveal(QStringLiteral("c187"));
    mainQueue->drain();
    EXPECT_EQ(model->page(), 10);
    EXPECT_GE(model->calls()->rowOf(QStringLiteral("c187")), 0);
    EXPECT_LE(store->pageReads - before, 3) << "the reload, the ties and the page it lands on";
}

TEST_F(CallsViewModelTest, ADeleteReloadsAlwaysAndLogsAFailure)
{
    store->saveRecording(callRecording("A", hoursBefore(1)));
    store->saveRecording(callRecording("B", hoursBefore(2)));
    const auto model = make();
    model->reload();
    mainQueue->drain();
    model->deleteCall(QStringLiteral("A"));
    mainQueue->drain();
    EXPECT_EQ(firstAndLast(*model), "B … B");
    EXPECT_EQ(model->totalCount(), 1);

    int reloads = model->reloadCount();
    model->deleteCall(QStringLiteral("nobody"));
    mainQueue->drain();
    EXPECT_GE(model->reloadCount(), reloads + 1);
    reloads = model->reloadCount();

    Support::Log::Capture log;
    store->deleteFails = true;
    model->deleteCall(QStringLiteral("B"));
    mainQueue->drain();
    EXPECT_EQ(log.count("Corvelle: delete failed (disk I/O error)"), 1U);
    EXPECT_EQ(model->reloadCount(), reloads + 1) << "a failed delete tells the store's observers nothing";
    EXPECT_EQ(firstAndLast(*model), "B … B");
}

TEST_F(CallsViewModelTest, AStoreChangeFromAnyThreadBringsOneReload)
{
    const auto model = make();
    model->reload();
    mainQueue->drain();
    const int reloads = model->reloadCount();
    store->saveRecording(callRecording("A", hoursBefore(1)));
    store->saveRecording(callRecording("B", hoursBefore(2)));
    mainQueue->drain();
    EXPECT_EQ(model->reloadCount(), reloads + 1);
    EXPECT_EQ(firstAndLast(*model), "A … B");
    EXPECT_EQ(model->totalCount(), 2);
}

TEST_F(CallsViewModelTest, OfTwoReadsInFlightOnlyTheNewerIsShown)
{
    fillCalls(45);
    const auto executor = std::make_shared<HeldCallsExecutor>();
    const auto model = make(executor);
    model->reload();
    model->setPage(3);
    // The newer page read finishes first; the older one's rows never show.
    while (executor->pending() > 0)
        executor->run(executor->pending() - 1);
    mainQueue->drain();
    EXPECT_EQ(model->page(), 3);
    EXPECT_EQ(firstAndLast(*model), "c40 … c44");
}

TEST_F(CallsViewModelTest, SharingOffersAFoundSessionElseSharesAsANewCall)
{
    const auto executor = std::make_shared<HeldCallsExecutor>();
    const auto model = make(executor);
    std::vector<std::tuple<std::string, std::string, std::optional<std::string>>> shared;
    std::vector<std::tuple<std::string, std::string, std::optional<std::string>>> added;
    model->shareOffer()->onShareToChannel
        = [&](const std::string& call, const std::string& channel, const std::optional<std::string>& type) {
              shared.emplace_back(call, channel, type);
          };
    model->shareOffer()->onAddToSession
        = [&](const std::string& call, const std::string& session, const std::optional<std::string>& type) {
              added.emplace_back(call, session, type);
          };
    model->shareOffer()->findCompatibleSession = [](const std::string&, const std::string& channel) {
        return channel == "none"
            ? std::nullopt
            : std::optional(CallShareOffer::CompatibleSession { "s-" + channel, "Sync " + channel });
    };

    model->shareOffer()->share("c1", "none", "t1");
    executor->run();
    mainQueue->drain();
    ASSERT_EQ(shared.size(), 1U);
    EXPECT_EQ(shared[0], std::make_tuple(std::string("c1"), std::string("none"), std::optional<std::string>("t1")));
    EXPECT_FALSE(model->shareOffer()->hasOffer());

    // Two lookups at once: the one that finishes last leaves its offer.
    model->shareOffer()->share("c2", "ch1", std::nullopt);
    model->shareOffer()->share("c3", "ch2", "t9");
    executor->run(1);
    mainQueue->drain();
    executor->run(0);
    mainQueue->drain();
    ASSERT_TRUE(model->shareOffer()->offer());
    EXPECT_EQ(
        *model->shareOffer()->offer(), (CallShareOffer::Offer { "c2", "ch1", std::nullopt, "s-ch1", "Sync ch1" }));
    EXPECT_TRUE(added.empty());
    EXPECT_EQ(shared.size(), 1U) << "an offer calls nothing";

    model->shareOffer()->accept();
    EXPECT_FALSE(model->shareOffer()->hasOffer());
    ASSERT_EQ(added.size(), 1U);
    EXPECT_EQ(added[0], std::make_tuple(std::string("c2"), std::string("s-ch1"), std::optional<std::string>()));
    model->shareOffer()->accept();
    model->shareOffer()->decline();
    EXPECT_EQ(added.size(), 1U) << "no offer, nothing";
    EXPECT_EQ(shared.size(), 1U);

    model->shareOffer()->share("c4", "ch3", "t2");
    executor->run();
    mainQueue->drain();
    model->shareOffer()->decline();
    EXPECT_FALSE(model->shareOffer()->hasOffer());
    ASSERT_EQ(shared.size(), 2U);
    EXPECT_EQ(shared[1], std::make_tuple(std::string("c4"), std::string("ch3"), std::optional<std::string>("t2")));
}

TEST_F(CallsViewModelTest, ALookupThatEndsAfterTheModelIsGoneDoesNothing)
{
    const auto executor = std::make_shared<HeldCallsExecutor>();
    int calls = 0;
    {
        const auto model = make(executor);
        model->shareOffer()->onShareToChannel
            = [&](const std::string&, const std::string&, const std::optional<std::string>&) { ++calls; };
        model->shareOffer()->share("c1", "ch", std::nullopt);
        tester.reset();
    }
    executor->run();
    mainQueue->drain();
    EXPECT_EQ(calls, 0);
}

TEST(CallsViewModelDefaults, EveryClosureAnswersItsHarmlessDefault)
{
    auto mainQueue = std::make_shared<Support::ManualMainQueue>();
    const auto model = std::make_shared<CallsViewModel>(CallsViewModel::Services {
        .store = std::make_shared<Store::MemoryStore>(),
        .executor = std::make_shared<Support::InlineExecutor>(),
        .mainQueue = mainQueue,
    });
    EXPECT_EQ(model->actions.sendRecapEmail({ "a@example.com" }, "s", "b"), EmailRecapSendOutcome::failed);
    EXPECT_FALSE(model->actions.googleConnected());
    EXPECT_FALSE(model->actions.sendEmail(ZibboCore::EmailDraft {}, std::nullopt));
    EXPECT_TRUE(model->actions.lenses().empty());
    EXPECT_TRUE(model->actions.shareTargets().empty());
    EXPECT_FALSE(model->shareOffer()->findCompatibleSession("c", "ch"));
    EXPECT_FALSE(model->actions.selfEmail);
    // Absent closures: the buttons and the share do nothing.
    model->recordToggle();
    model->retry(QStringLiteral("c"));
    model->shareOffer()->share("c", "ch", std::nullopt);
    mainQueue->drain();
    EXPECT_FALSE(model->shareOffer()->hasOffer());

    // Without a store, the phase and its status line only.
    CallsViewModel bare;
    bare.status()->setRecording(65, "x");
    EXPECT_EQ(bare.status()->statusLine(), "Recording 1:05");
    bare.reload();
    EXPECT_EQ(bare.calls()->count(), 0);
    EXPECT_EQ(bare.reloadCount(), 1);
}

} // namespace
} // namespace CorvelleUI
