#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include "CorvelleUI/Settings/DictionarySettingsModel.h"
#include "CorvelleUI/Settings/DictionaryWordRule.h"
#include "Store/CachedDictionaryStore.h"
#include "Store/MemoryStore.h"
#include "Support/Clock.h"
#include "Support/MainQueue.h"
#include "Support/SerialQueue.h"

// The suite compiles a few files to an object; this file's helpers keep their own names.
namespace DictionarySettingsModelTests {

namespace {

using AppCore::DictionaryEntry;
using CorvelleUI::DictionarySettingsModel;
using Kind = DictionaryEntry::Kind;
using Source = DictionaryEntry::Source;

DictionaryEntry entry(std::string id, std::optional<std::string> wrong, std::string right, double createdAt = 0,
    Source source = Source::manual, bool starred = false, bool rejected = false)
{
    const auto kind = wrong ? Kind::replacement : Kind::vocab;
    return DictionaryEntry(std::move(id), std::move(wrong), std::move(right), kind, source, 0, 0, starred, rejected,
        Support::Date::fromSecondsSince1970(createdAt), std::nullopt);
}

// A dictionary in memory whose reads and writes can be made to fail, and which fails any call
// made on the thread that plays the UI thread (the test's), counting those.
class FallibleDictionary final : public Store::DictionaryStore {
public:
    std::vector<DictionaryEntry> dictionaryEntries() override
    {
        enter();
        if (failReads) {
            throw std::runtime_error("disk I/O error");
        }
        return memory.dictionaryEntries();
    }
    void saveDictionaryEntry(const DictionaryEntry& saved) override
    {
        enter();
        if (failWrites) {
            throw std::runtime_error("database is locked");
        }
        memory.saveDictionaryEntry(saved);
    }
    void deleteDictionaryEntry(const std::string& id) override
    {
        enter();
        if (failWrites) {
            throw std::runtime_error("database is locked");
        }
        memory.deleteDictionaryEntry(id);
    }
    void markDictionaryApplied(const std::string& id) override { memory.markDictionaryApplied(id); }
    void rejectCorrection(const std::optional<std::string>& wrong, const std::string& right) override
    {
        memory.rejectCorrection(wrong, right);
    }

    std::atomic<bool> failReads = false;
    std::atomic<bool> failWrites = false;
    std::atomic<int> callsOnUIThread = 0;
    std::atomic<int> calls = 0;
    Store::MemoryStore memory;

private:
    void enter()
    {
        ++calls;
        if (std::this_thread::get_id() == uiThread_) {
            ++callsOnUIThread;
            throw std::logic_error("a store call on the UI thread");
        }
    }
    const std::thread::id uiThread_ = std::this_thread::get_id();
};

// The model over that dictionary, its store calls on a real serial worker, its results on a
// main queue the test drains as the UI thread.
struct ModelFixture {
    explicit ModelFixture(std::vector<DictionaryEntry> seeded = {}, bool withStore = true)
    {
        for (const auto& seed : seeded) {
            store->memory.saveDictionaryEntry(seed);
        }
        model = std::make_unique<DictionarySettingsModel>(DictionarySettingsModel::Services {
            .store = withStore ? store : nullptr, .worker = worker, .mainQueue = mainQueue, .clock = clock });
        settle();
    }
    // Lets the worker finish what it was given and delivers its results.
    void settle()
    {
        worker->sync([] {});
        mainQueue->drain();
    }
    QStringList listedWords() const
    {
        QStringList words;
        const auto* rows = model->visibleEntries();
        for (int row = 0; row < rows->count(); ++row) {
            words.append(rows->valueAt(row, QStringLiteral("rightWord")).toString());
        }
        return words;
    }
    std::vector<DictionaryEntry> stored() { return store->memory.dictionaryEntries(); }
    void draft(const std::string& wrong, const std::string& right)
    {
        model->setDraftWrong(wrong);
        model->setDraftRight(right);
    }

    std::shared_ptr<FallibleDictionary> store = std::make_shared<FallibleDictionary>();
    std::shared_ptr<Support::SerialQueue> worker = std::make_shared<Support::SerialQueue>("test.dictionary");
    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::shared_ptr<Support::ManualClock> clock
        = std::make_shared<Support::ManualClock>(Support::Date::fromSecondsSince1970(1'700'000'000));
    std::unique_ptr<DictionarySettingsModel> model;
};

std::string repeated(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

} // namespace

TEST(DictionaryWordRule, TakesSingleLinesOfAtMostAHundredUserPerceivedCharacters)
{
    struct Case {
        const char* what;
        std::string word;
        bool taken;
    };
    const std::vector<Case> cases {
        { "the empty word", "", true },
        { "a plain word", "Quorella", true },
        { "100 letters", repeated("a", 100), true },
        { "101 letters", repeated("a", 101), false },
        // Each is two code points and three bytes, one user-perceived character.
        { "100 accented letters written with a combining mark", repeated("e\u0301", 100), true },
        { "101 accented letters written with a combining mark", repeated("e\u0301", 101), false },
        { "100 emoji with a skin tone", repeated("\U0001F44D\U0001F3FD", 100), true },
        { "10 000 characters", repeated("x", 10'000), false },
        { "a tab inside", "quo\trella", false },
        { "a line break inside", "quo\nrella", false },
        { "a carriage return inside", "quo\rrella", false },
        { "a bell", "quo\arella", false },
        { "a delete character", "quo\x7Frella", false },
        { "a next-line control", "quo\u0085rella", false },
        { "a line separator", "quo\u2028rella", false },
        { "a paragraph separator", "quo\u2029rella", false },
        { "a right-to-left override", "quo\u202Erella", false },
        { "a directional isolate", "quo\u2067rella", false },
        { "right-to-left text", "\u05E9\u05DC\u05D5\u05DD", true },
        { "markup", "<b>bold</b>", true },
        { "an ampersand", "R&D", true },
        { "inner spaces", "New York", true },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CorvelleUI::DictionaryWordRule::takes(c.word), c.taken) << c.what;
    }
    EXPECT_EQ(CorvelleUI::DictionaryWordRule::trimmedWord(" \t Quorella\u00A0 "), "Quorella");
    EXPECT_EQ(CorvelleUI::DictionaryWordRule::trimmedWord("Quorella\n"), "Quorella\n") << "line breaks stay";
}

TEST(DictionarySettingsModel, ARefusedWordInEitherFieldKeepsAddDimmedWithItsLineAndSavesNothing)
{
    struct Case {
        const char* what;
        std::string wrong;
        std::string right;
        bool canSave;
        bool refused;
    };
    const std::vector<Case> cases {
        { "a right word of 100 characters", "", repeated("e\u0301", 100), true, false },
        { "a right word of 101 characters", "", repeated("e\u0301", 101), false, true },
        { "a heard form of 101 characters", repeated("a", 101), "Quorella", false, true },
        { "a tab in the right word", "", "Quo\trella", false, true },
        { "a line break in the heard form", "quor\nrela", "Quorella", false, true },
        { "a bell in the right word", "", "Quo\arella", false, true },
        { "spaces and tabs around the word", " \t", "\tQuorella  ", true, false },
        { "only spaces as the right word", "quorrela", "   ", false, false },
        { "a right word of 10 000 characters", "", repeated("x", 10'000), false, true },
    };
    for (const auto& c : cases) {
        ModelFixture fixture;
        fixture.draft(c.wrong, c.right);
        EXPECT_EQ(fixture.model->canSave(), c.canSave) << c.what;
        EXPECT_EQ(fixture.model->wordRuleLine().toStdString(),
            c.refused ? "Words are single lines of at most 100 characters." : "")
            << c.what;
        fixture.model->saveDraft();
        fixture.settle();
        EXPECT_EQ(fixture.stored().size(), c.canSave ? 1U : 0U) << c.what;
        if (!c.canSave) {
            EXPECT_EQ(fixture.model->draftRight(), c.right) << c.what << ": the draft stays as typed";
        }
    }
}

TEST(DictionarySettingsModel, AddsTrimmedManualEntriesWhoseKindFollowsTheHeardForm)
{
    ModelFixture fixture;
    fixture.draft("  \t", " Quorella\t");
    fixture.model->saveDraft();
    fixture.settle();
    fixture.draft(" quorrela ", "Quorella");
    fixture.model->saveDraft();
    fixture.settle();

    const auto stored = fixture.stored();
    ASSERT_EQ(stored.size(), 2U) << "the same word twice is two entries";
    EXPECT_NE(stored[0].id, stored[1].id);
    for (const auto& saved : stored) {
        EXPECT_EQ(saved.right, "Quorella");
        EXPECT_EQ(saved.source, Source::manual);
        EXPECT_EQ(saved.id.size(), 36U);
        EXPECT_EQ(saved.createdAt, fixture.clock->now());
        EXPECT_FALSE(saved.starred);
        EXPECT_FALSE(saved.lastUsedAt.has_value());
    }
    const auto vocab = std::find_if(stored.begin(), stored.end(), [](const auto& e) { return !e.wrong; });
    const auto replacement = std::find_if(stored.begin(), stored.end(), [](const auto& e) { return e.wrong; });
    ASSERT_NE(vocab, stored.end());
    ASSERT_NE(replacement, stored.end());
    EXPECT_EQ(vocab->kind, Kind::vocab);
    EXPECT_EQ(replacement->kind, Kind::replacement);
    EXPECT_EQ(replacement->wrong, "quorrela");
    EXPECT_EQ(fixture.listedWords(), (QStringList { "Quorella", "Quorella" }));
    EXPECT_EQ(fixture.model->draftRight(), "");
    EXPECT_EQ(fixture.model->draftWrong(), "");
}

TEST(DictionarySettingsModel, EditingKeepsTheEntrysOwnFieldsAndAGoneEntryBecomesANewOne)
{
    auto learned = entry("A", "quorrela", "Quorella", 100, Source::correction, true);
    learned.timesSeen = 3;
    learned.timesApplied = 5;
    ModelFixture fixture({ learned, entry("B", std::nullopt, "Zib", 50) });

    fixture.model->startEditing(QStringLiteral("A"));
    EXPECT_EQ(fixture.model->draftWrong(), "quorrela");
    EXPECT_EQ(fixture.model->draftRight(), "Quorella");
    EXPECT_TRUE(fixture.model->isEditing());
    fixture.draft("", "Quorella Lima");
    fixture.model->saveDraft();
    fixture.settle();

    auto edited = learned;
    edited.wrong.reset();
    edited.right = "Quorella Lima";
    edited.kind = Kind::vocab;
    auto stored = fixture.stored();
    ASSERT_EQ(stored.size(), 2U);
    EXPECT_EQ(stored.back(), edited) << "source, star, counters and creation time stay";
    EXPECT_FALSE(fixture.model->isEditing());

    // Editing an entry that another writer removed meanwhile adds a new one.
    fixture.model->startEditing(QStringLiteral("B"));
    fixture.store->memory.deleteDictionaryEntry("B");
    fixture.model->reload();
    fixture.settle();
    ASSERT_EQ(fixture.model->editingID(), "B") << "a read leaves the draft";
    fixture.draft("zibb", "Zib");
    fixture.model->saveDraft();
    fixture.settle();
    stored = fixture.stored();
    ASSERT_EQ(stored.size(), 2U);
    const auto added = std::find_if(stored.begin(), stored.end(), [](const auto& e) { return e.right == "Zib"; });
    ASSERT_NE(added, stored.end());
    EXPECT_NE(added->id, "B");
    EXPECT_EQ(added->source, Source::manual);
    EXPECT_EQ(added->kind, Kind::replacement);
}

TEST(DictionarySettingsModel, CancelAndRemovingTheEditedEntryReturnToAddingWhileOtherChangesLeaveTheDraft)
{
    ModelFixture fixture({ entry("A", "quorrela", "Quorella", 10), entry("B", std::nullopt, "Zib", 20) });
    fixture.model->startEditing(QStringLiteral("A"));
    fixture.model->cancelEditing();
    EXPECT_FALSE(fixture.model->isEditing());
    EXPECT_EQ(fixture.model->draftRight(), "");

    fixture.model->startEditing(QStringLiteral("A"));
    fixture.model->toggleStar(QStringLiteral("B"));
    fixture.model->remove(QStringLiteral("B"));
    fixture.settle();
    EXPECT_EQ(fixture.model->editingID(), "A") << "another entry's star or removal leaves the draft";
    EXPECT_EQ(fixture.model->draftRight(), "Quorella");

    fixture.model->remove(QStringLiteral("A"));
    EXPECT_FALSE(fixture.model->isEditing());
    EXPECT_EQ(fixture.model->draftRight(), "");
    EXPECT_EQ(fixture.model->draftWrong(), "");
    fixture.settle();
    EXPECT_TRUE(fixture.stored().empty());
    EXPECT_EQ(fixture.model->visibleEntries()->count(), 0);
}

TEST(DictionarySettingsModel, ListsStarredFirstThenTheNewestThenByIdAndNeverARejectedEntry)
{
    const std::vector<DictionaryEntry> entries {
        entry("C", std::nullopt, "old", 10),
        entry("B", std::nullopt, "tied b", 30),
        entry("A", std::nullopt, "tied a", 30),
        entry("D", std::nullopt, "starred old", 5, Source::manual, true),
        entry("E", "quorrela", "rejected", 99, Source::correction, false, true),
        entry("F", std::nullopt, "newest", 40),
    };
    std::vector<std::string> ids;
    for (const auto& shown : DictionarySettingsModel::visible(entries, "")) {
        ids.push_back(shown.id);
    }
    EXPECT_EQ(ids, (std::vector<std::string> { "D", "F", "A", "B", "C" }));

    ModelFixture fixture(entries);
    EXPECT_EQ(fixture.listedWords(), (QStringList { "starred old", "newest", "tied a", "tied b", "old" }));
    fixture.model->toggleStar(QStringLiteral("C"));
    fixture.settle();
    EXPECT_EQ(fixture.listedWords(), (QStringList { "old", "starred old", "newest", "tied a", "tied b" }));
    EXPECT_TRUE(fixture.model->visibleEntries()->valueAt(0, QStringLiteral("starred")).toBool());
    fixture.model->toggleStar(QStringLiteral("C"));
    fixture.settle();
    EXPECT_EQ(fixture.listedWords(), (QStringList { "starred old", "newest", "tied a", "tied b", "old" }));
}

TEST(DictionarySettingsModel, SearchesBothWordsIgnoringLetterCaseWithCanonicallyEqualSpellingsMatching)
{
    const std::vector<DictionaryEntry> entries {
        entry("1", "quorrela", "Quorella", 1),
        entry("2", std::nullopt, "caf\u00E9", 2),
        entry("3", std::nullopt, "cafe", 3),
        entry("4", "QUORELLA", "hidden", 4, Source::correction, false, true),
        entry("5", std::nullopt, "STRASSE", 5),
    };
    struct Case {
        std::string query;
        std::vector<std::string> ids;
    };
    const std::vector<Case> cases {
        { "", { "5", "3", "2", "1" } },
        { "   ", { "5", "3", "2", "1" } },
        { "QUOR", { "1" } },
        { "rrel", { "1" } },
        { " quorella\t", { "1" } },
        { "cafe\u0301", { "2" } },
        { "caf\u00E9", { "2" } },
        { "cafe", { "3" } },
        { "strasse", { "5" } },
        { "zz", {} },
    };
    ModelFixture fixture(entries);
    for (const auto& c : cases) {
        std::vector<std::string> ids;
        for (const auto& shown : DictionarySettingsModel::visible(entries, c.query)) {
            ids.push_back(shown.id);
        }
        EXPECT_EQ(ids, c.ids) << "query '" << c.query << "'";
        fixture.model->setQuery(c.query);
        std::vector<std::string> rows;
        for (const auto& row : fixture.model->visibleEntries()->rows()) {
            rows.push_back(row.id.toStdString());
        }
        EXPECT_EQ(rows, c.ids) << "the page's list for '" << c.query << "'";
    }
}

TEST(DictionarySettingsModel, AFailedReadKeepsTheListShownAndSaysSoUntilAReadGoesThrough)
{
    ModelFixture fixture({ entry("A", "quorrela", "Quorella", 1) });
    ASSERT_EQ(fixture.listedWords(), QStringList { "Quorella" });
    EXPECT_EQ(fixture.model->notices()->readFailureLine(), QString());

    fixture.store->failReads = true;
    fixture.model->reload();
    fixture.settle();
    EXPECT_EQ(fixture.listedWords(), QStringList { "Quorella" });
    EXPECT_EQ(fixture.model->notices()->readFailureLine().toStdString(),
        "Couldn't read your dictionary \u2014 try again in a moment.");
    EXPECT_EQ(fixture.model->entries().size(), 1U);

    fixture.store->failReads = false;
    fixture.model->reload();
    fixture.settle();
    EXPECT_EQ(fixture.model->notices()->readFailureLine(), QString());

    ModelFixture unreadable;
    unreadable.store->failReads = true;
    unreadable.model->reload();
    unreadable.settle();
    EXPECT_TRUE(unreadable.model->notices()->readFailed());
}

TEST(DictionarySettingsModel, AReloadReadsTheKeptCopyAgainOffTheUIThreadAndAFailedRereadKeepsTheList)
{
    // The kept copy the takes read, in front of a table that another writer changes around it.
    auto table = std::make_shared<FallibleDictionary>();
    table->memory.saveDictionaryEntry(entry("A", "quorrela", "Quorella", 1));
    auto worker = std::make_shared<Support::SerialQueue>("test.dictionary.reread");
    std::shared_ptr<Store::CachedDictionaryStore> kept;
    worker->sync([&] { kept = std::make_shared<Store::CachedDictionaryStore>(table); });
    auto mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::atomic<int> rereads = 0;
    DictionarySettingsModel model(
        { .store = kept, .worker = worker, .mainQueue = mainQueue, .clock = nullptr, .rereadStore = [&] {
             ++rereads;
             return kept->refresh();
         } });
    const auto settle = [&] {
        worker->sync([] {});
        mainQueue->drain();
    };
    settle();
    ASSERT_EQ(model.visibleEntries()->count(), 1);

    table->memory.saveDictionaryEntry(entry("B", std::nullopt, "Zib", 2));
    model.reload();
    settle();
    EXPECT_EQ(model.visibleEntries()->count(), 2) << "a word written around the copy shows at the next reload";
    EXPECT_EQ(kept->dictionaryEntries().size(), 2U) << "and reaches the copy the takes read";

    table->failReads = true;
    model.reload();
    settle();
    EXPECT_TRUE(model.notices()->readFailed());
    EXPECT_EQ(model.visibleEntries()->count(), 2);
    EXPECT_EQ(rereads.load(), 3);
    EXPECT_EQ(table->callsOnUIThread.load(), 0);
}

TEST(DictionarySettingsModel, AFailedSaveKeepsTheDraftAndTheEditingStateAndSaysSoUntilASaveGoesThrough)
{
    ModelFixture fixture({ entry("A", "quorrela", "Quorella", 1) });
    fixture.store->failWrites = true;
    fixture.draft("zibb", "Zib");
    fixture.model->saveDraft();
    fixture.settle();
    EXPECT_EQ(fixture.model->draftWrong(), "zibb");
    EXPECT_EQ(fixture.model->draftRight(), "Zib");
    EXPECT_EQ(fixture.model->notices()->saveFailureLine().toStdString(), "Couldn't save the word \u2014 try again.");
    EXPECT_EQ(fixture.listedWords(), QStringList { "Quorella" });

    fixture.model->startEditing(QStringLiteral("A"));
    EXPECT_EQ(fixture.model->notices()->saveFailureLine(), QString()) << "a new draft starts without the old line";
    fixture.draft("quorrela", "Quorella!");
    fixture.model->saveDraft();
    fixture.settle();
    EXPECT_EQ(fixture.model->editingID(), "A");
    EXPECT_EQ(fixture.model->draftRight(), "Quorella!");
    EXPECT_TRUE(fixture.model->notices()->saveFailed());
    EXPECT_EQ(fixture.stored().front().right, "Quorella");

    fixture.store->failWrites = false;
    fixture.model->saveDraft();
    fixture.settle();
    EXPECT_FALSE(fixture.model->notices()->saveFailed());
    EXPECT_FALSE(fixture.model->isEditing());
    EXPECT_EQ(fixture.model->draftRight(), "");
    EXPECT_EQ(fixture.listedWords(), QStringList { "Quorella!" });
}

TEST(DictionarySettingsModel, AFailedStarOrRemovalKeepsTheEntryAsStoredAndSaysSoUntilAChangeGoesThrough)
{
    const QString star = QString::fromUtf8("Couldn't change the star \u2014 try again.");
    const QString removal = QString::fromUtf8("Couldn't remove the word \u2014 try again.");
    enum class Action { star, remove };
    enum class Then { star, remove, save };
    const struct {
        const char* name;
        Action failing;
        QString line;
        Then then;
    } cases[] = {
        { "a star, cleared by the next star", Action::star, star, Then::star },
        { "an unstar, cleared by a removal", Action::star, star, Then::remove },
        { "a removal, cleared by the next removal", Action::remove, removal, Then::remove },
        { "a removal, cleared by an added word", Action::remove, removal, Then::save },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const bool starredBefore = std::string(test.name).find("unstar") != std::string::npos;
        ModelFixture fixture({ entry("A", "quorrela", "Quorella", 10, Source::correction, starredBefore),
            entry("B", std::nullopt, "Zib", 20) });
        fixture.draft("zibb", "Zibbo");
        fixture.store->failWrites = true;
        if (test.failing == Action::star) {
            fixture.model->toggleStar(QStringLiteral("A"));
        } else {
            fixture.model->remove(QStringLiteral("A"));
        }
        fixture.settle();
        EXPECT_EQ(fixture.model->notices()->changeFailureLine(), test.line);
        EXPECT_EQ(fixture.model->notices()->saveFailureLine(), QString()) << "the add row's own line is for the draft";
        ASSERT_EQ(fixture.stored().size(), 2u);
        EXPECT_EQ(fixture.listedWords().size(), 2) << "the entry stays listed as stored";
        const auto row = fixture.model->visibleEntries()->rowOf(QStringLiteral("A"));
        ASSERT_GE(row, 0);
        EXPECT_EQ(fixture.model->visibleEntries()->valueAt(row, QStringLiteral("starred")).toBool(), starredBefore);
        EXPECT_EQ(fixture.model->draftRight(), "Zibbo") << "the draft is untouched";

        // Still failing: the line stays; once a change goes through it goes.
        fixture.model->toggleStar(QStringLiteral("B"));
        fixture.settle();
        EXPECT_EQ(fixture.model->notices()->changeFailureLine(), star);
        fixture.store->failWrites = false;
        switch (test.then) {
        case Then::star:
            fixture.model->toggleStar(QStringLiteral("A"));
            break;
        case Then::remove:
            fixture.model->remove(QStringLiteral("A"));
            break;
        case Then::save:
            fixture.model->saveDraft();
            break;
        }
        fixture.settle();
        EXPECT_EQ(fixture.model->notices()->changeFailureLine(), QString());
    }
}

TEST(DictionarySettingsModel, WhatTheUserTypesWhileASaveRunsIsKept)
{
    ModelFixture fixture;
    std::mutex gate;
    std::unique_lock hold(gate);
    // The worker waits behind the gate, so the save is under way while the user types on.
    fixture.worker->async([&gate] { std::lock_guard wait(gate); });
    fixture.draft("", "Quorella");
    fixture.model->saveDraft();
    fixture.model->setDraftRight("Zib");
    hold.unlock();
    fixture.settle();
    EXPECT_EQ(fixture.stored().size(), 1U);
    EXPECT_EQ(fixture.model->draftRight(), "Zib");
}

TEST(DictionarySettingsModel, ASecondPressWhileTheSaveRunsAddsNoSecondEntry)
{
    ModelFixture fixture;
    std::mutex gate;
    std::unique_lock hold(gate);
    fixture.worker->async([&gate] { std::lock_guard wait(gate); });
    fixture.draft("", "Quorella");
    fixture.model->saveDraft();
    fixture.model->saveDraft();
    hold.unlock();
    fixture.settle();
    EXPECT_EQ(fixture.stored().size(), 1U);
    EXPECT_EQ(fixture.model->draftRight(), "");
    // Once it is done, the same word typed again is a second entry of its own.
    fixture.draft("", "Quorella");
    fixture.model->saveDraft();
    fixture.settle();
    EXPECT_EQ(fixture.stored().size(), 2U);
}

TEST(DictionarySettingsModel, CallsTheStoreOnlyOffTheUIThread)
{
    ModelFixture fixture({ entry("A", "quorrela", "Quorella", 1) });
    fixture.draft("", "Zib");
    fixture.model->saveDraft();
    fixture.model->toggleStar(QStringLiteral("A"));
    fixture.model->setQuery("quo");
    fixture.model->startEditing(QStringLiteral("A"));
    fixture.model->remove(QStringLiteral("A"));
    fixture.model->reload();
    fixture.settle();
    EXPECT_GE(fixture.store->calls.load(), 6);
    EXPECT_EQ(fixture.store->callsOnUIThread.load(), 0);
    EXPECT_FALSE(fixture.model->notices()->saveFailed());
    EXPECT_FALSE(fixture.model->notices()->readFailed());
    fixture.model->setQuery("");
    EXPECT_EQ(fixture.listedWords(), QStringList { "Zib" });
}

TEST(DictionarySettingsModel, ReachesTheDictionaryTheTakesReadFromMemory)
{
    // The application hands the model the kept copy the takes read: a word saved here is in
    // that copy as soon as the save is done.
    auto memory = std::make_shared<Store::MemoryStore>();
    auto kept = std::make_shared<Store::CachedDictionaryStore>(memory);
    auto worker = std::make_shared<Support::SerialQueue>("test.dictionary.kept");
    auto mainQueue = std::make_shared<Support::ManualMainQueue>();
    DictionarySettingsModel model({ .store = kept, .worker = worker, .mainQueue = mainQueue, .clock = nullptr });
    model.setDraftWrong("quorrela");
    model.setDraftRight("Quorella");
    model.saveDraft();
    worker->sync([] {});
    const auto entries = kept->dictionaryEntries();
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries.front().wrong, "quorrela");
    model.remove(QString::fromStdString(entries.front().id));
    worker->sync([] {});
    EXPECT_TRUE(kept->dictionaryEntries().empty());
    mainQueue->drain();
}

TEST(DictionarySettingsModel, WithoutAStoreTheListStaysEmptyAndOnlyTheDraftChanges)
{
    ModelFixture fixture({}, false);
    EXPECT_TRUE(fixture.model->hasRead());
    fixture.draft("quorrela", "Quorella");
    fixture.model->saveDraft();
    fixture.settle();
    EXPECT_EQ(fixture.model->draftRight(), "");
    EXPECT_EQ(fixture.model->visibleEntries()->count(), 0);
    EXPECT_EQ(fixture.store->calls.load(), 0);
}

TEST(DictionarySettingsModel, TheFootnoteSaysWhetherTheAccountSyncsTheWords)
{
    ModelFixture fixture;
    EXPECT_EQ(fixture.model->notices()->footnote().toStdString(),
        "Words he always gets right \u2014 learned from your corrections or added by hand. Stays on this computer, "
        "never synced.");
    fixture.model->setSyncedWithAccount(true);
    EXPECT_EQ(fixture.model->notices()->footnote().toStdString(),
        "Words he always gets right \u2014 learned from your corrections or added by hand. Synced with your account.");
}

TEST(DictionarySettingsModel, TheListStaysAConsistentModelThroughReadsSearchesAndChanges)
{
    std::vector<DictionaryEntry> seeded;
    for (int i = 0; i < 40; ++i) {
        seeded.push_back(entry("id" + std::to_string(i),
            i % 3 == 0 ? std::optional<std::string>("heard" + std::to_string(i)) : std::nullopt,
            "word" + std::to_string(i), i, i % 2 ? Source::correction : Source::manual));
    }
    ModelFixture fixture(seeded);
    QAbstractItemModelTester tester(
        fixture.model->visibleEntries(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(fixture.model->visibleEntries()->count(), 40);
    fixture.model->setQuery("word1");
    EXPECT_EQ(fixture.model->visibleEntries()->count(), 11);
    fixture.model->setQuery("heard");
    EXPECT_EQ(fixture.model->visibleEntries()->count(), 14);
    fixture.model->setQuery("");
    fixture.model->toggleStar(QStringLiteral("id7"));
    fixture.model->remove(QStringLiteral("id3"));
    fixture.draft("", "added");
    fixture.model->saveDraft();
    fixture.settle();
    const auto* rows = fixture.model->visibleEntries();
    EXPECT_EQ(rows->count(), 40);
    EXPECT_EQ(rows->valueAt(0, QStringLiteral("rightWord")).toString(), QStringLiteral("word7"));
    EXPECT_EQ(rows->rowOf(QStringLiteral("id3")), -1);
    const int learnedRow = rows->rowOf(QStringLiteral("id5"));
    EXPECT_TRUE(rows->valueAt(learnedRow, QStringLiteral("learned")).toBool());
    EXPECT_FALSE(rows->valueAt(rows->rowOf(QStringLiteral("id6")), QStringLiteral("learned")).toBool());
    EXPECT_EQ(rows->valueAt(rows->rowOf(QStringLiteral("id6")), QStringLiteral("wrongWord")).toString(),
        QStringLiteral("heard6"));
}

TEST(DictionarySettingsModel, TenThousandEntriesFilterAtEachKeystroke)
{
    std::vector<DictionaryEntry> seeded;
    for (int i = 0; i < 10'000; ++i) {
        seeded.push_back(entry("id" + std::to_string(i), std::nullopt, "term " + std::to_string(i), i));
    }
    ModelFixture fixture(seeded);
    QAbstractItemModelTester tester(
        fixture.model->visibleEntries(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(fixture.model->visibleEntries()->count(), 10'000);
    // Typed one key at a time, each keystroke narrowing the list at once.
    struct Step {
        std::string query;
        int count;
        // The newest words this list shares, at its top, with the one before it.
        int shared;
    };
    const std::vector<Step> steps {
        { "9", 3'439, 1'111 }, // the numbers below 10 000 with a 9 among their digits; 9999 to 8889 lead both
        { "99", 280, 101 },
        { "999", 19, 10 },
        { "9999", 1, 1 },
        { "999", 19, 1 },
        { "", 10'000, 10 },
    };
    // A keystroke tells the list no more than that the rows below the top both lists share went
    // and the new ones came: never a reset, a move or a change of a row, so the view keeps the
    // rows it shows at the top and reuses the others rather than making them.
    const auto* rows = fixture.model->visibleEntries();
    QSignalSpy resets(rows, &QAbstractItemModel::modelReset);
    QSignalSpy moves(rows, &QAbstractItemModel::rowsMoved);
    QSignalSpy changes(rows, &QAbstractItemModel::dataChanged);
    QSignalSpy removals(rows, &QAbstractItemModel::rowsRemoved);
    QSignalSpy insertions(rows, &QAbstractItemModel::rowsInserted);
    int before = fixture.model->visibleEntries()->count();
    for (const auto& step : steps) {
        removals.clear();
        insertions.clear();
        const QPersistentModelIndex top = rows->index(0, 0);
        fixture.model->setQuery(step.query);
        EXPECT_EQ(fixture.model->visibleEntries()->count(), step.count) << "'" << step.query << "'";
        EXPECT_EQ(top.row(), 0) << "the newest word stays where it was: '" << step.query << "'";
        ASSERT_EQ(removals.count(), before > step.shared ? 1 : 0) << "'" << step.query << "'";
        if (!removals.isEmpty()) {
            EXPECT_EQ(removals.front().at(1).toInt(), step.shared) << "'" << step.query << "'";
            EXPECT_EQ(removals.front().at(2).toInt(), before - 1) << "'" << step.query << "'";
        }
        ASSERT_EQ(insertions.count(), step.count > step.shared ? 1 : 0) << "'" << step.query << "'";
        if (!insertions.isEmpty()) {
            EXPECT_EQ(insertions.front().at(1).toInt(), step.shared) << "'" << step.query << "'";
            EXPECT_EQ(insertions.front().at(2).toInt(), step.count - 1) << "'" << step.query << "'";
        }
        before = step.count;
    }
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(moves.count(), 0);
    EXPECT_EQ(changes.count(), 0);
    fixture.model->setQuery("999");
    EXPECT_EQ(fixture.model->visibleEntries()->valueAt(0, QStringLiteral("rightWord")).toString(),
        QStringLiteral("term 9999"))
        << "the newest first";
}

// The page's empty line follows whether the list holds a word, told once per search: a search
// that swaps one list of words for another never reports an empty list on the way.
TEST(DictionarySettingsModel, TellsThatTheListEmptiedOrFilledOnlyWhenASearchChangesThat)
{
    ModelFixture fixture({ entry("a", "quorrela", "Quorella", 1), entry("b", std::nullopt, "Zibbo", 2),
        entry("c", "cooper netties", "Kubernetes", 3) });
    ASSERT_TRUE(fixture.model->listsEntries());
    struct Step {
        std::string query;
        int count;
        bool listsEntries;
        int told;
    };
    const std::vector<Step> steps {
        { "o", 3, true, 0 }, // every word holds an o
        { "zi", 1, true, 0 }, // another list, still words
        { "zix", 0, false, 1 }, // nothing left
        { "zixx", 0, false, 0 }, // still nothing
        { "", 3, true, 1 }, // the words come back
        { "quo", 1, true, 0 },
    };
    QSignalSpy told(fixture.model.get(), &DictionarySettingsModel::listsEntriesChanged);
    for (const auto& step : steps) {
        told.clear();
        fixture.model->setQuery(step.query);
        EXPECT_EQ(fixture.model->visibleEntries()->count(), step.count) << "'" << step.query << "'";
        EXPECT_EQ(fixture.model->listsEntries(), step.listsEntries) << "'" << step.query << "'";
        EXPECT_EQ(told.count(), step.told) << "'" << step.query << "'";
    }
}

} // namespace DictionarySettingsModelTests
