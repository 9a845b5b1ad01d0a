// The library page through the real program on the private desktop, over 500 recordings: a take
// dictated into another window lands as the first row under "TODAY"; a search for one of its words finds it on page 1; the pager's second and last pages
// show their rows (the last one holds the oldest seed alone).
#include <algorithm>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "CorvelleApp/FakeSpeechService.h"
#include "CorvelleApp/Hub/HubProgramFixture.h"

// The suite compiles a few files to an object; this file's helpers keep their own names.
namespace EndToEndLibraryTests {

namespace {

namespace GhostX11 = PlatformTests::GhostX11;
using CorvelleAppTests::FakeSpeechService;
using CorvelleAppTests::ProgramRun;

void ctrlKey(const char* key)
{
    PlatformTests::pressKey("Control_L");
    PlatformTests::pressKey(key);
    PlatformTests::releaseKey(key);
    PlatformTests::releaseKey("Control_L");
}

// Types lower-case letters as a keyboard would.
void typeLetters(const std::string& letters)
{
    for (char letter : letters) {
        const std::string key(1, letter);
        PlatformTests::pressKey(key);
        PlatformTests::releaseKey(key);
    }
}

class EndToEndLibrary : public CorvelleAppTests::HubProgram {
protected:
    static bool heading(const ProgramRun& app, const std::string& title)
    {
        return PlatformTests::findAccessibleControl(app.processId(), title, "heading").has_value();
    }
    static std::string describeControls(const ProgramRun& app)
    {
        std::string text = "\nthe program's controls:\n";
        for (const auto& control : PlatformTests::accessibleControls(app.processId()))
            text += "  " + control.role + " \"" + control.name + "\" at " + std::to_string(control.x) + ","
                + std::to_string(control.y) + "\n";
        return text;
    }
    // The rows of the library's list as they show now, top first: the push buttons named by a
    // first line ("seeded words number …" or the take's).
    static std::vector<PlatformTests::AccessibleControl> rowsShown(const ProgramRun& app, const std::string& take)
    {
        std::vector<PlatformTests::AccessibleControl> rows;
        for (const auto& control : PlatformTests::accessibleControls(app.processId())) {
            // A row not laid out on the screen reads at the origin.
            if (control.role == "push button" && control.y > 0 && control.height > 0
                && (control.name.starts_with("seeded words number ") || control.name == take))
                rows.push_back(control);
        }
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.y < b.y; });
        return rows;
    }
    bool openLibrary(const ProgramRun& app)
    {
        const auto row = waitForControl(app, "Library", "push button");
        if (!row)
            return false;
        clickCentre(*row);
        return PlatformTests::waitUntil([&] { return heading(app, "Your words."); }, std::chrono::seconds(15));
    }
};

} // namespace

TEST_F(EndToEndLibrary, ATakeLandsFirstUnderTodayAndSearchAndThePagerReachItsRows)
{
    fillLibrary(500);
    ASSERT_EQ(std::system("printf '%s' test-key | secret-tool store --label='Corvelle speech API key' xdg:schema "
                          "com.corvelle.Secret service com.corvelle.openai account \"$(id -un)\""),
        0);
    const auto raw = folder / "speech.wav";
    const auto speech = folder / "speech16.wav";
    ASSERT_EQ(std::system(("espeak-ng -w '" + raw.string()
                              + "' 'so the quarterly numbers look good send them to the team' && sox '" + raw.string()
                              + "' -r 16000 -c 1 '" + speech.string() + "'")
                              .c_str()),
        0);
    FakeSpeechService api(FakeSpeechService::Realtime::speaks);
    settings = "{\"speech.api.baseURL\": \"http://127.0.0.1:" + std::to_string(api.port()) + "/v1\"}\n";
    PlatformTests::TestTextWindow field(PlatformTests::TestTextWindow::Toolkit::gtk);
    ASSERT_TRUE(field.waitUntilFocused());
    const auto app = launch({ "--byok" });
    ASSERT_TRUE(app->waitForLog("Corvelle talk key armed")) << log();
    ASSERT_TRUE(app->waitForLog("Corvelle ghost: shown")) << log();

    ASSERT_TRUE(field.waitUntilFocused());

    PlatformTests::pressKey("Super_R");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ASSERT_EQ(std::system(("paplay -d micfeed '" + speech.string() + "'").c_str()), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    PlatformTests::releaseKey("Super_R");
    const std::string enhanced = FakeSpeechService::defaultEnhanced;
    ASSERT_EQ(field.waitForText(enhanced), enhanced) << log();
    const auto takeLine = enhanced.substr(0, enhanced.find('\n'));

    // On the library: the take is the first row, right under "TODAY".
    ASSERT_EQ(::kill(app->processId(), SIGUSR1), 0);
    ASSERT_TRUE(openLibrary(*app)) << log() << describeControls(*app);
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] {
            const auto rows = rowsShown(*app, takeLine);
            return !rows.empty() && rows.front().name == takeLine;
        },
        std::chrono::seconds(15)))
        << describeControls(*app);
    const auto today = PlatformTests::findAccessibleControl(app->processId(), "TODAY", "heading");
    ASSERT_TRUE(today) << describeControls(*app);
    const auto rows = rowsShown(*app, takeLine);
    EXPECT_GT(rows.front().y, today->y);
    EXPECT_EQ(rows.at(1).name, "seeded words number 0");
    EXPECT_TRUE(shows(*app, "Page 1 of 26")) << describeControls(*app);
    savePicture("library-take-first-day");

    // A search for one of its words finds it alone on page 1.
    const auto search = waitForControl(*app, "Search your words…");
    ASSERT_TRUE(search) << describeControls(*app);
    clickCentre(*search);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    typeLetters("quarterly");
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] {
            const auto found = rowsShown(*app, takeLine);
            return found.size() == 1 && found.front().name == takeLine;
        },
        std::chrono::seconds(15)))
        << describeControls(*app);
    EXPECT_FALSE(shows(*app, "Page 1 of 26"));
    savePicture("library-search-day");
    for (int index = 0; index < 9; ++index) {
        PlatformTests::pressKey("BackSpace");
        PlatformTests::releaseKey("BackSpace");
    }
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return shows(*app, "Page 1 of 26"); }, std::chrono::seconds(15)))
        << describeControls(*app);

    // Page 2 holds the seeds 19 to 38; the last page the oldest ones.
    const auto second = waitForControl(*app, "Page 2", "push button");
    ASSERT_TRUE(second) << describeControls(*app);
    clickCentre(*second);
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] {
            const auto shown = rowsShown(*app, takeLine);
            return !shown.empty() && shown.front().name == "seeded words number 19";
        },
        std::chrono::seconds(15)))
        << describeControls(*app);
    EXPECT_TRUE(shows(*app, "Page 2 of 26"));
    const auto last = waitForControl(*app, "Page 26", "push button");
    ASSERT_TRUE(last) << describeControls(*app);
    clickCentre(*last);
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] {
            const auto shown = rowsShown(*app, takeLine);
            return shown.size() == 1 && shown.front().name == "seeded words number 499";
        },
        std::chrono::seconds(15)))
        << describeControls(*app);
    EXPECT_TRUE(shows(*app, "Page 26 of 26"));
    savePicture("library-last-page-day");

    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0) << log();
}

} // namespace EndToEndLibraryTests
