// The calls page through the real program on the private desktop, over a library of calls
// stored before the start: the hub's Calls section lists them twenty to a page, a call's card
// opens its page with its recap's tabs, its moment, the transcript and the notes, Copy puts the
// recap and the transcript on the clipboard, and the back control returns to the list.
#include <string>
#include <vector>

#include <QClipboard>
#include <QGuiApplication>

#include "CorvelleApp/Hub/HubProgramFixture.h"
#include "CorvelleApp/TestApplication.h"

// The suite compiles a few files to an object; this file's helpers keep their own names.
namespace EndToEndCallsPageTests {

namespace {

namespace GhostX11 = PlatformTests::GhostX11;
using CorvelleAppTests::ProgramRun;

const char* const roadmapSummary = "TL;DR: Launch moves to Friday.\n\nAction items:\n- Ann: book the room\n- Bo: send notes";
const char* const roadmapTranscript = "[00:05] Ann: Let's start.\n[02:05] Bo: The launch moves to Friday.\n[02:40] Ann: Agreed.";

class EndToEndCallsPage : public CorvelleAppTests::HubProgram {
protected:
    // `count` short calls an hour apart, and the newest: a call with a recap, a moment at 02:05
    // and notes the pipeline expanded.
    void fillCalls(int count)
    {
        Store::SQLiteStore store(database().string());
        const auto now = Support::Date::now();
        for (int index = 0; index <= count; ++index) {
            AppCore::Recording recording;
            recording.id = "call-" + std::to_string(index);
            recording.kind = AppCore::Recording::Kind::call;
            recording.title = "Standup " + std::to_string(index);
            recording.transcript = "[00:01] Ann: hello " + std::to_string(index);
            recording.summary = "TL;DR: Standup " + std::to_string(index) + " went fine.";
            recording.durationSeconds = 600;
            recording.createdAt = Support::Date::fromSecondsSince1970(now.secondsSince1970() - 3600.0 * (index + 1));
            recording.updatedAt = recording.createdAt;
            if (index == 0) {
                recording.title = "Roadmap sync";
                recording.summary = roadmapSummary;
                recording.transcript = roadmapTranscript;
                recording.highlights = std::vector<std::int64_t> { 125'000 };
                recording.notes = "launch date\n\n---expanded---\nlaunch date\n\u2192 Bo: The launch moves to Friday.";
            }
            store.saveRecording(recording);
        }
    }

    bool opensTheHub(const ProgramRun& app)
    {
        if (!app.waitForLog("Corvelle DEBUG: SIGUSR1 hub trigger armed") || !app.waitForLog("Corvelle ghost: shown"))
            return false;
        if (::kill(app.processId(), SIGUSR1) != 0)
            return false;
        return PlatformTests::waitUntil([&] { return shows(app, "Room"); }, std::chrono::seconds(30));
    }

    static bool showsButton(const ProgramRun& app, const std::string& name)
    {
        return PlatformTests::findAccessibleControl(app.processId(), name, "push button").has_value();
    }

    CorvelleAppTests::TestApplication application_ { "xcb" };
};

} // namespace

TEST_F(EndToEndCallsPage, ACallIsListedOpensOnItsOwnPageAndCopiesItsRecap)
{
    fillCalls(24);
    const auto app = launch();
    ASSERT_TRUE(opensTheHub(*app)) << log();

    const auto section = waitForControl(*app, "Calls", "push button");
    ASSERT_TRUE(section);
    clickCentre(*section);
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] { return PlatformTests::findAccessibleControl(app->processId(), "Calls, recapped.", "heading").has_value(); },
        std::chrono::seconds(15)))
        << log();
    // Twenty-five calls: the newest twenty on page 1 of 2, with the record control.
    const auto card = waitForControl(*app, "Roadmap sync", "push button");
    ASSERT_TRUE(card) << log();
    EXPECT_TRUE(showsButton(*app, "Record call"));
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return shows(*app, "Page 1 of 2"); }, std::chrono::seconds(10)));
    EXPECT_TRUE(shows(*app, "10 min"));
    savePicture("calls-page");

    clickCentre(*card);
    ASSERT_TRUE(waitForControl(*app, "Back to calls", "push button")) << log();
    for (const auto* tab : { "TL;DR", "Actions", "Moments", "Transcript", "Notes" })
        EXPECT_TRUE(showsButton(*app, tab)) << tab;
    EXPECT_TRUE(shows(*app, "Roadmap sync"));
    savePicture("call-page");

    const auto moments = waitForControl(*app, "Moments", "push button");
    ASSERT_TRUE(moments);
    clickCentre(*moments);
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return shows(*app, "Moment at 02:05"); }, std::chrono::seconds(10)));
    // The transcript within 30 s of the moment: the line at 02:40 is 35 s away.
    EXPECT_TRUE(shows(*app, "[02:05] Bo: The launch moves to Friday."));
    savePicture("call-page-moments");

    const auto notes = waitForControl(*app, "Notes", "push button");
    ASSERT_TRUE(notes);
    clickCentre(*notes);
    EXPECT_TRUE(PlatformTests::waitUntil(
        [&] { return shows(*app, "\u2192 Bo: The launch moves to Friday."); }, std::chrono::seconds(10)));

    const auto copy = waitForControl(*app, "Copy call recap", "push button");
    ASSERT_TRUE(copy);
    clickCentre(*copy);
    const auto copied = QString::fromUtf8(roadmapSummary) + QStringLiteral("\n\n") + QString::fromUtf8(roadmapTranscript);
    EXPECT_TRUE(CorvelleAppTests::TestApplication::pumpUntil(
        [&] { return QGuiApplication::clipboard()->text() == copied; }))
        << QGuiApplication::clipboard()->text().toStdString();

    const auto back = waitForControl(*app, "Back to calls", "push button");
    ASSERT_TRUE(back);
    clickCentre(*back);
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return showsButton(*app, "Roadmap sync"); }, std::chrono::seconds(10)));
    EXPECT_FALSE(shows(*app, "Back to calls"));
}

} // namespace EndToEndCallsPageTests
