// The notes page through the real program on the private desktop: a note created, its title and
// body typed into the fields the accessibility tree places (the editor was hidden until the note
// was made), the program quit with Ctrl+Q before the save pause is over, and started again: the
// note is listed with its title, the store holds its body and the page shows it.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include "CorvelleApp/Hub/HubProgramFixture.h"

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
    void typeNewNote(const ProgramRun& app, const std::string& titleText, const std::string& bodyText,
        const std::string& then)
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
    const auto app = launch();
    ASSERT_TRUE(app->waitForLog("Corvelle ghost: shown")) << log();
    ASSERT_TRUE(openNotepad(*app)) << log();
    // The close comes well within the save pause.
    ASSERT_NO_FATAL_FAILURE(typeNewNote(*app, "errands", "post the letter", "ctrl+w"));
    ASSERT_TRUE(app->waitForLog("Corvelle hub: closed long enough, its window and pages let go", std::chrono::seconds(30)))
        << log();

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

} // namespace EndToEndNotepadTests
