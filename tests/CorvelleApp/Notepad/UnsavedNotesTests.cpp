// The file that keeps a refused note's text past the process: where it goes when the data folder
// takes it or refuses it, what the next run reads back, when it goes, and its caps.
#include "CorvelleApp/Notepad/UnsavedNotes.h"

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "TestSupport/ScratchFolder.h"
#include "TestSupport/SmallDisk.h"

namespace {

using CorvelleApp::UnsavedNotes;
using Kept = UnsavedNotes::Kept;
using Note = UnsavedNotes::Note;

// What a run of the program started now would be offered.
Kept leftOverOf(const std::filesystem::path& folder, const std::filesystem::path& fallback)
{
    UnsavedNotes next(folder, fallback);
    Kept kept;
    next.leftOver([&](Kept left) { kept = std::move(left); });
    next.waitForWrites();
    return kept;
}

mode_t modeOf(const std::filesystem::path& path)
{
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_mode & 0777;
}

std::string readAll(const std::filesystem::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>() };
}

TEST(UnsavedNotes, KeepsARefusedNotePrivatelyInTheDataFolderUntilItSavesAndTheNextRunIsOfferedIt)
{
    TestSupport::ScratchFolder scratch("unsaved-notes");
    const auto data = scratch / "data" / "Corvelle";
    const auto runtime = scratch / "runtime" / "corvelle";
    {
        UnsavedNotes notes(data, runtime);
        notes.keep("note-1", "milk and eggs");
        notes.keep("note-2", "   \n");
        notes.keep("note-1", "milk, eggs and bread");
        notes.waitForWrites();
    }
    const auto file = data / UnsavedNotes::fileName;
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(data), 0700u);
    EXPECT_FALSE(std::filesystem::exists(runtime / UnsavedNotes::fileName));
    // Only the newest text of a note, and nothing for a blank one.
    EXPECT_EQ(leftOverOf(data, runtime), (Kept { { Note { "note-1", "milk, eggs and bread" } }, false }));

    {
        UnsavedNotes notes(data, runtime);
        // This run's own refusals are not the last run's left-overs, yet they are kept with them.
        notes.keep("note-3", "call the plumber");
        Kept offered;
        notes.leftOver([&](Kept left) { offered = std::move(left); });
        notes.waitForWrites();
        EXPECT_EQ(offered, (Kept { { Note { "note-1", "milk, eggs and bread" } }, false }));
        // The user copied the offered note: it goes, the other stays.
        notes.forget(offered.notes);
        notes.waitForWrites();
    }
    EXPECT_EQ(leftOverOf(data, runtime), (Kept { { Note { "note-3", "call the plumber" } }, false }));
    {
        UnsavedNotes notes(data, runtime);
        notes.forget("note-3");
        notes.waitForWrites();
    }
    EXPECT_FALSE(std::filesystem::exists(file)) << "nothing kept leaves no file";

    // A note refused again while its older text is offered keeps the newer text when the offer
    // is dismissed.
    {
        UnsavedNotes notes(data, runtime);
        notes.keep("note-4", "first");
        notes.waitForWrites();
    }
    {
        UnsavedNotes notes(data, runtime);
        Kept offered;
        notes.leftOver([&](Kept left) { offered = std::move(left); });
        notes.keep("note-4", "first, then more");
        notes.forget(offered.notes);
        notes.waitForWrites();
    }
    EXPECT_EQ(leftOverOf(data, runtime), (Kept { { Note { "note-4", "first, then more" } }, false }));
}

// The data folder on a full disk: the text goes to the runtime folder, and the next write the
// data folder takes again removes that copy, so an older state never comes back.
TEST(UnsavedNotes, GoesToTheRuntimeFolderWhenTheDataFolderIsFullAndBackOnceItTakesWritesAgain)
{
    TestSupport::ScratchFolder scratch("unsaved-notes-full");
    const auto runtime = scratch / "runtime" / "corvelle";
    TestSupport::SmallDisk disk(64 * 1024, scratch / "data");
    const auto data = disk.path() / "Corvelle";
    std::filesystem::create_directories(data);
    {
        std::ofstream filler(disk.path() / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) { }
    }
    {
        UnsavedNotes notes(data, runtime);
        notes.keep("note-1", std::string(8 * 1024, 'a'));
        notes.waitForWrites();
    }
    EXPECT_FALSE(std::filesystem::exists(data / UnsavedNotes::fileName));
    EXPECT_TRUE(std::filesystem::is_empty(data)) << "no half-written file is left";
    ASSERT_TRUE(std::filesystem::exists(runtime / UnsavedNotes::fileName));
    EXPECT_EQ(modeOf(runtime / UnsavedNotes::fileName), 0600u);
    EXPECT_EQ(leftOverOf(data, runtime).notes.size(), 1u);

    std::filesystem::remove(disk.path() / "filler");
    {
        UnsavedNotes notes(data, runtime);
        notes.keep("note-2", "second");
        notes.waitForWrites();
    }
    EXPECT_TRUE(std::filesystem::exists(data / UnsavedNotes::fileName));
    EXPECT_FALSE(std::filesystem::exists(runtime / UnsavedNotes::fileName));
    const auto left = leftOverOf(data, runtime);
    ASSERT_EQ(left.notes.size(), 2u);
    EXPECT_EQ(left.notes[0].text, std::string(8 * 1024, 'a'));
    EXPECT_EQ(left.notes[1].text, "second");
}

TEST(UnsavedNotes, ReadsNothingFromAFileThatIsNotItsOwn)
{
    TestSupport::ScratchFolder scratch("unsaved-notes-foreign");
    const auto data = scratch / "data";
    std::filesystem::create_directories(data);
    const auto elsewhere = scratch / "elsewhere.json";
    std::ofstream(elsewhere) << UnsavedNotes::encode({ { Note { "x", "planted" } }, false });
    const struct {
        const char* name;
        std::function<void()> plant;
    } cases[] = {
        { "a link to another file", [&] { std::filesystem::create_symlink(elsewhere, data / UnsavedNotes::fileName); } },
        { "not JSON", [&] { std::ofstream(data / UnsavedNotes::fileName) << "{\"notes\": [ oops"; } },
        { "a note without text", [&] { std::ofstream(data / UnsavedNotes::fileName) << "{\"notes\":[{\"id\":\"a\"}]}"; } },
        { "nested past the parse limit",
            [&] { std::ofstream(data / UnsavedNotes::fileName) << std::string(200, '[') + std::string(200, ']'); } },
    };
    for (const auto& c : cases) {
        std::filesystem::remove(data / UnsavedNotes::fileName);
        c.plant();
        EXPECT_TRUE(leftOverOf(data, {}).notes.empty()) << c.name;
    }
    EXPECT_EQ(readAll(elsewhere), UnsavedNotes::encode({ { Note { "x", "planted" } }, false }));
}

TEST(UnsavedNotes, StaysWithinItsCapsAndSaysWhenSomethingDidNotFit)
{
    const std::string big(UnsavedNotes::maxBytes / 2 + 1, 'b');
    // "é" is two bytes: a cut in the middle of one keeps the whole characters before it.
    const std::string accented = std::string(UnsavedNotes::maxBytes - 1, 'a') + "\xC3\xA9" + "tail";
    const auto many = [] {
        Kept kept;
        for (std::size_t index = 0; index < UnsavedNotes::maxNotes; ++index)
            kept = UnsavedNotes::withNote(std::move(kept), { "n" + std::to_string(index), "text" });
        return kept;
    }();
    const struct {
        const char* name;
        Kept before;
        Note added;
        std::vector<std::string> ids;
        std::size_t lastSize;
        bool cut;
    } cases[] = {
        { "a note again replaces its text", { { Note { "a", "one" }, Note { "b", "two" } }, false }, { "a", "three" },
            { "b", "a" }, 5, false },
        { "one more than the count drops the oldest", many, { "new", "text" },
            [] {
                std::vector<std::string> ids;
                for (std::size_t index = 1; index < UnsavedNotes::maxNotes; ++index)
                    ids.push_back("n" + std::to_string(index));
                ids.push_back("new");
                return ids;
            }(),
            4, true },
        { "past the bytes drops the oldest", { { Note { "a", big } }, false }, { "b", big }, { "b" }, big.size(), true },
        { "one text past the cap keeps its start", {}, { "a", accented }, { "a" }, UnsavedNotes::maxBytes - 1, true },
    };
    for (const auto& c : cases) {
        const auto kept = UnsavedNotes::withNote(c.before, c.added);
        std::vector<std::string> ids;
        for (const auto& note : kept.notes)
            ids.push_back(note.id);
        EXPECT_EQ(ids, c.ids) << c.name;
        EXPECT_EQ(kept.notes.back().text.size(), c.lastSize) << c.name;
        EXPECT_EQ(kept.cut, c.cut) << c.name;
        EXPECT_EQ(UnsavedNotes::decode(UnsavedNotes::encode(kept)), kept) << c.name;
    }
}

} // namespace
