// The chat half of the assistant's view model over a real memory store and a fake engine that
// the test holds until it releases it: sending, the reply phase, the reveal, failures, copy and
// export; and the rows the chat lays out.
#include "CorvelleUI/Assistant/ZibboViewModel.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QUrl>
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "CorvelleUI/Assistant/ZibboChatRows.h"
#include "CorvelleUI/Assistant/ZibboChatRowsModel.h"
#include "Store/MemoryStore.h"
#include "Support/Executor.h"
#include "Support/Log.h"
#include "Support/MainQueue.h"

using CorvelleUI::ZibboTranscript;
using CorvelleUI::ZibboViewModel;
using Store::ZibboMessage;
using Role = Store::ZibboMessage::Role;

namespace {

Support::Date at(double seconds)
{
    return Support::Date::fromSecondsSince1970(seconds);
}

// The engine's turn as the view model sees it: it waits for the test's release, reports its
// status, then stores the question and the reply (or fails, with or without the question kept).
class HeldEngine {
public:
    enum class Outcome { answer, failAfterQuestion, failBeforeQuestion };

    explicit HeldEngine(std::shared_ptr<Store::MemoryStore> store)
        : store_(std::move(store))
    {
    }

    void send(const std::string& conversationID, const std::string& question,
        const std::optional<std::string>& liveContext, const std::function<void(std::string_view)>& status,
        std::stop_token stop)
    {
        {
            std::unique_lock lock(mutex_);
            ++turns_;
            lastConversation_ = conversationID;
            lastLiveContext_ = liveContext;
            changed_.notify_all();
            changed_.wait(lock, stop, [&] { return released_ > 0; });
            if (released_ > 0) {
                --released_;
            }
        }
        if (stop.stop_requested()) {
            stopped_ = true;
            throw std::runtime_error("stopped");
        }
        status("Searching your recordings…");
        status("Looking through your recordings…");
        if (outcome == Outcome::failBeforeQuestion) {
            throw std::runtime_error("the disk is full");
        }
        const auto base = 1000.0 + 10 * static_cast<double>(store_->messages(conversationID).size());
        store_->appendMessage({ "Q-" + std::to_string(turns_), conversationID, Role::user, question, at(base), {} });
        if (outcome == Outcome::failAfterQuestion) {
            store_->appendMessage({ "R-" + std::to_string(turns_), conversationID, Role::assistant,
                CorvelleUI::ZibboChatRows::unreachableReplyText, at(base + 1), {} });
            throw std::runtime_error("offline");
        }
        store_->appendMessage(
            { "R-" + std::to_string(turns_), conversationID, Role::assistant, "We decided to ship the aha loop first.",
                at(base + 1), { Store::ZibboSource { "rec-1", "dictation", std::string("Kickoff"), at(500) } } });
    }

    void release()
    {
        std::lock_guard lock(mutex_);
        ++released_;
        changed_.notify_all();
    }
    // Blocks until `count` turns have reached the engine.
    void waitForTurns(int count)
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(10), [&] { return turns_ >= count; });
    }
    int turns() const
    {
        std::lock_guard lock(mutex_);
        return turns_;
    }
    std::string lastConversation() const
    {
        std::lock_guard lock(mutex_);
        return lastConversation_;
    }
    std::optional<std::string> lastLiveContext() const
    {
        std::lock_guard lock(mutex_);
        return lastLiveContext_;
    }

    Outcome outcome = Outcome::answer;
    std::atomic<bool> stopped_ = false;

private:
    std::shared_ptr<Store::MemoryStore> store_;
    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    int turns_ = 0;
    int released_ = 0;
    std::string lastConversation_;
    std::optional<std::string> lastLiveContext_;
};

class ChatRig {
public:
    std::shared_ptr<Store::MemoryStore> store = std::make_shared<Store::MemoryStore>();
    std::shared_ptr<HeldEngine> engine = std::make_shared<HeldEngine>(store);
    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::vector<std::string> titled;
    std::mutex titledMutex;
    std::optional<std::string> liveLabel;
    int liveContextReads = 0;
    std::vector<std::string> copied;
    bool clipboardAccepts = true;
    std::vector<Store::ZibboSource> opened;
    std::optional<std::string> exportFailure;
    std::vector<std::pair<std::string, std::string>> exported;
    int created = 0;
    // Last, so that it is the first to go: its threads are joined before the state its work
    // writes to.
    std::shared_ptr<Support::ThreadPoolExecutor> executor = std::make_shared<Support::ThreadPoolExecutor>();

    ZibboViewModel::Services services(bool inCall = false)
    {
        ZibboViewModel::Services services;
        services.loadMessagePage
            = [store = store](const std::string& id, const std::optional<Store::ChatPageCursor>& before,
                  std::int64_t limit) { return store->messagePage(id, before, limit); };
        services.loadConversation = [store = store](const std::string& id) { return store->conversation(id); };
        services.createConversation = [this] {
            const auto id = "C-new-" + std::to_string(++created);
            store->createConversation(id, at(900));
            return id;
        };
        services.renameConversation = [store = store](const std::string& id, const std::string& title) {
            store->renameConversation(id, title);
        };
        services.sendMessage
            = [engine = engine](const std::string& id, const std::string& question,
                  const std::optional<std::string>& live, const std::function<void(std::string_view)>& status,
                  std::stop_token stop) { engine->send(id, question, live, status, stop); };
        services.ensureTitle = [this](const std::string& id, std::stop_token) {
            std::lock_guard lock(titledMutex);
            titled.push_back(id);
            if (!store->conversation(id)->title) {
                store->renameConversation(id, "Kickoff decisions");
            }
        };
        if (inCall) {
            services.liveLabel = [this] { return liveLabel; };
            services.liveContext = [this] {
                ++liveContextReads;
                return std::optional<std::string>("the call so far");
            };
        }
        services.onOpenSource = [this](const Store::ZibboSource& source) { opened.push_back(source); };
        services.copyText = [this](const std::string& text) {
            copied.push_back(text);
            return clipboardAccepts;
        };
        services.exportTo = [this](const std::string& path, const std::string& text) {
            const std::lock_guard lock(titledMutex);
            exported.emplace_back(path, text);
            return exportFailure;
        };
        services.now = [] { return at(2000); };
        services.calendar = [] { return Support::Calendar::named("UTC"); };
        services.executor = executor;
        services.mainQueue = mainQueue;
        return services;
    }

    std::unique_ptr<ZibboViewModel> make(bool inCall = false)
    {
        return std::make_unique<ZibboViewModel>(ZibboViewModel::DraftActions {}, services(inCall));
    }

    // Runs the main queue's work until `done` holds (work arrives from the executor meanwhile).
    bool pumpUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            mainQueue->drain();
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Lets every started piece of work finish and land.
    void settle()
    {
        for (int round = 0; round < 50; ++round) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            mainQueue->drain();
        }
    }
};

std::vector<std::string> contents(ZibboViewModel& model)
{
    std::vector<std::string> texts;
    for (const auto& message : model.transcript()->messages()) {
        texts.push_back(message.content);
    }
    return texts;
}

} // namespace

TEST(ZibboViewModelChat, BlankQuestionsStartNothing)
{
    ChatRig rig;
    auto model = rig.make();
    for (const char* blank : { "", "   ", "\n\t \r\n", "\u2003" }) {
        EXPECT_FALSE(model->send(QString::fromUtf8(blank))) << blank;
    }
    rig.settle();
    EXPECT_FALSE(model->thinking());
    EXPECT_TRUE(model->transcript()->messages().empty());
    EXPECT_EQ(rig.created, 0);
    EXPECT_EQ(rig.engine->turns(), 0);
}

TEST(ZibboViewModelChat, AQuestionFromTheApplicationStartsATurnAsTheComposerWould)
{
    ChatRig rig;
    auto model = rig.make(true);
    CorvelleUI::ZibboChatModel& chat = *model;
    EXPECT_FALSE(chat.sendQuestion("  "));
    ASSERT_TRUE(chat.sendQuestion("Answer the question that was just asked to me in this call"));
    EXPECT_TRUE(model->thinking());
    rig.engine->waitForTurns(1);
    // One turn at a time: a second question while it runs is refused.
    EXPECT_FALSE(chat.sendQuestion("and another"));
    rig.engine->release();
    ASSERT_TRUE(rig.pumpUntil([&] { return !model->thinking(); }));
    EXPECT_EQ(rig.engine->turns(), 1);
    EXPECT_EQ(rig.engine->lastLiveContext(), std::optional<std::string>("the call so far"));
}

TEST(ZibboViewModelChat, AFirstQuestionStoresItsConversationShowsEachStatusInOrderThenRevealsAndTitlesTheReply)
{
    ChatRig rig;
    auto model = rig.make();
    std::vector<CorvelleUI::ZibboPhase> phases;
    auto phaseWatch = model->observePhase([&](const CorvelleUI::ZibboPhase& phase) { phases.push_back(phase); });
    std::vector<std::optional<std::string>> reveals;
    auto revealWatch
        = model->observeRevealingMessageID([&](const std::optional<std::string>& id) { reveals.push_back(id); });
    EXPECT_TRUE(model->isEmptyChat());
    EXPECT_EQ(model->selectedTitle(), "New conversation");

    ASSERT_TRUE(model->send("  what did we decide at kickoff?\n"));
    // At once: the question is shown and the model thinks, before anything was stored.
    EXPECT_EQ(contents(*model), std::vector<std::string> { "what did we decide at kickoff?" });
    EXPECT_EQ(model->phaseStatus(), QStringLiteral("Thinking…"));
    EXPECT_FALSE(model->send("a second question while the first runs"));

    rig.engine->waitForTurns(1);
    ASSERT_TRUE(rig.pumpUntil([&] { return model->selectedID().has_value(); }));
    EXPECT_EQ(*model->selectedID(), "C-new-1");
    EXPECT_EQ(rig.engine->lastConversation(), "C-new-1");
    rig.engine->release();
    ASSERT_TRUE(rig.pumpUntil([&] { return !model->thinking() && model->transcript()->messages().size() == 2; }));
    ASSERT_TRUE(rig.pumpUntil([&] { return model->selectedTitle() == "Kickoff decisions"; }));

    const std::vector<CorvelleUI::ZibboPhase> expectedPhases { CorvelleUI::ZibboPhase::idle(),
        CorvelleUI::ZibboPhase::thinkingWith("Thinking…"),
        CorvelleUI::ZibboPhase::thinkingWith("Searching your recordings…"),
        CorvelleUI::ZibboPhase::thinkingWith("Looking through your recordings…"), CorvelleUI::ZibboPhase::idle() };
    EXPECT_EQ(phases, expectedPhases);
    EXPECT_EQ(contents(*model),
        (std::vector<std::string> { "what did we decide at kickoff?", "We decided to ship the aha loop first." }));
    EXPECT_EQ(model->revealingMessageID(), std::optional<std::string>("R-1"));
    EXPECT_EQ(reveals.back(), std::optional<std::string>("R-1"));
    EXPECT_EQ(rig.titled, std::vector<std::string> { "C-new-1" });
    EXPECT_EQ(rig.engine->turns(), 1);
    EXPECT_EQ(rig.created, 1);
    EXPECT_TRUE(model->unsentQuestion().isEmpty());
    EXPECT_FALSE(model->isEmptyChat());
}

TEST(ZibboViewModelChat, TheInCallModelTitlesANewChatLiveCallAndReadsTheContextOnce)
{
    ChatRig rig;
    rig.liveLabel = "Meet · 3:07";
    auto model = rig.make(true);
    EXPECT_EQ(model->liveLabelText(), QStringLiteral("Meet · 3:07"));
    ASSERT_TRUE(model->send("what is the next step?"));
    EXPECT_EQ(rig.liveContextReads, 1);
    rig.engine->waitForTurns(1);
    ASSERT_TRUE(rig.pumpUntil([&] { return model->selectedID().has_value(); }));
    EXPECT_EQ(rig.store->conversation("C-new-1")->title, std::optional<std::string>("Live call"));
    EXPECT_EQ(rig.engine->lastLiveContext(), std::optional<std::string>("the call so far"));
    rig.engine->release();
    ASSERT_TRUE(rig.pumpUntil([&] { return !model->thinking(); }));
    rig.settle();
    EXPECT_EQ(rig.liveContextReads, 1);
    // A titled conversation keeps its title.
    EXPECT_EQ(model->selectedTitle(), "Live call");

    // Without a call the banner and the title go.
    rig.liveLabel.reset();
    model->refreshLiveLabel();
    EXPECT_TRUE(model->liveLabelText().isEmpty());
    model->startNewChat();
    ASSERT_TRUE(model->send("and now?"));
    rig.engine->waitForTurns(2);
    rig.engine->release();
    ASSERT_TRUE(rig.pumpUntil([&] { return !model->thinking(); }));
    rig.settle();
    EXPECT_EQ(model->selectedTitle(), "Kickoff decisions");
}

TEST(ZibboViewModelChat, SwitchingConversationMidTurnStoresAndTitlesTheAskedOneAndShowsTheChosenOne)
{
    ChatRig rig;
    rig.store->createConversation("C-asked", at(10));
    rig.store->createConversation("C-other", at(20));
    rig.store->appendMessage({ "O-1", "C-other", Role::user, "older question", at(30), {} });
    auto model = rig.make();
    model->selectConversation(std::string("C-asked"));
    ASSERT_TRUE(rig.pumpUntil([&] { return true; }));
    ASSERT_TRUE(model->send("question for the first"));
    rig.engine->waitForTurns(1);
    model->selectConversation(std::string("C-other"));
    ASSERT_TRUE(rig.pumpUntil([&] { return contents(*model) == std::vector<std::string> { "older question" }; }));
    rig.engine->release();
    ASSERT_TRUE(rig.pumpUntil([&] { return !model->thinking(); }));
    rig.settle();

    EXPECT_EQ(rig.store->messages("C-asked").size(), 2u);
    EXPECT_EQ(rig.titled, std::vector<std::string> { "C-asked" });
    EXPECT_EQ(model->selectedID(), std::optional<std::string>("C-other"));
    EXPECT_EQ(contents(*model), std::vector<std::string> { "older question" });
    // The shown conversation ends on a question: nothing to reveal.
    EXPECT_EQ(model->revealingMessageID(), std::nullopt);
}

TEST(ZibboViewModelChat, AFailedTurnShowsWhatTheStoreKeptAndHandsBackAQuestionItLost)
{
    struct Case {
        HeldEngine::Outcome outcome;
        std::vector<std::string> shown;
        QString unsent;
    };
    const Case cases[] {
        { HeldEngine::Outcome::failAfterQuestion, { "did it work?", CorvelleUI::ZibboChatRows::unreachableReplyText },
            QString() },
        { HeldEngine::Outcome::failBeforeQuestion, {}, QStringLiteral("did it work?") },
    };
    for (const auto& test : cases) {
        ChatRig rig;
        rig.engine->outcome = test.outcome;
        rig.store->createConversation("C-1", at(1));
        auto model = rig.make();
        model->selectConversation(std::string("C-1"));
        ASSERT_TRUE(model->send("did it work?"));
        rig.engine->waitForTurns(1);
        rig.engine->release();
        ASSERT_TRUE(rig.pumpUntil([&] { return !model->thinking(); }));
        rig.settle();
        EXPECT_EQ(contents(*model), test.shown);
        EXPECT_EQ(model->revealingMessageID(), std::nullopt);
        EXPECT_EQ(model->unsentQuestion(), test.unsent);
        EXPECT_TRUE(rig.titled.empty());
        // The next question clears what was handed back, and can be sent.
        EXPECT_TRUE(model->send("again"));
        EXPECT_TRUE(model->unsentQuestion().isEmpty());
        rig.engine->waitForTurns(2);
        rig.engine->release();
        ASSERT_TRUE(rig.pumpUntil([&] { return !model->thinking(); }));
    }
}

TEST(ZibboViewModelChat, AModelThatGoesMidTurnStopsItsTurnAndNothingLandsOnIt)
{
    ChatRig rig;
    auto model = rig.make();
    ASSERT_TRUE(model->send("long question"));
    rig.engine->waitForTurns(1);
    model.reset();
    ASSERT_TRUE(rig.pumpUntil([&] { return rig.engine->stopped_.load(); }));
    rig.settle();
    EXPECT_TRUE(rig.titled.empty());
}

TEST(ZibboViewModelChat, SelectingTheSameConversationAgainKeepsTheRevealAndALaterLoadWins)
{
    ChatRig rig;
    rig.store->createConversation("C-1", at(1));
    rig.store->appendMessage({ "A-1", "C-1", Role::assistant, "hello", at(2), {} });
    rig.store->createConversation("C-2", at(3));
    rig.store->appendMessage({ "B-1", "C-2", Role::user, "second", at(4), {} });
    auto model = rig.make();
    model->selectConversation(std::string("C-1"));
    ASSERT_TRUE(rig.pumpUntil([&] { return model->transcript()->messages().size() == 1; }));
    model->setRevealingMessageIDText(QStringLiteral("A-1"));
    model->selectConversation(std::string("C-1"));
    EXPECT_EQ(model->revealingMessageID(), std::optional<std::string>("A-1"));

    // Two selections in a row: only the second one's messages are shown.
    model->selectConversation(std::string("C-2"));
    EXPECT_EQ(model->revealingMessageID(), std::nullopt);
    model->startNewChat();
    model->selectConversation(std::string("C-2"));
    rig.settle();
    EXPECT_EQ(contents(*model), std::vector<std::string> { "second" });
    model->startNewChat();
    rig.settle();
    EXPECT_TRUE(model->transcript()->messages().empty());
    EXPECT_TRUE(model->isEmptyChat());
}

TEST(ZibboViewModelChat, CopyOpenAndExportGoThroughTheirServicesOnly)
{
    ChatRig rig;
    rig.store->createConversation("C-1", at(1));
    rig.store->renameConversation("C-1", "  Plans / Q3 ");
    rig.store->appendMessage({ "A-1", "C-1", Role::assistant, "**bold** <b>raw</b>", at(2),
        { Store::ZibboSource { "rec-9", "call", std::nullopt, at(3) } } });
    auto model = rig.make();
    model->selectConversation(std::string("C-1"));
    ASSERT_TRUE(rig.pumpUntil([&] { return model->selectedTitle() == "  Plans / Q3 "; }));

    EXPECT_TRUE(model->transcript()->copyMessage(QStringLiteral("A-1")));
    EXPECT_EQ(rig.copied, std::vector<std::string> { "**bold** <b>raw</b>" });
    rig.clipboardAccepts = false;
    EXPECT_FALSE(model->transcript()->copyMessage(QStringLiteral("A-1")));
    EXPECT_FALSE(model->transcript()->copyMessage(QStringLiteral("unknown")));

    model->transcript()->openSource(QStringLiteral("A-1"), 0);
    model->transcript()->openSource(QStringLiteral("A-1"), 1);
    model->transcript()->openSource(QStringLiteral("unknown"), 0);
    ASSERT_EQ(rig.opened.size(), 1u);
    EXPECT_EQ(rig.opened[0].id, "rec-9");

    EXPECT_EQ(model->transcript()->exportFileName(), QStringLiteral("Plans - Q3.md"));
    Support::Log::Capture log;
    EXPECT_FALSE(model->transcript()->exportConversation(QUrl(QStringLiteral("https://example.com/chat.md"))));
    EXPECT_TRUE(rig.exported.empty());
    QSignalSpy exportFailed(model->transcript(), &ZibboTranscript::exportFailed);
    EXPECT_TRUE(model->transcript()->exportConversation(QUrl::fromLocalFile(QStringLiteral("/tmp/chat.md"))));
    ASSERT_TRUE(rig.pumpUntil([&] {
        const std::lock_guard lock(rig.titledMutex);
        return rig.exported.size() == 1;
    }));
    EXPECT_EQ(rig.exported[0].first, "/tmp/chat.md");
    EXPECT_NE(rig.exported[0].second.find("**bold** <b>raw</b>"), std::string::npos);
    rig.exportFailure = "Permission denied";
    EXPECT_TRUE(model->transcript()->exportConversation(QUrl::fromLocalFile(QStringLiteral("/root/chat.md"))))
        << "the write runs off the UI thread";
    ASSERT_TRUE(rig.pumpUntil([&] { return exportFailed.count() == 1; }));
    EXPECT_TRUE(log.contains("Corvelle assistant: export failed path=/root/chat.md reason=Permission denied"));

    model->startNewChat();
    EXPECT_EQ(model->transcript()->exportFileName(), QStringLiteral("New conversation.md"));
}

TEST(ZibboViewModelChat, ALongConversationShowsItsNewestPageThenOlderPagesAboveAndATurnKeepsThem)
{
    ChatRig rig;
    rig.store->createConversation("C-long", at(1));
    for (int i = 0; i < 250; ++i) {
        rig.store->appendMessage({ "M-" + std::to_string(1000 + i), "C-long", i % 2 ? Role::assistant : Role::user,
            "message " + std::to_string(i), at(10 + i), {} });
    }
    auto model = rig.make();
    model->selectConversation(std::string("C-long"));
    ASSERT_TRUE(rig.pumpUntil([&] { return model->transcript()->messages().size() == 100; }));
    EXPECT_EQ(model->transcript()->messages().front().content, "message 150");
    EXPECT_EQ(model->transcript()->messages().back().content, "message 249");
    EXPECT_TRUE(model->transcript()->hasOlderMessages());
    int inserted = 0, removed = 0;
    QObject::connect(model->transcript()->chatRows(), &QAbstractItemModel::rowsInserted,
        [&](const QModelIndex&, int first, int last) { inserted += last - first + 1; });
    QObject::connect(model->transcript()->chatRows(), &QAbstractItemModel::rowsRemoved,
        [&](const QModelIndex&, int first, int last) { removed += last - first + 1; });

    model->transcript()->loadOlderMessages();
    model->transcript()->loadOlderMessages();
    ASSERT_TRUE(rig.pumpUntil([&] { return model->transcript()->messages().size() == 200; }));
    rig.settle();
    EXPECT_EQ(model->transcript()->messages().size(), 200u) << "a second ask while one runs is not a second page";
    EXPECT_EQ(model->transcript()->messages().front().content, "message 50");
    model->transcript()->loadOlderMessages();
    ASSERT_TRUE(rig.pumpUntil([&] { return model->transcript()->messages().size() == 250; }));
    EXPECT_FALSE(model->transcript()->hasOlderMessages());
    EXPECT_EQ(model->transcript()->messages().front().content, "message 0");
    model->transcript()->loadOlderMessages();
    rig.settle();
    EXPECT_EQ(model->transcript()->messages().size(), 250u);
    EXPECT_EQ(inserted, 150);
    EXPECT_EQ(removed, 0);

    ASSERT_TRUE(model->send("and after all that?"));
    rig.engine->waitForTurns(1);
    rig.engine->release();
    ASSERT_TRUE(rig.pumpUntil([&] { return !model->thinking() && model->transcript()->messages().size() == 252; }));
    EXPECT_EQ(model->transcript()->messages().front().content, "message 0");
    EXPECT_EQ(model->transcript()->chatRows()->count(), 252);
    EXPECT_FALSE(model->transcript()->hasOlderMessages());
}

TEST(ZibboViewModelChat, AModelWithoutServicesIsInert)
{
    ZibboViewModel model(ZibboViewModel::DraftActions {});
    model.selectConversation(std::string("C-1"));
    EXPECT_TRUE(model.send("hello"));
    EXPECT_FALSE(model.thinking());
    EXPECT_EQ(model.unsentQuestion(), QStringLiteral("hello"));
    EXPECT_FALSE(model.transcript()->copyMessage(QStringLiteral("x")));
    EXPECT_FALSE(model.transcript()->exportConversation(QUrl::fromLocalFile(QStringLiteral("/tmp/x.md"))));
    EXPECT_TRUE(model.liveLabelText().isEmpty());
}

// ---- Rows ----

namespace {

ZibboMessage message(const std::string& id, Role role, Support::Date createdAt, std::string content = "text")
{
    return ZibboMessage { id, "C-1", role, std::move(content), createdAt, {} };
}

} // namespace

TEST(ZibboChatRows, RunsBreakOnTheSenderOrTheLocalDayAndDaysAreLabelledFromNow)
{
    using CorvelleUI::ZibboChatRows::Spacing;
    const auto calendar = Support::Calendar::named("Europe/Berlin");
    const auto now = calendar.date(2026, 3, 5, 9, 0);
    struct Case {
        const char* name;
        std::vector<ZibboMessage> messages;
        std::vector<Spacing> spacings;
        std::vector<std::optional<std::string>> dayLabels;
    };
    const Case cases[] {
        { "empty", {}, {}, {} },
        { "user, assistant, assistant on one day",
            { message("1", Role::user, calendar.date(2026, 3, 5, 8, 0)),
                message("2", Role::assistant, calendar.date(2026, 3, 5, 8, 1)),
                message("3", Role::assistant, calendar.date(2026, 3, 5, 8, 2)) },
            { Spacing::first, Spacing::senderChange, Spacing::grouped }, { "Today", std::nullopt, std::nullopt } },
        { "one sender an hour apart",
            { message("1", Role::user, calendar.date(2026, 3, 4, 10, 0)),
                message("2", Role::user, calendar.date(2026, 3, 4, 11, 0)) },
            { Spacing::first, Spacing::grouped }, { "Yesterday", std::nullopt } },
        { "one sender either side of local midnight",
            { message("1", Role::user, calendar.date(2026, 3, 3, 23, 59)),
                message("2", Role::user, calendar.date(2026, 3, 4, 0, 1)) },
            { Spacing::first, Spacing::senderChange }, { "3 Mar", "Yesterday" } },
        { "5, 4 and 3 March",
            { message("1", Role::user, calendar.date(2026, 3, 3, 12, 0)),
                message("2", Role::user, calendar.date(2026, 3, 4, 12, 0)),
                message("3", Role::user, calendar.date(2026, 3, 5, 8, 0)) },
            { Spacing::first, Spacing::senderChange, Spacing::senderChange }, { "3 Mar", "Yesterday", "Today" } },
        { "a week-long gap in one day's run is no break",
            { message("1", Role::assistant, calendar.date(2026, 2, 20, 0, 0)),
                message("2", Role::assistant, calendar.date(2026, 2, 20, 23, 59)) },
            { Spacing::first, Spacing::grouped }, { "20 Feb", std::nullopt } },
    };
    for (const auto& test : cases) {
        const auto rows = CorvelleUI::ZibboChatRows::makeChatRows(test.messages, now, calendar);
        ASSERT_EQ(rows.size(), test.messages.size()) << test.name;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].spacing, test.spacings[i]) << test.name << " row " << i;
            EXPECT_EQ(rows[i].isFirstOfRun, test.spacings[i] != Spacing::grouped) << test.name << " row " << i;
            EXPECT_EQ(rows[i].dayLabel, test.dayLabels[i]) << test.name << " row " << i;
        }
    }
}

TEST(ZibboChatRows, TimesDatesAndSourceTitlesReadInEnglish)
{
    const auto calendar = Support::Calendar::named("America/New_York");
    struct Case {
        Support::Date date;
        const char* time;
        const char* sourceDate;
    };
    const Case cases[] {
        { calendar.date(2026, 3, 3, 21, 5), "9:05 PM", "03 Mar" },
        { calendar.date(2026, 12, 25, 0, 0), "12:00 AM", "25 Dec" },
        { calendar.date(2026, 7, 1, 12, 30), "12:30 PM", "01 Jul" },
        { calendar.date(2026, 1, 9, 9, 59), "9:59 AM", "09 Jan" },
    };
    for (const auto& test : cases) {
        EXPECT_EQ(CorvelleUI::ZibboChatRows::timeLabel(test.date, calendar), test.time);
        EXPECT_EQ(CorvelleUI::ZibboChatRows::sourceDateLabel(test.date, calendar), test.sourceDate);
    }
    const auto titled = [](std::optional<std::string> title) {
        return CorvelleUI::ZibboChatRows::sourceTitle({ "id", "note", std::move(title), {} });
    };
    EXPECT_EQ(titled(std::nullopt), "Untitled");
    EXPECT_EQ(titled("   \t"), "Untitled");
    EXPECT_EQ(titled("  Kickoff \t"), "Kickoff");
    EXPECT_EQ(titled("\nKickoff\n"), "\nKickoff\n");
    EXPECT_EQ(titled("<b>שלום</b> &amp;"), "<b>שלום</b> &amp;");
}

TEST(ZibboChatRowsModel, UpdatesRowsByIdWithoutResettingAndPassesTheModelTester)
{
    CorvelleUI::ZibboChatRowsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto calendar = Support::Calendar::named("UTC");
    const auto now = at(100000);
    int resets = 0, inserted = 0, removed = 0, changed = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted,
        [&](const QModelIndex&, int first, int last) { inserted += last - first + 1; });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
        [&](const QModelIndex&, int first, int last) { removed += last - first + 1; });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { ++changed; });

    auto question = message("Q", Role::user, at(99000), "what did we decide?\u202E evil");
    model.setRows(CorvelleUI::ZibboChatRows::makeChatRows({ question }, now, calendar), calendar);
    auto reply = message("R", Role::assistant, at(99001), CorvelleUI::ZibboChatRows::unreachableReplyText);
    model.setRows(CorvelleUI::ZibboChatRows::makeChatRows({ question, reply }, now, calendar), calendar);
    EXPECT_EQ(inserted, 2);
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(resets, 0);

    const auto row
        = [&](int i, CorvelleUI::ZibboChatRowsModel::Roles role) { return model.data(model.index(i), role); };
    using Roles = CorvelleUI::ZibboChatRowsModel;
    EXPECT_EQ(row(0, Roles::ContentRole).toString(), QString::fromUtf8("what did we decide?\u202E evil"));
    EXPECT_EQ(row(0, Roles::RoleRole).toString(), QStringLiteral("user"));
    EXPECT_EQ(row(0, Roles::DayLabelRole).toString(), QStringLiteral("Today"));
    EXPECT_EQ(row(1, Roles::SpacingRole).toString(), QStringLiteral("senderChange"));
    EXPECT_TRUE(row(1, Roles::ErrorReplyRole).toBool());
    EXPECT_FALSE(row(0, Roles::ErrorReplyRole).toBool());

    // The question replaced by its stored twin with new text: one row changes in place.
    question.content = "edited";
    model.setRows(CorvelleUI::ZibboChatRows::makeChatRows({ question, reply }, now, calendar), calendar);
    EXPECT_EQ(changed, 1);
    // Another conversation: the rows go and come.
    model.setRows(
        CorvelleUI::ZibboChatRows::makeChatRows({ message("X", Role::user, at(5)) }, now, calendar), calendar);
    EXPECT_EQ(removed, 2);
    EXPECT_EQ(inserted, 3);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(model.count(), 1);
}

TEST(ZibboChatRowsModel, FiveThousandMessagesArriveAsOneInsertAndOneMoreAsOneRow)
{
    CorvelleUI::ZibboChatRowsModel model;
    const auto calendar = Support::Calendar::named("UTC");
    std::vector<ZibboMessage> messages;
    for (int i = 0; i < 5000; ++i) {
        messages.push_back(message("M-" + std::to_string(i), i % 2 ? Role::assistant : Role::user, at(i * 60.0)));
    }
    int inserts = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++inserts; });
    model.setRows(CorvelleUI::ZibboChatRows::makeChatRows(messages, at(400000), calendar), calendar);
    messages.push_back(message("M-last", Role::user, at(400000)));
    model.setRows(CorvelleUI::ZibboChatRows::makeChatRows(messages, at(400000), calendar), calendar);
    EXPECT_EQ(inserts, 2);
    EXPECT_EQ(model.count(), 5001);
    EXPECT_EQ(model.data(model.index(5000), CorvelleUI::ZibboChatRowsModel::MessageIdRole).toString(),
        QStringLiteral("M-last"));
}
