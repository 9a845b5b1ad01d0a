// The notes page through the real program on the private desktop: a note created, its title and
// body typed into the fields the accessibility tree places (the editor was hidden until the note
// was made), the program quit with Ctrl+Q before the save pause is over, and started again: the
// note is listed with its title, the store holds its body and the page shows it.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <string>
#include <thread>

#include "CorvelleApp/Hub/HubProgramFixture.h"
#include "CorvelleApp/Notepad/NotepadArea.h"
#include "CorvelleApp/Notepad/UnsavedNotes.h"
#include "Platform/SingleInstance.h"
#include "TestSupport/SmallDisk.h"

// The suite compiles a few files to an object; this file's helpers keep their own names.
namespace EndToEndNotepadTests {

namespace {

using CorvelleAppTests::ProgramRun;

class EndToEndNotepad : public CorvelleAppTests::HubProgram {
protected:
    bool openNotepad(const ProgramRun& app)
    {
        if (::kill(app.processId(), SIGUSR1) != 0)
            return false;
        const auto row = waitForControl(app, "Notepad", "push button");
        if (!row)
            return false;
        clickCentre(*row);
        return PlatformTests::waitUntil(
            [&] { return PlatformTests::findAccessibleControl(app.processId(), "Your notepad.", "heading").has_value(); },
            std::chrono::seconds(15));
    }
    static std::string describeControls(const ProgramRun& app)
    {
        std::string text = "\nthe program's controls:\n";
        for (const auto& control : PlatformTests::accessibleControls(app.processId()))
            text += "  " + control.role + " \"" + control.name + "\"\n";
        return text;
    }
    // Every stored note's title and body, for a failure message.
    std::string storedNotes() const
    {
        std::string text = "\nthe stored notes:\n";
        Store::SQLiteStore store(database().string());
        for (const auto& recording : store.allRecordings()) {
            if (recording.kind == AppCore::Recording::Kind::note)
                text += "  \"" + recording.title.value_or("(none)") + "\": \"" + recording.transcript + "\"\n";
        }
        return text;
    }
    // On the notes page: a new note, with `title` typed over its "Untitled note".
    void newNoteTitled(const ProgramRun& app, const std::string& title)
    {
        ASSERT_TRUE(app.waitForLog("Corvelle ghost: shown")) << log();
        ASSERT_TRUE(openNotepad(app)) << log();
        const auto create = waitForControl(app, "Create a new note", "push button");
        ASSERT_TRUE(create) << log();
        clickCentre(*create);
        ASSERT_TRUE(waitForControl(app, "Untitled note", "push button")) << log();
        const auto field = waitForControl(app, "Note title", "text");
        ASSERT_TRUE(field) << log() << describeControls(app);
        clickCentre(*field);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // A new note's title reads "Untitled note": the user selects it and types over it.
        ASSERT_EQ(std::system(("xdotool key ctrl+a && xdotool type --delay 30 '" + title + "'").c_str()), 0);
        titleY = field->y;
    }
    // Types `body` into the open note's editor and quits with Ctrl+Q well within the save pause.
    void typeBodyAndQuit(ProgramRun& app, const std::string& body)
    {
        const auto editor = waitForControl(app, "Edit note", "push button");
        ASSERT_TRUE(editor) << log() << describeControls(app);
        EXPECT_GT(editor->y, titleY);
        clickCentre(*editor);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_EQ(std::system(("xdotool type --delay 30 '" + body + "' && xdotool key ctrl+q").c_str()), 0);
        EXPECT_EQ(app.waitForExit(std::chrono::seconds(15)), 0) << log();
    }
    std::optional<AppCore::Recording> storedNote(const std::string& title) const
    {
        Store::SQLiteStore store(database().string());
        for (const auto& recording : store.allRecordings()) {
            if (recording.kind == AppCore::Recording::Kind::note && recording.title == title)
                return recording;
        }
        return std::nullopt;
    }
    int titleY = 0;
};

} // namespace

TEST_F(EndToEndNotepad, ANoteTypedJustBeforeCtrlQIsListedAfterARestart)
{
    {
        const auto app = launch();
        ASSERT_NO_FATAL_FAILURE(newNoteTitled(*app, "groceries"));
        ASSERT_NO_FATAL_FAILURE(typeBodyAndQuit(*app, "milk and eggs"));
    }
    const auto stored = storedNote("groceries");
    ASSERT_TRUE(stored) << log() << storedNotes();
    EXPECT_EQ(stored->transcript, "milk and eggs");

    // The second run's log starts empty, so its lines are its own.
    std::filesystem::remove(folder / "corvelle.log");
    const auto again = launch();
    ASSERT_TRUE(again->waitForLog("Corvelle ghost: shown")) << log();
    ASSERT_TRUE(openNotepad(*again)) << log();
    const auto row = waitForControl(*again, "groceries", "push button");
    ASSERT_TRUE(row) << log() << describeControls(*again);
    clickCentre(*row);
    // The body as the page shows it again, read from the rendered note, not the store.
    EXPECT_TRUE(waitForControl(*again, "milk and eggs")) << log() << describeControls(*again);
    savePicture("notepad-after-restart");
    again->terminate();
    EXPECT_EQ(again->waitForExit(std::chrono::seconds(15)), 0) << log();
}

// The library's disk fills up while a note is typed: its save at the quit is refused, the text is
// kept in a private file of ours outside that disk, and the next start, with room again, offers
// it in the recovery panel with a notice; once copied the file is gone.
TEST_F(EndToEndNotepad, ANoteTheFullDiskRefusedAtTheQuitIsOfferedAtTheNextStart)
{
    const auto data = folder / "data" / "Corvelle";
    TestSupport::SmallDisk disk(8 * 1024 * 1024, data);
    const auto kept = folder / "runtime" / "corvelle" / CorvelleApp::UnsavedNotes::fileName;
    {
        const auto app = launch();
        ASSERT_NO_FATAL_FAILURE(newNoteTitled(*app, "groceries"));
        // The title is stored; then the disk has no byte left.
        ASSERT_TRUE(PlatformTests::waitUntil([&] { return storedNote("groceries").has_value(); })) << log();
        // dd ends with an error once no byte more fits.
        std::system(("dd if=/dev/zero of='" + (data / "filler").string() + "' bs=64k >/dev/null 2>&1").c_str());
        ASSERT_EQ(std::filesystem::space(data).available, 0u);
        ASSERT_NO_FATAL_FAILURE(typeBodyAndQuit(*app, "milk and eggs"));
    }
    const auto stored = storedNote("groceries");
    ASSERT_TRUE(stored) << log() << storedNotes();
    EXPECT_EQ(stored->transcript, "") << "the body was saved: the disk was not full for it";
    ASSERT_TRUE(std::filesystem::exists(kept)) << log();
    struct stat status {};
    ASSERT_EQ(::stat(kept.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_FALSE(std::filesystem::exists(data / CorvelleApp::UnsavedNotes::fileName));

    std::filesystem::remove(data / "filler");
    std::filesystem::remove(folder / "corvelle.log");
    const auto again = launch();
    ASSERT_TRUE(again->waitForLog("Corvelle unsaved notes offered count=1")) << log();
    EXPECT_TRUE(again->waitForLog(std::string("Corvelle notice: ") + CorvelleApp::NotepadArea::leftOverNoteNotice))
        << log();
    const auto text = waitForControl(*again, "groceries\n\nmilk and eggs");
    ASSERT_TRUE(text) << log() << describeControls(*again);
    EXPECT_TRUE(waitForControl(*again, "Here's what couldn't be saved.")) << describeControls(*again);
    savePicture("notepad-unsaved-offered");
    // Offered, not yet copied: the file stays until the user has it.
    EXPECT_TRUE(std::filesystem::exists(kept));
    const auto copy = waitForControl(*again, "Copy", "push button");
    ASSERT_TRUE(copy) << describeControls(*again);
    clickCentre(*copy);
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return !std::filesystem::exists(kept); }, std::chrono::seconds(10)))
        << log();
    EXPECT_FALSE(std::filesystem::exists(data / CorvelleApp::UnsavedNotes::fileName));
    again->terminate();
    EXPECT_EQ(again->waitForExit(std::chrono::seconds(15)), 0) << log();
}

// The floating notepad on a full disk: dictation that found no field opens it and its save is
// refused, SIGTERM quits the program (the path a log-out takes), and the next start offers the
// note; closing the panel lets it go.
TEST_F(EndToEndNotepad, TheFloatingNotepadsNoteTheFullDiskRefusedIsOfferedAtTheNextStartUntilDismissed)
{
    const auto data = folder / "data" / "Corvelle";
    TestSupport::SmallDisk disk(8 * 1024 * 1024, data);
    const auto kept = folder / "runtime" / "corvelle" / CorvelleApp::UnsavedNotes::fileName;
    environment.push_back("CORVELLE_DEBUG_HOOKS=1");
    {
        const auto app = launch();
        ASSERT_TRUE(app->waitForLog("Corvelle ghost: shown")) << log();
        // dd ends with an error once no byte more fits.
        std::system(("dd if=/dev/zero of='" + (data / "filler").string() + "' bs=64k >/dev/null 2>&1").c_str());
        ASSERT_EQ(std::filesystem::space(data).available, 0u);
        // A take that found no text field: the floating notepad opens with its words.
        ASSERT_EQ(Platform::SingleInstance::handOff(folder / "runtime" / "corvelle" / "instance.socket",
                      { "debug notepad-open" }),
            Platform::SingleInstance::HandOff::delivered);
        ASSERT_TRUE(app->waitForLog("Corvelle notepad save failed")) << log();
        ASSERT_TRUE(waitForControl(*app, "notepad check")) << log() << describeControls(*app);
        app->terminate();
        EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0) << log();
    }
    ASSERT_TRUE(std::filesystem::exists(kept)) << log();

    std::filesystem::remove(data / "filler");
    std::filesystem::remove(folder / "corvelle.log");
    const auto again = launch();
    ASSERT_TRUE(again->waitForLog("Corvelle unsaved notes offered count=1")) << log();
    EXPECT_TRUE(again->waitForLog(std::string("Corvelle notice: ") + CorvelleApp::NotepadArea::leftOverNoteNotice))
        << log();
    ASSERT_TRUE(waitForControl(*again, "notepad check")) << log() << describeControls(*again);
    const auto dismiss = waitForControl(*again, "Dismiss", "push button");
    ASSERT_TRUE(dismiss) << describeControls(*again);
    clickCentre(*dismiss);
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return !std::filesystem::exists(kept); }, std::chrono::seconds(10)))
        << log();
    again->terminate();
    EXPECT_EQ(again->waitForExit(std::chrono::seconds(15)), 0) << log();
}

} // namespace EndToEndNotepadTests
