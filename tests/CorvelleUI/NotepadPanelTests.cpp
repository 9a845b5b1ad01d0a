#include "CorvelleUI/Panels/NotepadPanel.h"

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CorvelleUI/Panels/NotepadNoteModel.h"
#include "PanelFixture.h"
#include "Store/MemoryStore.h"
#include "Support/Clock.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"
#include "Support/SerialQueue.h"

using AppCore::Recording;
using CorvelleUI::NotepadPanel;

namespace {

// The library in memory, whose saves and reads fail while told to.
class FlakyStore final : public Store::RecordingStore {
public:
    void saveRecording(const Recording& recording) override
    {
        ++saveAttempts;
        if (failSaves) {
            throw std::runtime_error("disk full");
        }
        inner.saveRecording(recording);
    }
    std::optional<Recording> recording(const std::string& id) override
    {
        if (failReads) {
            throw std::runtime_error("database locked");
        }
        return inner.recording(id);
    }
    std::vector<Recording> allRecordings() override { return inner.allRecordings(); }
    std::optional<Recording> latestRecording(Recording::Kind kind) override { return inner.latestRecording(kind); }
    std::vector<Recording> searchRecordings(const std::string& query) override { return inner.searchRecordings(query); }
    std::vector<Recording> recordingPage(const Store::RecordingPageRequest& request) override
    {
        return inner.recordingPage(request);
    }
    void deleteRecording(const std::string& id) override { inner.deleteRecording(id); }
    std::vector<Store::NoteFolder> noteFolders() override { return inner.noteFolders(); }
    Store::NoteFolder createNoteFolder(const std::string& id, const std::string& name, Support::Date at) override
    {
        return inner.createNoteFolder(id, name, at);
    }
    void renameNoteFolder(const std::string& id, const std::string& name) override { inner.renameNoteFolder(id, name); }
    void deleteNoteFolder(const std::string& id) override { inner.deleteNoteFolder(id); }
    void moveRecording(const std::string& id, const std::optional<std::string>& folder) override
    {
        inner.moveRecording(id, folder);
    }

    Store::MemoryStore inner;
    bool failSaves = false;
    bool failReads = false;
    int saveAttempts = 0;
};

// A title request that answers what it is told, or throws, and may wait for the test first.
struct TitleService {
    std::mutex mutex;
    std::condition_variable released;
    bool held = false;
    std::optional<std::string> answer = std::string("Model title");
    std::vector<std::string> asked;

    std::string request(const std::string& text)
    {
        std::unique_lock lock(mutex);
        asked.push_back(text);
        released.wait(lock, [this] { return !held; });
        if (!answer) {
            throw std::runtime_error("offline");
        }
        return *answer;
    }
    void release()
    {
        {
            const std::lock_guard lock(mutex);
            held = false;
        }
        released.notify_all();
    }
};

struct NotepadFixture : ::testing::Test, CorvelleUITests::PanelScene {
    std::shared_ptr<FlakyStore> store = std::make_shared<FlakyStore>();
    std::shared_ptr<Support::ManualClock> clock
        = std::make_shared<Support::ManualClock>(Support::Date::fromSecondsSince1970(1'800'000'000));
    std::shared_ptr<Support::ThreadPoolExecutor> executor = std::make_shared<Support::ThreadPoolExecutor>(1);
    std::shared_ptr<Support::SerialQueue> queue = std::make_shared<Support::SerialQueue>("test.notepad");
    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::shared_ptr<TitleService> titles = std::make_shared<TitleService>();
    std::vector<std::string> inserted;
    std::vector<std::string> copied;
    std::vector<std::string> notices;
    // Each write as `written` told it (on the queue): "<text>|saved" or "<text>|refused", and
    // the note's id.
    std::vector<std::string> writes;
    std::vector<std::string> writtenIDs;
    int editorPresses = 0;
    std::shared_ptr<NotepadPanel> notepad = NotepadPanel::create({
        .host = host,
        .store = store,
        .requestTitle = [titles = titles](const std::string& text, std::stop_token) { return titles->request(text); },
        .insert = [this](const std::string& text) { inserted.push_back(text); },
        .pasteboard =
            [this](const std::string& text) {
                copied.push_back(text);
                return true;
            },
        .palette = [] { return CorvelleUI::HubPalette::day(); },
        .notice = [this](const std::string& text) { notices.push_back(text); },
        .onEditorPressed = [this] { ++editorPresses; },
        .screens = screens,
        .executor = executor,
        .clock = clock,
        .queue = queue,
        .mainQueue = mainQueue,
        .written =
            [this](const std::string& id, const std::string& text, bool saved) {
                writtenIDs.push_back(id);
                writes.push_back(text + (saved ? "|saved" : "|refused"));
            },
    });

    // Every queued store call done and every answer handed to the UI thread.
    void settle()
    {
        do {
            queue->sync([] {});
        } while (mainQueue->drain() > 0);
    }
    // A save of the open note, settled: whether it worked, as its answer said.
    bool persisted()
    {
        std::optional<bool> answer;
        notepad->persist([&answer](bool saved) { answer = saved; });
        settle();
        EXPECT_TRUE(answer) << "the save answered";
        return answer.value_or(false);
    }

    std::optional<Recording> stored()
    {
        return notepad->noteID() ? store->inner.recording(*notepad->noteID()) : std::nullopt;
    }
    // What the user types into the editor.
    void type(const std::string& text)
    {
        auto* model = dynamic_cast<CorvelleUI::NotepadNoteModel*>(host->current->content.model.get());
        ASSERT_NE(model, nullptr);
        model->setText(QString::fromStdString(text));
    }
    // The recording edited in the library, as another view would.
    void editInLibrary(const std::string& text)
    {
        auto recording = stored();
        ASSERT_TRUE(recording);
        recording->transcript = text;
        store->inner.saveRecording(*recording);
    }
};

} // namespace

TEST_F(NotepadFixture, AppendingATakeOpensANewNoteSavesItTrimmedAndAddsTheNextAfterABlankLine)
{
    notepad->appendDictation("  alpha  \n");
    settle();
    ASSERT_TRUE(notepad->noteID());
    const std::string id = *notepad->noteID();
    EXPECT_EQ(notepad->body(), "alpha");
    auto note = stored();
    ASSERT_TRUE(note);
    EXPECT_EQ(note->kind, Recording::Kind::note);
    EXPECT_EQ(note->transcript, "alpha");
    EXPECT_EQ(note->title, "alpha");
    EXPECT_EQ(note->durationSeconds, 0);
    EXPECT_FALSE(note->audioRef);
    EXPECT_EQ(note->createdAt, clock->now());
    EXPECT_TRUE(host->isShown());
    EXPECT_EQ(host->view(), "NotepadPanelView");
    EXPECT_EQ(host->property("title").toString(), "alpha");

    notepad->appendDictation("beta");
    settle();
    EXPECT_EQ(*notepad->noteID(), id);
    EXPECT_EQ(notepad->body(), "alpha\n\nbeta");
    EXPECT_EQ(stored()->transcript, "alpha\n\nbeta");

    // Blank dictation changes nothing at all.
    const int shows = host->showCount;
    notepad->appendDictation(" \n\t ");
    settle();
    EXPECT_EQ(notepad->body(), "alpha\n\nbeta");
    EXPECT_EQ(host->showCount, shows);
}

TEST_F(NotepadFixture, OpensCentredOnThePrimaryScreensAvailableAreaAndStaysWhereItIsWhileOpen)
{
    host->fittingSize = { NotepadPanel::width, NotepadPanel::height };
    notepad->show();
    ASSERT_TRUE(host->frame());
    EXPECT_EQ(host->frame()->origin.x, (1280 - 420) / 2.0);
    EXPECT_EQ(host->frame()->origin.y, (994 - 360) / 2.0);
    host->current->frame.origin = { 30, 40 };
    notepad->appendDictation("more");
    settle();
    EXPECT_EQ(host->frame()->origin.x, 30);
    EXPECT_EQ(host->frame()->origin.y, 40);
}

TEST_F(NotepadFixture, ALibraryEditWinsOnlyWhileNothingWasTypedInThePanel)
{
    notepad->appendDictation("first");
    settle();
    editInLibrary("first, edited in the library");
    notepad->appendDictation("second");
    settle();
    EXPECT_EQ(notepad->body(), "first, edited in the library\n\nsecond");

    editInLibrary("edited again");
    type("typed here");
    notepad->appendDictation("third");
    settle();
    EXPECT_EQ(notepad->body(), "typed here\n\nthird");
    EXPECT_EQ(stored()->transcript, "typed here\n\nthird");
}

TEST_F(NotepadFixture, APersistWithNothingNewLeavesALibraryEditOrADeletionAlone)
{
    notepad->appendDictation("kept");
    settle();
    editInLibrary("theirs");
    EXPECT_TRUE(persisted());
    EXPECT_EQ(stored()->transcript, "theirs");

    const std::string id = *notepad->noteID();
    store->inner.deleteRecording(id);
    type("kept");
    EXPECT_TRUE(persisted());
    EXPECT_FALSE(store->inner.recording(id)) << "a deleted note is not brought back when nothing was typed";
    notepad->appendDictation("new words");
    settle();
    ASSERT_TRUE(store->inner.recording(id)) << "new text recreates it under the same id";
    EXPECT_EQ(store->inner.recording(id)->transcript, "kept\n\nnew words");
}

TEST_F(NotepadFixture, ClearingTheTextAndClosingLeavesTheStoredNoteAsLastSaved)
{
    notepad->appendDictation("saved text");
    settle();
    const std::string id = *notepad->noteID();
    type("   ");
    notepad->close();
    settle();
    EXPECT_FALSE(host->isShown());
    EXPECT_EQ(store->inner.recording(id)->transcript, "saved text");
    EXPECT_FALSE(notepad->noteID());
    notepad->titleRequest().wait();
    settle();
    EXPECT_TRUE(titles->asked.empty()) << "an emptied note is not titled";
}

TEST_F(NotepadFixture, ClosingSavesTheTypingStartsANewNoteAndTheOldOneGetsTheModelsTitle)
{
    notepad->appendDictation("dictated");
    settle();
    const std::string id = *notepad->noteID();
    type("dictated\nand typed ");
    ASSERT_TRUE(host->trigger("onClose"));
    settle();
    EXPECT_FALSE(host->isShown());
    EXPECT_EQ(notepad->body(), "");
    EXPECT_EQ(notepad->lastPersistedBody(), "");
    EXPECT_FALSE(notepad->noteID());
    notepad->titleRequest().wait();
    settle();
    EXPECT_EQ(titles->asked, std::vector<std::string> { "dictated\nand typed" });
    const auto note = store->inner.recording(id);
    EXPECT_EQ(note->transcript, "dictated\nand typed");
    EXPECT_EQ(note->title, "Model title");

    notepad->appendDictation("next");
    settle();
    ASSERT_TRUE(notepad->noteID());
    EXPECT_NE(*notepad->noteID(), id);
    EXPECT_EQ(notepad->body(), "next");
}

TEST_F(NotepadFixture, AClosedNotepadHasItsNextViewMadeAheadAndAnOpenOneDoesNot)
{
    notepad->appendDictation("first");
    settle();
    notepad->appendDictation("second");
    settle();
    EXPECT_TRUE(host->prepared.empty()) << "nothing is made ahead while the notepad is open";
    ASSERT_TRUE(host->trigger("onClose"));
    settle();
    EXPECT_EQ(host->prepared, std::vector<QString> { QStringLiteral("NotepadPanelView") });
    notepad->appendDictation("third");
    settle();
    EXPECT_EQ(host->prepared.size(), 1U);
}

TEST_F(NotepadFixture, AFailedEmptyOrBlankTitleAnswerLeavesTheDerivedTitle)
{
    for (const std::optional<std::string>& answer :
        { std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("  \n ") }) {
        titles->answer = answer;
        notepad->appendDictation("Shopping list\nmilk");
        settle();
        const std::string id = *notepad->noteID();
        notepad->close();
        settle();
        notepad->titleRequest().wait();
        settle();
        EXPECT_EQ(store->inner.recording(id)->title, "Shopping list");
    }
}

TEST_F(NotepadFixture, ATitleThatArrivesAfterTheNoteWasDeletedBringsNothingBack)
{
    titles->held = true;
    notepad->appendDictation("short lived");
    settle();
    const std::string id = *notepad->noteID();
    notepad->close();
    settle();
    store->inner.deleteRecording(id);
    titles->release();
    notepad->titleRequest().wait();
    settle();
    EXPECT_FALSE(store->inner.recording(id));
}

TEST_F(NotepadFixture, ANoteSurvivesAFailedFirstSaveAndIsWrittenAtTheNextOne)
{
    store->failSaves = true;
    notepad->appendDictation("first words");
    settle();
    EXPECT_EQ(notepad->lastPersistedBody(), "") << "a failed save is not a save";
    EXPECT_FALSE(stored());
    store->failSaves = false;
    EXPECT_TRUE(persisted());
    EXPECT_EQ(stored()->transcript, "first words");
    EXPECT_EQ(notepad->lastPersistedBody(), "first words");
}

// What keeps a refused note's text past the process hears of every write, refused or taken.
TEST_F(NotepadFixture, EachWriteSaysWhetherTheLibraryTookIt)
{
    store->failSaves = true;
    notepad->appendDictation("first words");
    settle();
    type("first words and more");
    EXPECT_FALSE(persisted());
    store->failSaves = false;
    EXPECT_TRUE(persisted());
    EXPECT_EQ(writes,
        (std::vector<std::string> { "first words|refused", "first words and more|refused", "first words and more|saved" }));
    EXPECT_EQ(writtenIDs, std::vector<std::string>(3, *notepad->noteID()));
}

// Nothing of the store's answer reaches the panel until the UI thread takes it from the main
// queue; the quit's wait leaves the last save in the library without it.
TEST_F(NotepadFixture, TheAnswersComeThroughTheMainQueueAndTheQuitsWaitFindsTheLastSaveStored)
{
    notepad->appendDictation("saved once");
    settle();
    const std::string id = *notepad->noteID();
    type("typed right before the quit");
    std::optional<bool> answer;
    notepad->persist([&answer](bool saved) { answer = saved; });
    notepad->waitForSaves()();
    EXPECT_EQ(store->inner.recording(id)->transcript, "typed right before the quit");
    EXPECT_FALSE(answer) << "the answer waits for the UI thread";
    EXPECT_EQ(notepad->lastPersistedBody(), "saved once");
    mainQueue->drain();
    EXPECT_EQ(answer, std::optional(true));
    EXPECT_EQ(notepad->lastPersistedBody(), "typed right before the quit");

    // A refused save at close: the notice and the kept note come with the answer.
    type("typed, then closed");
    store->failSaves = true;
    notepad->close();
    notepad->waitForSaves()();
    EXPECT_TRUE(notices.empty());
    EXPECT_FALSE(notepad->noteID());
    mainQueue->drain();
    EXPECT_EQ(notices, std::vector<std::string> { NotepadPanel::saveFailedNotice });
    EXPECT_EQ(notepad->noteID(), id);
    EXPECT_EQ(notepad->body(), "typed, then closed");
}

// The library's text an append continues from is read on the queue; typing saved before that
// answer lands keeps the user's text, in the panel and in the library.
TEST_F(NotepadFixture, TypingSavedBeforeAnAppendsReadLandsWins)
{
    notepad->appendDictation("first");
    settle();
    editInLibrary("edited in the library");
    notepad->appendDictation("second");
    EXPECT_EQ(notepad->body(), "first\n\nsecond") << "shown at once, before the read";
    type("typed meanwhile");
    notepad->persist();
    settle();
    EXPECT_EQ(notepad->body(), "typed meanwhile");
    EXPECT_EQ(stored()->transcript, "typed meanwhile");
    EXPECT_EQ(notepad->lastPersistedBody(), "typed meanwhile");

    // Without typing, the read's answer puts the take after the library's text.
    editInLibrary("edited again");
    notepad->appendDictation("third");
    settle();
    EXPECT_EQ(notepad->body(), "edited again\n\nthird");
    auto* model = dynamic_cast<CorvelleUI::NotepadNoteModel*>(host->current->content.model.get());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->text().toStdString(), "edited again\n\nthird");
}

TEST_F(NotepadFixture, ANoteWhoseSaveAtCloseFailsStaysOpenWithANoticeAndTheNextAppendContinuesIt)
{
    notepad->appendDictation("saved once");
    settle();
    const std::string id = *notepad->noteID();
    type("saved once, then typed");
    store->failSaves = true;
    notepad->close();
    settle();
    EXPECT_FALSE(host->isShown());
    EXPECT_EQ(notices, std::vector<std::string> { NotepadPanel::saveFailedNotice });
    EXPECT_EQ(notepad->noteID(), id);
    EXPECT_EQ(notepad->body(), "saved once, then typed");
    notepad->titleRequest().wait();
    settle();
    EXPECT_TRUE(titles->asked.empty());

    store->failSaves = false;
    notepad->appendDictation("after");
    settle();
    EXPECT_TRUE(host->isShown());
    EXPECT_EQ(*notepad->noteID(), id);
    EXPECT_EQ(store->inner.recording(id)->transcript, "saved once, then typed\n\nafter");

    // A show alone reopens a kept note too.
    store->failSaves = true;
    notepad->close();
    settle();
    notepad->show();
    EXPECT_EQ(notepad->body(), "saved once, then typed\n\nafter");
    EXPECT_EQ(*notepad->noteID(), id);
}

TEST_F(NotepadFixture, AFailingReadCountsAsNoStoredNote)
{
    notepad->appendDictation("words");
    settle();
    editInLibrary("edited elsewhere");
    store->failReads = true;
    notepad->appendDictation("more");
    settle();
    EXPECT_EQ(notepad->body(), "words\n\nmore");
    EXPECT_EQ(store->inner.recording(*notepad->noteID())->transcript, "words\n\nmore");
}

TEST_F(NotepadFixture, EachButtonCallsOnlyItsActionAndNoneChangesTheText)
{
    notepad->appendDictation("note");
    settle();
    type("\n  note as typed\n\n");
    ASSERT_TRUE(host->trigger("onCopy"));
    EXPECT_EQ(copied, std::vector<std::string> { "\n  note as typed\n\n" }) << "copy takes the text untrimmed";
    EXPECT_TRUE(inserted.empty());
    ASSERT_TRUE(host->trigger("onInsert"));
    EXPECT_EQ(inserted, std::vector<std::string> { "\n  note as typed\n\n" });
    EXPECT_EQ(copied.size(), 1U);
    ASSERT_TRUE(host->trigger("onEditorPressed"));
    EXPECT_EQ(editorPresses, 1);
    EXPECT_TRUE(host->isShown());
    EXPECT_EQ(notepad->body(), "\n  note as typed\n\n");
}

TEST_F(NotepadFixture, TheHeadingFollowsAShowOrAnAppendButNotTheTyping)
{
    notepad->show();
    EXPECT_EQ(host->property("title").toString(), "Untitled note");
    type("Typed heading");
    EXPECT_EQ(host->property("title").toString(), "Untitled note");
    notepad->show();
    EXPECT_EQ(host->property("title").toString(), "Typed heading");
}

TEST_F(NotepadFixture, MarkupAndControlCharactersAreKeptAsTyped)
{
    const std::string text = "<b>bold</b> &amp; \x01\x1b[31m red";
    notepad->appendDictation("x");
    settle();
    type(text);
    EXPECT_TRUE(persisted());
    EXPECT_EQ(stored()->transcript, text);
    auto* model = dynamic_cast<CorvelleUI::NotepadNoteModel*>(host->current->content.model.get());
    EXPECT_EQ(model->text().toStdString(), text);
}
