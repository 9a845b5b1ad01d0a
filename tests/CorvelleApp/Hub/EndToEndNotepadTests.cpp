// The notes page through the real program on the private desktop: a note created, its title and
// body typed into the fields the accessibility tree places (the editor was hidden until the note
// was made), the program quit with Ctrl+Q before the save pause is over, and started again: the
// note is listed with its title, the store holds its body and the page shows it.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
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
    // A new note made on the open notepad page, its title typed over "Untitled note" and its body
    // typed into the editor; the last keystroke is followed by `then` (xdotool's keys), at once.
    // `afterTitle`, when given, runs between the title and the body.
    void typeNewNote(const ProgramRun& app, const std::string& titleText, const std::string& bodyText,
        const std::string& then, const std::function<void()>& afterTitle = nullptr)
    {
        const auto create = waitForControl(app, "Create a new note", "push button");
        ASSERT_TRUE(create) << log();
        clickCentre(*create);
        ASSERT_TRUE(waitForControl(app, "Untitled note", "push button")) << log();
        const auto title = waitForControl(app, "Note title", "text");
        ASSERT_TRUE(title) << log() << describeControls(app);
        clickCentre(*title);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // A new note's title reads "Untitled note": the user selects it and types over it.
        ASSERT_EQ(std::system(("xdotool key ctrl+a && xdotool type --delay 30 '" + titleText + "'").c_str()), 0);
        if (afterTitle) {
            afterTitle();
            if (HasFatalFailure())
                return;
        }
        const auto body = waitForControl(app, "Edit note", "push button");
        ASSERT_TRUE(body) << log() << describeControls(app);
        EXPECT_GT(body->y, title->y);
        clickCentre(*body);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_EQ(std::system(("xdotool type --delay 30 '" + bodyText + "' && xdotool key " + then).c_str()), 0);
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
};

} // namespace

TEST_F(EndToEndNotepad, ANoteTypedJustBeforeCtrlQIsListedAfterARestart)
{
    {
        const auto app = launch();
        ASSERT_TRUE(app->waitForLog("Corvelle ghost: shown")) << log();
        ASSERT_TRUE(openNotepad(*app)) << log();
        // The last keystroke and the quit come well within the save pause.
        ASSERT_NO_FATAL_FAILURE(typeNewNote(*app, "groceries", "milk and eggs", "ctrl+q"));
        EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0) << log();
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

// A note typed, then the hub closed with Ctrl+W and left alone until its window and pages go: a
// second start brings the hub back on the notepad, which lists the note with what was typed.
TEST_F(EndToEndNotepad, ANoteTypedBeforeTheHubsPagesWentShowsWhenTheHubComesBack)
{
    environment.push_back("CORVELLE_DEBUG_HOOKS=1");
    const auto app = launch();
    ASSERT_TRUE(app->waitForLog("Corvelle ghost: shown")) << log();
    ASSERT_TRUE(openNotepad(*app)) << log();
    // The close comes well within the save pause.
    ASSERT_NO_FATAL_FAILURE(typeNewNote(*app, "errands", "post the letter", "ctrl+w"));
    ASSERT_TRUE(waitForHubLetGo(*app)) << log();

    CorvelleAppTests::ProgramRun second({}, environment, folder / "second.log");
    EXPECT_EQ(second.waitForExit(std::chrono::seconds(15)), 0) << CorvelleAppTests::readFile(folder / "second.log");
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] { return PlatformTests::findAccessibleControl(app->processId(), "Your notepad.", "heading").has_value(); },
        std::chrono::seconds(15)))
        << log() << describeControls(*app);
    const auto row = waitForControl(*app, "errands", "push button");
    ASSERT_TRUE(row) << log() << describeControls(*app) << storedNotes();
    clickCentre(*row);
    EXPECT_TRUE(waitForControl(*app, "post the letter")) << log() << describeControls(*app);
    savePicture("notepad-after-the-hub-let-go");
    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0) << log();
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
        ASSERT_TRUE(app->waitForLog("Corvelle ghost: shown")) << log();
        ASSERT_TRUE(openNotepad(*app)) << log();
        ASSERT_NO_FATAL_FAILURE(typeNewNote(*app, "groceries", "milk and eggs", "ctrl+q", [&] {
            // The title is stored; then the disk has no byte left (dd ends with an error once no
            // byte more fits).
            ASSERT_TRUE(PlatformTests::waitUntil([&] { return storedNote("groceries").has_value(); })) << log();
            std::system(("dd if=/dev/zero of='" + (data / "filler").string() + "' bs=64k >/dev/null 2>&1").c_str());
            ASSERT_EQ(std::filesystem::space(data).available, 0u);
        }));
        EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0) << log();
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
