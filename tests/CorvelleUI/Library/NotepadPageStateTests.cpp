#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include "CorvelleUI/Home/HomeViewModel.h"
#include "CorvelleUI/Library/NotepadPageState.h"
#include "CorvelleUI/Library/NotepadViewModel.h"
#include "Store/MemoryStore.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"

namespace {

using AppCore::Recording;
using CorvelleUI::DateFilter;
using CorvelleUI::NotepadPageState;
using CorvelleUI::NotepadViewModel;

const Support::Calendar& pageBerlin()
{
    static const auto calendar = CorvelleUI::HomeViewModel::isoCalendar("Europe/Berlin");
    return calendar;
}

Support::Date pageDay(unsigned hour) { return pageBerlin().date(2026, 3, 11, hour, 0, 0); }

// The page's state over a real notepad model on an in-memory store, everything it posts run by
// `settle`, the pause before a write never reached unless flushed.
struct NotepadPageFixture {
    NotepadPageFixture()
        : model(NotepadViewModel::Services {
            .store = memory,
            .now = [] { return pageDay(15); },
            .calendar = pageBerlin(),
            .executor = std::make_shared<Support::InlineExecutor>(),
            .mainQueue = mainQueue,
            .schedule = [](std::chrono::milliseconds, std::function<void()>) {},
        })
    {
        model.folderRows.load = [this] { return memory->noteFolders(); };
        model.folderRows.create
            = [this](const std::string& id, const std::string& name) { memory->createNoteFolder(id, name, pageDay(15)); };
        model.folderRows.rename
            = [this](const std::string& id, const std::string& name) { memory->renameNoteFolder(id, name); };
        model.folderRows.remove = [this](const std::string& id) { memory->deleteNoteFolder(id); };
        model.folderRows.assign = [this](const std::string& id, const std::optional<std::string>& folder) {
            memory->moveRecording(id, folder);
        };
    }

    void addNote(const std::string& id, unsigned hour, const std::string& text = "text",
        std::optional<std::string> folder = {})
    {
        memory->saveRecording(Recording { .id = id, .kind = Recording::Kind::note, .transcript = text,
            .createdAt = pageDay(hour), .updatedAt = pageDay(hour) });
        if (folder)
            memory->moveRecording(id, folder);
    }
    void addFolder(const std::string& id, const std::string& name) { memory->createNoteFolder(id, name, pageDay(8)); }

    // Runs the reads and writes the model posted and the page's own deferred reads, until none is left.
    void settle()
    {
        for (int round = 0; round < 100; ++round) {
            const auto ran = mainQueue->drain();
            QCoreApplication::sendPostedEvents();
            if (ran == 0 && mainQueue->drain() == 0)
                return;
        }
    }
    // The page over the model, as the page makes it.
    void open()
    {
        model.reload();
        settle();
        state.setModel(&model);
        state.takeOverReveal();
        settle();
    }
    std::string storedBody(const std::string& id) const
    {
        const auto note = memory->recording(id);
        return note ? note->transcript : std::string("<gone>");
    }

    int argc = 1;
    char name[16] = "CorvelleUITests";
    char* argv[2] = { name, nullptr };
    std::unique_ptr<QCoreApplication> application
        = QCoreApplication::instance() ? nullptr : std::make_unique<QCoreApplication>(argc, argv);
    std::shared_ptr<Store::MemoryStore> memory = std::make_shared<Store::MemoryStore>();
    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    NotepadViewModel model;
    NotepadPageState state;
};

TEST(NotepadPageState, AnEmptyNotepadSelectsNothingAndShowsNoColumns)
{
    NotepadPageFixture fixture;
    fixture.open();
    EXPECT_EQ(fixture.state.selectedRow(), -1);
    EXPECT_EQ(fixture.state.selectedNoteID(), "");
    EXPECT_EQ(fixture.state.noteValue("body").toString(), "");
    EXPECT_FALSE(fixture.state.hasColumns());
    EXPECT_EQ(fixture.state.workspaceTitle(), "All notes");
    EXPECT_EQ(fixture.state.workspaceCountLabel(), "0 notes");
    EXPECT_EQ(fixture.state.emptyListText(), "No notes yet.");
    // A folder alone is enough for the columns.
    fixture.addFolder("F1", "Work");
    fixture.model.reload();
    fixture.settle();
    EXPECT_TRUE(fixture.state.hasColumns());
    EXPECT_EQ(fixture.state.selectedRow(), -1);
}

TEST(NotepadPageState, NothingChosenOrTheChosenNoteGoneSelectsTheFirstRow)
{
    NotepadPageFixture fixture;
    fixture.addNote("old", 9, "old text");
    fixture.addNote("new", 10, "new text");
    fixture.open();
    EXPECT_EQ(fixture.state.selectedRow(), 0);
    EXPECT_EQ(fixture.state.selectedNoteID(), "new");
    EXPECT_EQ(fixture.state.noteValue("body").toString(), "new text");

    fixture.state.setChosenID("old");
    EXPECT_EQ(fixture.state.selectedRow(), 1);
    EXPECT_EQ(fixture.state.selectedNoteID(), "old");
    // An id that is no row on the page falls back to the first.
    fixture.state.setChosenID("nowhere");
    EXPECT_EQ(fixture.state.selectedNoteID(), "new");

    fixture.state.setChosenID("old");
    fixture.model.deleteNote("old");
    fixture.settle();
    EXPECT_EQ(fixture.state.selectedNoteID(), "new");
    EXPECT_EQ(fixture.state.selectedRow(), 0);
    fixture.model.deleteNote("new");
    fixture.settle();
    EXPECT_EQ(fixture.state.selectedRow(), -1);
    EXPECT_EQ(fixture.state.selectedNoteID(), "");
}

TEST(NotepadPageState, TheSelectionFollowsItsNoteWhenRowsMoveAndLeavesWhenAFolderHidesIt)
{
    NotepadPageFixture fixture;
    fixture.addFolder("F1", "Work");
    fixture.addNote("a", 9, "a", std::string("F1"));
    fixture.addNote("b", 10, "b");
    fixture.addNote("c", 11, "c", std::string("F1"));
    fixture.open();
    fixture.state.setChosenID("a");
    EXPECT_EQ(fixture.state.selectedRow(), 2);

    // Narrowed to the folder: the same note, now on another row.
    fixture.model.folders()->setSelectedIDText("F1");
    fixture.settle();
    EXPECT_EQ(fixture.state.selectedNoteID(), "a");
    EXPECT_EQ(fixture.state.selectedRow(), 1);
    EXPECT_EQ(fixture.state.workspaceTitle(), "Work");
    EXPECT_EQ(fixture.state.workspaceCountLabel(), "2 notes");

    // Chosen outside the folder's notes: the folder's first note shows instead.
    fixture.state.setChosenID("b");
    EXPECT_EQ(fixture.state.selectedNoteID(), "c");
    // And back to every note: the chosen one again.
    fixture.model.folders()->setSelectedIDText("");
    fixture.settle();
    EXPECT_EQ(fixture.state.selectedNoteID(), "b");
    EXPECT_EQ(fixture.state.workspaceTitle(), "All notes");
    EXPECT_EQ(fixture.state.workspaceCountLabel(), "3 notes");
}

TEST(NotepadPageState, ASelectedFolderRemovedGoesBackToAllNotes)
{
    NotepadPageFixture fixture;
    fixture.addFolder("F1", "Work");
    fixture.addNote("a", 9, "a", std::string("F1"));
    fixture.addNote("b", 10, "b");
    fixture.open();
    fixture.model.folders()->setSelectedIDText("F1");
    fixture.settle();
    ASSERT_EQ(fixture.state.workspaceTitle(), "Work");
    ASSERT_EQ(fixture.state.selectedNoteID(), "a");
    fixture.model.deleteFolder("F1");
    fixture.settle();
    EXPECT_EQ(fixture.model.folders()->selectedIDText(), "");
    EXPECT_EQ(fixture.state.workspaceTitle(), "All notes");
    EXPECT_EQ(fixture.state.workspaceCountLabel(), "2 notes");
    EXPECT_EQ(fixture.state.selectedNoteID(), "b");
}

TEST(NotepadPageState, TheWorkspaceTitleFollowsARenameOfTheSelectedFolder)
{
    NotepadPageFixture fixture;
    fixture.addFolder("F1", "Work");
    fixture.open();
    fixture.model.folders()->setSelectedIDText("F1");
    fixture.settle();
    EXPECT_EQ(fixture.state.emptyListText(), "No notes in this folder.");
    fixture.state.startRenamingFolder("F1");
    EXPECT_EQ(fixture.state.folderEdit(), "renaming");
    EXPECT_EQ(fixture.state.renamingID(), "F1");
    EXPECT_EQ(fixture.state.folderDraft(), "Work");
    fixture.state.setFolderDraft("Play");
    fixture.state.commitFolderEdit();
    fixture.settle();
    EXPECT_EQ(fixture.state.folderEdit(), "");
    EXPECT_EQ(fixture.state.workspaceTitle(), "Play");
}

// The folder editor's ends: each row commits or cancels once, whatever follows it.
TEST(NotepadPageState, TheFolderEditorCommitsOnceAndDropsWhatCannotBeDone)
{
    struct Case {
        const char* name;
        std::function<void(NotepadPageFixture&)> act;
        int folders;
        QString selectedFolder;
        QString firstFolderName;
    };
    const Case cases[] = {
        { "create, then the loss of focus commits again",
            [](NotepadPageFixture& f) {
                f.state.startCreatingFolder();
                f.state.setFolderDraft("  Ideas ");
                f.state.commitFolderEdit();
                f.state.commitFolderEdit();
            },
            2, "<new>", "Ideas" },
        { "a blank name creates nothing",
            [](NotepadPageFixture& f) {
                f.state.startCreatingFolder();
                f.state.setFolderDraft("   ");
                f.state.commitFolderEdit();
            },
            1, "", "Work" },
        { "cancel, then the loss of focus",
            [](NotepadPageFixture& f) {
                f.state.startCreatingFolder();
                f.state.setFolderDraft("Ideas");
                f.state.cancelFolderEdit();
                f.state.commitFolderEdit();
            },
            1, "", "Work" },
        { "a rename of a folder removed meanwhile",
            [](NotepadPageFixture& f) {
                f.state.startRenamingFolder("F1");
                f.model.deleteFolder("F1");
                f.settle();
                f.state.setFolderDraft("Play");
                f.state.commitFolderEdit();
            },
            0, "", "" },
        { "a rename of a folder that is not there starts nothing",
            [](NotepadPageFixture& f) {
                f.state.startRenamingFolder("nowhere");
                f.state.setFolderDraft("Play");
                f.state.commitFolderEdit();
            },
            1, "", "Work" },
        { "a new folder started while renaming replaces the rename",
            [](NotepadPageFixture& f) {
                f.state.startRenamingFolder("F1");
                f.state.startCreatingFolder();
                f.state.setFolderDraft("Ideas");
                f.state.commitFolderEdit();
            },
            2, "<new>", "Ideas" },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        NotepadPageFixture fixture;
        fixture.addFolder("F1", "Work");
        fixture.open();
        ASSERT_EQ(fixture.state.folderDraft(), "");
        item.act(fixture);
        fixture.settle();
        EXPECT_EQ(fixture.state.folderEdit(), "");
        EXPECT_EQ(fixture.model.folders()->rows()->count(), item.folders);
        const auto selected = fixture.model.folders()->selectedIDText();
        if (item.selectedFolder == "<new>") {
            EXPECT_NE(selected, "");
            EXPECT_NE(selected, "F1");
            EXPECT_EQ(fixture.state.workspaceTitle(), item.firstFolderName);
        } else {
            EXPECT_EQ(selected, item.selectedFolder);
            EXPECT_EQ(fixture.state.workspaceTitle(), "All notes");
        }
        const auto names = fixture.memory->noteFolders();
        bool found = item.firstFolderName.isEmpty() && names.empty();
        for (const auto& folder : names)
            found = found || QString::fromStdString(folder.name) == item.firstFolderName;
        EXPECT_TRUE(found);
    }
}

TEST(NotepadPageState, ANewNoteOpensInTheEditorOnceListedAndAnotherSelectionEndsTheEditAndWrites)
{
    NotepadPageFixture fixture;
    fixture.addNote("old", 9, "old text");
    fixture.open();
    fixture.state.newNote();
    fixture.settle();
    ASSERT_EQ(fixture.model.notes()->count(), 2);
    const auto made = fixture.model.notes()->valueAt(0, "rowId").toString();
    EXPECT_EQ(fixture.state.selectedNoteID(), made);
    EXPECT_EQ(fixture.model.pendingRevealIDText(), "");
    EXPECT_TRUE(fixture.state.editingBody());

    // Typing waits for its pause; choosing another note writes it at once and renders again.
    fixture.model.saveBody(made, "typed");
    EXPECT_NE(fixture.storedBody(made.toStdString()), "typed");
    fixture.state.setChosenID("old");
    fixture.settle();
    EXPECT_FALSE(fixture.state.editingBody());
    EXPECT_EQ(fixture.storedBody(made.toStdString()), "typed");

    // Ending an edit writes it too; ending none does nothing.
    fixture.state.setEditingBody(true);
    fixture.model.saveBody("old", "changed");
    fixture.state.endBodyEdit();
    fixture.settle();
    EXPECT_FALSE(fixture.state.editingBody());
    EXPECT_EQ(fixture.storedBody("old"), "changed");
    QSignalSpy edits(&fixture.state, &NotepadPageState::editingBodyChanged);
    fixture.state.endBodyEdit();
    EXPECT_EQ(edits.count(), 0);
}

TEST(NotepadPageState, ARevealAskedOfTheModelIsTakenOverAndCleared)
{
    NotepadPageFixture fixture;
    fixture.addFolder("F1", "Work");
    fixture.addNote("filed", 9, "filed", std::string("F1"));
    fixture.addNote("loose", 10, "loose");
    fixture.open();
    fixture.model.folders()->setSelectedIDText("F1");
    fixture.settle();
    // A note outside the folder: the model widens its filters, the page selects the note.
    fixture.model.reveal("loose");
    fixture.settle();
    EXPECT_EQ(fixture.model.pendingRevealIDText(), "");
    EXPECT_EQ(fixture.state.chosenID(), "loose");
    EXPECT_EQ(fixture.state.selectedNoteID(), "loose");
    EXPECT_EQ(fixture.state.workspaceTitle(), "All notes");
}

TEST(NotepadPageState, CountsAndEmptyLinesFollowTheFilters)
{
    EXPECT_EQ(NotepadPageState::countLabel(0), "0 notes");
    EXPECT_EQ(NotepadPageState::countLabel(1), "1 note");
    EXPECT_EQ(NotepadPageState::countLabel(10000), "10000 notes");

    NotepadPageFixture fixture;
    fixture.addNote("a", 9);
    fixture.open();
    QSignalSpy workspace(&fixture.state, &NotepadPageState::workspaceChanged);
    fixture.model.setDateFilter(DateFilter::today());
    fixture.settle();
    EXPECT_GE(workspace.count(), 1);
    EXPECT_EQ(fixture.state.emptyListText(), "No notes in this window.");
    EXPECT_EQ(fixture.state.workspaceCountLabel(), "1 note");
}

} // namespace
