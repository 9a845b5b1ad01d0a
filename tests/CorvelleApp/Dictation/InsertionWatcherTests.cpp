#include "CorvelleApp/Dictation/InsertionWatcher.h"

#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "CorvelleApp/Dictation/FakeFocusedFieldReader.h"
#include "Support/Clock.h"
#include "Support/Log.h"
#include "Support/MainQueue.h"

using AppCore::CorrectionPair;
using CorvelleApp::FakeFocusedFieldReader;
using CorvelleApp::InsertionWatcher;

namespace {

const std::string sentence = "send the update to quorrela by friday";
const std::string corrected = "send the update to Quorella by friday";

// The watcher on a fake field and a manual clock; the test's thread plays the UI thread.
struct WatcherRig {
    explicit WatcherRig(FakeFocusedFieldReader::Setup setup = { .value = sentence })
        : reader(std::make_shared<FakeFocusedFieldReader>(std::move(setup)))
    {
        watcher->setOnPairs([this](const std::vector<CorrectionPair>& pairs) { emitted.push_back(pairs); });
    }

    // Lets the watcher's queue run what is due.
    void settle()
    {
        queue->sync([] {});
    }
    void advance(double seconds)
    {
        clock->advance(std::chrono::round<Support::Clock::Duration>(std::chrono::duration<double>(seconds)));
        settle();
    }
    void insert(const std::string& text)
    {
        watcher->watchInsert(text);
        settle();
    }
    // Inserts `text`, and arms the window after the settle time.
    void insertAndArm(const std::string& text = sentence)
    {
        insert(text);
        advance(1.0);
    }
    void edit(const std::string& value)
    {
        reader->userEdits(value);
        settle();
    }
    std::vector<std::vector<CorrectionPair>> delivered()
    {
        mainQueue->drain();
        return emitted;
    }
    InsertionWatcher::State state()
    {
        return queue->sync([this] { return watcher->state(); });
    }
    std::vector<std::string> watchLines() const
    {
        std::vector<std::string> lines;
        for (const auto& line : log.lines()) {
            if (line.find("dictwatch") != std::string::npos) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    Support::Log::Capture log;
    std::shared_ptr<Support::ManualClock> clock = std::make_shared<Support::ManualClock>();
    std::shared_ptr<Support::SerialQueue> queue = std::make_shared<Support::SerialQueue>("test.dictwatch", clock);
    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::shared_ptr<FakeFocusedFieldReader> reader;
    std::shared_ptr<InsertionWatcher> watcher = InsertionWatcher::create(reader, {}, queue, mainQueue);
    std::vector<std::vector<CorrectionPair>> emitted;
};

const std::vector<CorrectionPair> quorellaPair { { "quorrela", "Quorella" } };

// The fake field, with the thread of every call kept: the watcher compares the texts right after
// reading them, in the same piece of work, so the readers' thread is where the comparison ran.
class ThreadRecordingReader final : public CorvelleApp::FocusedFieldReading {
public:
    explicit ThreadRecordingReader(std::shared_ptr<FakeFocusedFieldReader> inner)
        : inner_(std::move(inner))
    {
    }
    std::set<std::thread::id> threads() const
    {
        std::lock_guard lock(mutex_);
        return threads_;
    }

    bool captureFocusedField() override { return seen(), inner_->captureFocusedField(); }
    void releaseField() override { seen(), inner_->releaseField(); }
    std::optional<std::int64_t> selectionLocation() override { return seen(), inner_->selectionLocation(); }
    std::optional<std::int64_t> characterCount() override { return seen(), inner_->characterCount(); }
    std::optional<std::string> fullValue() override { return seen(), inner_->fullValue(); }
    std::optional<std::string> stringInRange(std::int64_t location, std::int64_t length) override
    {
        return seen(), inner_->stringInRange(location, length);
    }
    bool startObserving(std::function<void()> onValueChanged, std::function<void()> onFocusChanged) override
    {
        return seen(), inner_->startObserving(std::move(onValueChanged), std::move(onFocusChanged));
    }
    void stopObserving() override { seen(), inner_->stopObserving(); }

private:
    void seen()
    {
        std::lock_guard lock(mutex_);
        threads_.insert(std::this_thread::get_id());
    }

    const std::shared_ptr<FakeFocusedFieldReader> inner_;
    mutable std::mutex mutex_;
    std::set<std::thread::id> threads_;
};

} // namespace

TEST(InsertionWatcher, ReadsAndComparesOnItsOwnQueueAndHandsOnlyThePairsToTheUIThread)
{
    WatcherRig rig;
    const auto reader = std::make_shared<ThreadRecordingReader>(rig.reader);
    const auto watcher = InsertionWatcher::create(reader, {}, rig.queue, rig.mainQueue);
    std::vector<std::vector<CorrectionPair>> pairs;
    std::set<std::thread::id> handlerThreads;
    watcher->setOnPairs([&](const std::vector<CorrectionPair>& learnt) {
        pairs.push_back(learnt);
        handlerThreads.insert(std::this_thread::get_id());
    });

    watcher->watchInsert(sentence);
    rig.settle();
    rig.advance(1.0);
    rig.edit(corrected);
    rig.advance(4.0);
    EXPECT_TRUE(rig.log.contains("Corvelle dictwatch: window closed, 1 candidate pair(s)"));
    EXPECT_TRUE(pairs.empty()) << "the UI thread has run nothing yet";

    rig.mainQueue->drain();
    EXPECT_EQ(pairs, std::vector<std::vector<CorrectionPair>> { quorellaPair });
    EXPECT_EQ(handlerThreads, std::set<std::thread::id> { std::this_thread::get_id() });
    const auto readers = reader->threads();
    EXPECT_EQ(readers.size(), 1U);
    EXPECT_FALSE(readers.contains(std::this_thread::get_id()));
}

TEST(InsertionWatcher, ResolvesEarlyFourSecondsAfterTheLastEditAndWatchesNoFurther)
{
    WatcherRig rig;
    rig.insert(sentence);
    EXPECT_EQ(rig.state(), InsertionWatcher::State::settling);
    rig.advance(0.9);
    EXPECT_EQ(rig.state(), InsertionWatcher::State::settling);
    rig.advance(0.1);
    EXPECT_EQ(rig.state(), InsertionWatcher::State::watching);
    EXPECT_TRUE(rig.log.contains("Corvelle dictwatch: armed at 0+37 observer=ax"));

    // Each edit postpones the resolve.
    rig.edit("send the update to Quorela by friday");
    rig.advance(3.0);
    rig.edit(corrected);
    rig.advance(3.9);
    EXPECT_TRUE(rig.delivered().empty());
    rig.advance(0.1);
    EXPECT_EQ(rig.watchLines(),
        (std::vector<std::string> { "Corvelle dictwatch: armed at 0+37 observer=ax",
            "Corvelle dictwatch: settled after the last edit \u2014 resolving early",
            "Corvelle dictwatch: window closed, 1 candidate pair(s)" }));
    EXPECT_EQ(rig.delivered(), std::vector<std::vector<CorrectionPair>> { quorellaPair });
    EXPECT_EQ(rig.state(), InsertionWatcher::State::idle);
    EXPECT_FALSE(rig.reader->captured());

    // Later edits of the same field, and the two minutes, bring nothing more.
    rig.edit("send the update to Quorellas by friday");
    rig.advance(130);
    EXPECT_EQ(rig.delivered().size(), 1U);
    EXPECT_EQ(rig.watchLines().size(), 3U);
}

TEST(InsertionWatcher, LocatesTheInsertedTextOrGivesUpOnTheRegion)
{
    const std::string unreadable = "Corvelle dictwatch: region unreadable \u2014 learning off for this insert";
    struct Case {
        const char* what;
        std::string value;
        std::optional<std::int64_t> caret;
        std::string dictated;
        std::string expected;
        std::function<void(FakeFocusedFieldReader::Setup&)> setup = nullptr;
    };
    const std::string pad(100, 'x');
    const std::vector<Case> cases {
        { "just before the caret", "Hello " + sentence, std::nullopt, sentence,
            "Corvelle dictwatch: armed at 6+37 observer=ax" },
        { "the caret moved on", "Hi " + sentence + " and more", std::nullopt, sentence,
            "Corvelle dictwatch: armed at 3+37 observer=ax" },
        { "the application added text before the caret", sentence + "\n", std::nullopt, sentence,
            "Corvelle dictwatch: armed at 0+37 observer=ax" },
        { "the first of two occurrences in the window", "ok ok ok!", std::nullopt, "ok",
            "Corvelle dictwatch: armed at 0+2 observer=ax" },
        { "accents and an emoji count one each", "é call 😀 mom", std::nullopt, "call 😀 mom",
            "Corvelle dictwatch: armed at 2+10 observer=ax" },
        { "the capitalisation changed", "Send the update to quorrela by friday", std::nullopt, sentence, unreadable },
        { "the spacing changed", "send the  update to quorrela by friday", std::nullopt, sentence, unreadable },
        { "longer than the field", "send", std::nullopt, sentence, unreadable },
        { "the caret before the start, the text absent", sentence + pad, 0, "absent words", unreadable },
        { "the text past the padded window", pad + "needle", 0, "needle", unreadable },
        { "the caret cannot be read", sentence, std::nullopt, sentence, unreadable,
            [](auto& setup) { setup.caretReadable = false; } },
        { "the count cannot be read", sentence, std::nullopt, sentence, unreadable,
            [](auto& setup) { setup.countReadable = false; } },
        { "no range can be read", sentence, std::nullopt, sentence, unreadable,
            [](auto& setup) { setup.rangesReadable = false; } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeFocusedFieldReader::Setup setup { .value = c.value, .caret = c.caret };
        if (c.setup) {
            c.setup(setup);
        }
        WatcherRig rig(setup);
        rig.insertAndArm(c.dictated);
        ASSERT_EQ(rig.watchLines(), std::vector<std::string> { c.expected });
        if (c.expected == unreadable) {
            EXPECT_EQ(rig.state(), InsertionWatcher::State::idle);
            EXPECT_FALSE(rig.reader->captured());
        }
    }
}

TEST(InsertionWatcher, ArmsNothingForTextWithoutALetterOrNumberAndNothingWithoutAFocusedField)
{
    for (const std::string text : { "", " ", "…!?", "— , ." }) {
        SCOPED_TRACE(text);
        WatcherRig rig;
        rig.insertAndArm(text);
        EXPECT_TRUE(rig.watchLines().empty());
        const auto calls = rig.reader->calls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "capture"), 0);
    }
    WatcherRig rig({ .value = sentence, .focused = false });
    rig.insertAndArm("7");
    EXPECT_EQ(rig.watchLines(),
        std::vector<std::string> { "Corvelle dictwatch: no focused element \u2014 learning off for this insert" });
    EXPECT_EQ(rig.state(), InsertionWatcher::State::idle);
}

TEST(InsertionWatcher, ASecondInsertClosesTheFirstWindowBeforeAnythingElse)
{
    for (const std::string second : { "??", "and one more thing" }) {
        SCOPED_TRACE(second);
        WatcherRig rig;
        rig.insertAndArm();
        rig.edit(corrected);
        rig.insert(second);
        EXPECT_EQ(rig.delivered(), std::vector<std::vector<CorrectionPair>> { quorellaPair });
        const auto lines = rig.watchLines();
        ASSERT_GE(lines.size(), 2U);
        EXPECT_EQ(lines[1], "Corvelle dictwatch: window closed, 1 candidate pair(s)");
        const auto calls = rig.reader->calls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "capture"), second == "??" ? 1 : 2);
    }
    // A second insert while the first still settles closes it without reading anything.
    WatcherRig rig;
    rig.insert(sentence);
    rig.insert("and one more thing");
    rig.advance(1.0);
    EXPECT_EQ(rig.watchLines().size(), 1U);
    EXPECT_TRUE(rig.delivered().empty());
}

TEST(InsertionWatcher, APollOnlyNoticesTheChangeTheWindowsEndResolvesIt)
{
    WatcherRig rig({ .value = sentence, .valueObservable = false });
    rig.insertAndArm();
    EXPECT_TRUE(rig.log.contains("Corvelle dictwatch: armed at 0+37 observer=poll"));
    rig.edit(corrected);
    const auto readsBefore = rig.reader->rangeReads();
    rig.advance(1.5);
    EXPECT_EQ(rig.reader->rangeReads(), readsBefore + 1) << "the first poll reads the anchor";
    rig.advance(1.5);
    EXPECT_EQ(rig.reader->rangeReads(), readsBefore + 1) << "once noticed, polls read nothing";
    rig.advance(60);
    EXPECT_TRUE(rig.delivered().empty()) << "a poll never resolves early";
    rig.advance(57);
    EXPECT_EQ(rig.watchLines(),
        (std::vector<std::string> { "Corvelle dictwatch: armed at 0+37 observer=poll",
            "Corvelle dictwatch: 2min window over", "Corvelle dictwatch: window closed, 1 candidate pair(s)" }));
    EXPECT_EQ(rig.delivered(), std::vector<std::vector<CorrectionPair>> { quorellaPair });
}

TEST(InsertionWatcher, AFocusMoveClosesTheWindowWithTheEditsSoFar)
{
    WatcherRig rig;
    rig.insertAndArm();
    rig.edit(corrected);
    rig.reader->moveFocus();
    rig.settle();
    EXPECT_EQ(rig.watchLines(),
        (std::vector<std::string> { "Corvelle dictwatch: armed at 0+37 observer=ax",
            "Corvelle dictwatch: focus moved \u2014 window closes",
            "Corvelle dictwatch: window closed, 1 candidate pair(s)" }));
    EXPECT_EQ(rig.delivered().size(), 1U);
    // The edit-settle timer of the closed window never fires.
    rig.advance(5);
    EXPECT_EQ(rig.watchLines().size(), 3U);
}

TEST(InsertionWatcher, AWindowWithoutChangesEndsSilently)
{
    WatcherRig rig;
    rig.insertAndArm();
    rig.advance(120);
    EXPECT_EQ(rig.watchLines(),
        (std::vector<std::string> {
            "Corvelle dictwatch: armed at 0+37 observer=ax", "Corvelle dictwatch: 2min window over" }));
    EXPECT_TRUE(rig.delivered().empty());
    EXPECT_EQ(rig.state(), InsertionWatcher::State::idle);
}

TEST(InsertionWatcher, EditsWithoutPairsKeepTheWindowOpenAndCloseItWithZero)
{
    WatcherRig rig;
    rig.insertAndArm();
    // Only the capitals and the punctuation changed: nothing to learn.
    rig.edit("Send the update to quorrela by Friday.");
    rig.advance(4);
    EXPECT_TRUE(rig.log.contains("Corvelle dictwatch: settle re-read found no pairs \u2014 window stays open"));
    EXPECT_EQ(rig.state(), InsertionWatcher::State::watching);
    rig.advance(120);
    EXPECT_TRUE(rig.log.contains("Corvelle dictwatch: window closed, 0 candidate pair(s)"));
    EXPECT_TRUE(rig.delivered().empty());
}

TEST(InsertionWatcher, ComparesTheWholeValueOnlyUpToTwentyThousandCharacters)
{
    // The user pastes a long text before the sentence, so the padded region around the old anchor
    // no longer holds it: only the whole value can place it.
    struct Case {
        std::size_t total;
        bool learns;
    };
    for (const auto& c : { Case { 20000, true }, Case { 20001, false } }) {
        SCOPED_TRACE(c.total);
        WatcherRig rig;
        rig.insertAndArm();
        rig.edit(std::string(c.total - corrected.size() - 1, 'x') + " " + corrected);
        rig.advance(4);
        if (c.learns) {
            EXPECT_EQ(rig.delivered(), std::vector<std::vector<CorrectionPair>> { quorellaPair });
        } else {
            EXPECT_TRUE(rig.log.contains("window stays open"));
            EXPECT_TRUE(rig.delivered().empty());
        }
    }
}
