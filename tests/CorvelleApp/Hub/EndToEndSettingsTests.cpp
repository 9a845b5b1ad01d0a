// The settings page in the real program on the private desktop: opened from the hub's sidebar,
// read back through the accessibility tree, its choices checked in the database the program
// writes, and its save failures brought about from outside (a trigger refusing a flag, the
// defaults file replaced by a folder). Each choice is then used: the companion's chord pressed
// through XTest, beside a chord another X client holds; a second source on the private sound
// server recording the next take, unplugged and plugged in again; the radar's prompt for a call
// application with call detection off and on; Google connected through a stand-in browser at the
// local fake, and the account signed out and in again at the local fake backend.
#include <pwd.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "AccountKit/AuthSession.h"
#include "AccountKit/FakeBackend.h"
#include "AccountKit/KeychainSessionStore.h"
#include "CorvelleApp/Hub/HubProgramFixture.h"
#include "DictationCore/GlobalHotkey.h"
#include "GoogleKit/FakeGoogle.h"
#include "Platform/LibsecretSecretStore.h"
#include "Platform/X11GlobalKeySource.h"
#include "SpawnWithLog.h"
#include "Support/MainQueue.h"
#include "TestSupport/CommandOutput.h"

namespace {

using CorvelleAppTests::ProgramRun;
namespace GhostX11 = PlatformTests::GhostX11;

// A plain connection of the test's own to the program's database.
class TestDatabase {
public:
    explicit TestDatabase(const std::filesystem::path& path)
    {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "cannot open " << path << ": " << sqlite3_errmsg(db_);
        }
        sqlite3_busy_timeout(db_, 3000);
    }
    ~TestDatabase() { sqlite3_close(db_); }
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    void exec(const std::string& sql)
    {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            ADD_FAILURE() << (message != nullptr ? message : "unknown error") << " in: " << sql;
            sqlite3_free(message);
        }
    }
    // The keys of the set flags that start with `prefix`.
    std::set<std::string> flags(const std::string& prefix)
    {
        std::set<std::string> keys;
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db_, "SELECT key FROM flags WHERE value != 0 AND substr(key, 1, length(?1)) = ?1;", -1,
            &statement, nullptr);
        sqlite3_bind_text(statement, 1, prefix.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            keys.insert(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        }
        sqlite3_finalize(statement);
        return keys;
    }

private:
    sqlite3* db_ = nullptr;
};

constexpr const char* savedLine = "Couldn't save that — kept the previous setting.";

class EndToEndSettings : public CorvelleAppTests::HubProgram {
protected:
    // The program started, its hub brought up by the debug signal and the settings page opened
    // from the sidebar.
    std::unique_ptr<ProgramRun> openSettings()
    {
        auto app = launch();
        EXPECT_TRUE(app->waitForLog("Corvelle DEBUG: SIGUSR1 hub trigger armed")) << log();
        EXPECT_TRUE(app->waitForLog("Corvelle ghost: shown")) << log();
        EXPECT_EQ(::kill(app->processId(), SIGUSR1), 0);
        const auto row = waitForControl(*app, "Settings", "push button");
        EXPECT_TRUE(row) << log();
        if (row) {
            clickCentre(*row);
        }
        EXPECT_TRUE(PlatformTests::waitUntil(
            [&] { return heading(*app, "Settings.") && shows(*app, "Small on purpose."); }, std::chrono::seconds(15)))
            << log();
        return app;
    }
    static bool heading(const ProgramRun& app, const std::string& title)
    {
        return PlatformTests::findAccessibleControl(app.processId(), title, "heading").has_value();
    }
    bool click(const ProgramRun& app, const std::string& name, const std::optional<std::string>& role = "push button")
    {
        const auto control = waitForControl(app, name, role);
        if (!control) {
            ADD_FAILURE() << "no control named " << name;
            return false;
        }
        clickCentre(*control);
        return true;
    }
    static void type(const std::string& keysym)
    {
        PlatformTests::pressKey(keysym);
        PlatformTests::releaseKey(keysym);
    }
    // The keys held down in order, then released in reverse.
    static void chord(const std::vector<std::string>& keysyms)
    {
        for (const auto& keysym : keysyms) {
            PlatformTests::pressKey(keysym);
        }
        for (auto at = keysyms.rbegin(); at != keysyms.rend(); ++at) {
            PlatformTests::releaseKey(*at);
        }
    }
};

} // namespace

TEST_F(EndToEndSettings, TheGeneralSectionSavesEachChoiceAndAChoiceThatCouldNotBeSavedKeepsTheOldOne)
{
    fillLibrary(1);
    {
        // The day flag is refused whenever it is written.
        TestDatabase database(this->database());
        database.exec("CREATE TRIGGER refuse_day BEFORE INSERT ON flags WHEN NEW.key = 'hub.appearance.day' "
                      "BEGIN SELECT RAISE(ABORT, 'refused by test'); END;");
    }
    const auto app = openSettings();
    ASSERT_TRUE(heading(*app, "APPEARANCE")) << log();
    EXPECT_TRUE(heading(*app, "SPOKEN LANGUAGE"));
    EXPECT_TRUE(heading(*app, "YOUR EMAIL"));
    EXPECT_TRUE(shows(*app, "Auto follows the system — day and night are yours to pin."));
    savePicture("settings-general-day");

    TestDatabase database(this->database());
    ASSERT_TRUE(click(*app, "Night"));
    EXPECT_TRUE(PlatformTests::waitUntil(
        [&] { return database.flags("hub.appearance.") == std::set<std::string> { "hub.appearance.night" }; }))
        << log();
    EXPECT_FALSE(shows(*app, savedLine));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    savePicture("settings-general-night");

    // The refused flag: the line shows, and the night stays chosen and stored.
    ASSERT_TRUE(click(*app, "Day"));
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return shows(*app, savedLine); })) << log();
    EXPECT_EQ(database.flags("hub.appearance."), std::set<std::string> { "hub.appearance.night" });
    EXPECT_TRUE(app->logContains("refused by test")) << log();
    savePicture("settings-general-refused");

    // The next saved change clears the line.
    ASSERT_TRUE(click(*app, "Auto"));
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return !shows(*app, savedLine); })) << log();
    EXPECT_TRUE(database.flags("hub.appearance.").empty());

    // The defaults file replaced by a folder of the same name: the e-mail's save fails.
    const auto defaults = folder / "config" / "Corvelle" / "settings.json";
    std::filesystem::remove(defaults);
    std::filesystem::create_directories(defaults / "in-the-way");
    ASSERT_TRUE(click(*app, "Your email", std::nullopt));
    type("a");
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return shows(*app, savedLine); })) << log();
    EXPECT_TRUE(app->logContains("Corvelle defaults: write failed")) << log();
    savePicture("settings-general-email-refused");

    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0) << log();
}

TEST_F(EndToEndSettings, TheSectionListShowsEverySectionAndAboutNamesTheVersion)
{
    fillLibrary(1);
    const auto app = openSettings();
    ASSERT_TRUE(click(*app, "About"));
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return heading(*app, "ABOUT"); })) << log();
    EXPECT_TRUE(shows(*app, std::string("voxlet ") + CORVELLE_PROJECT_VERSION)) << log();
    EXPECT_TRUE(shows(*app, "Made with voxlet."));
    EXPECT_FALSE(heading(*app, "APPEARANCE")) << "one section at a time";
    savePicture("settings-about");
    ASSERT_TRUE(click(*app, "General"));
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return heading(*app, "APPEARANCE"); })) << log();

    // Every section once, each read back by its first card's title, with its picture.
    const struct {
        const char* entry;
        const char* card;
        const char* line;
    } walk[] = {
        { "Account", "ACCOUNT", "Accounts are off in this copy of voxlet — everything stays on this computer." },
        { "Google", "GOOGLE", nullptr },
        { "Hotkeys", "HOTKEY", "Talk to Zibbo" },
        { "Microphone", "MICROPHONE", "Microphone" },
        { "Privacy", "PRIVACY & PERMISSIONS", "Transport: mock" },
    };
    for (const auto& step : walk) {
        SCOPED_TRACE(step.entry);
        ASSERT_TRUE(click(*app, step.entry));
        EXPECT_TRUE(PlatformTests::waitUntil(
            [&] { return heading(*app, step.card) && (step.line == nullptr || shows(*app, step.line)); }))
            << log();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        savePicture(std::string("settings-section-") + step.entry);
    }
    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0) << log();
}

TEST_F(EndToEndSettings, TheCallsSwitchesWriteTheFlagsTheRadarAndEachCallStartRead)
{
    fillLibrary(1);
    const auto app = openSettings();
    std::optional<PlatformTests::AccessibleControl> calls;
    for (const auto& control :
        PlatformTests::accessibleControls(app->processId(), [](const std::string& name) { return name == "Calls"; })) {
        if (control.name == "Calls" && control.role == "push button" && (!calls || control.x > calls->x)) {
            calls = control;
        }
    }
    ASSERT_TRUE(calls) << log();
    clickCentre(*calls);
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return heading(*app, "CALL RADAR") && heading(*app, "CALL PRIVACY"); }))
        << log();
    TestDatabase database(this->database());
    ASSERT_TRUE(click(*app, "Call detection", std::nullopt));
    EXPECT_TRUE(PlatformTests::waitUntil(
        [&] { return database.flags("radar.") == std::set<std::string> { "radar.disabled" }; }))
        << log();
    ASSERT_TRUE(click(*app, "Live call transcription", std::nullopt));
    EXPECT_TRUE(PlatformTests::waitUntil(
        [&] { return database.flags("calls.live.") == std::set<std::string> { "calls.live.disabled" }; }))
        << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    savePicture("settings-calls-off");
    ASSERT_TRUE(click(*app, "Call detection", std::nullopt));
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return database.flags("radar.").empty(); })) << log();
    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0) << log();
}

namespace {

// The settings page beside a text field of another program, for the talk key: the program runs
// on its mock speech service, and the microphone hears espeak's speech played into the private
// server's `micfeed`.
class EndToEndSettingsTalkKey : public EndToEndSettings {
protected:
    void SetUp() override
    {
        EndToEndSettings::SetUp();
        const auto raw = folder / "speech.wav";
        speech = folder / "speech16.wav";
        // Spoken briskly: each take needs only its words heard, not a slow speaker's seconds.
        ASSERT_EQ(std::system(("espeak-ng -s 230 -w '" + raw.string() + "' 'send the numbers to the team today' && sox '"
                                  + raw.string() + "' -r 16000 -c 1 '" + speech.string() + "'")
                                  .c_str()),
            0);
    }

    // Holds `key` while the speech plays into `sink`, with a breath before and after; `whileHeld`
    // runs once the take has begun.
    void dictateHolding(const std::string& key, const std::string& sink = "micfeed",
        const std::function<void()>& whileHeld = nullptr)
    {
        PlatformTests::pressKey(key);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        if (whileHeld) {
            whileHeld();
        }
        EXPECT_EQ(std::system(("paplay -d " + sink + " '" + speech.string() + "'").c_str()), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        PlatformTests::releaseKey(key);
    }

    // The field's window in front again, with the keyboard in its field.
    static bool focusField(PlatformTests::TestTextWindow& window)
    {
        const auto windows = GhostX11::windowsOfProcess(window.processId());
        if (windows.empty()) {
            return false;
        }
        const auto where = GhostX11::geometry(windows.front());
        GhostX11::click(where.x + where.width / 2, where.y + where.height / 2);
        return window.waitUntilFocused();
    }

    std::filesystem::path speech;
};

} // namespace

TEST_F(EndToEndSettingsTalkKey, RightAltRefusedByTheStoreKeepsTheOldKeyAndChosenAgainDictatesAtOnceAndAfterARestart)
{
    fillLibrary(1);
    {
        // Right Alt's flag is refused until the test drops the trigger.
        TestDatabase database(this->database());
        database.exec("CREATE TRIGGER refuse_right_alt BEFORE INSERT ON flags WHEN NEW.key = 'hotkey.talk.rightOpt' "
                      "BEGIN SELECT RAISE(ABORT, 'refused by test'); END;");
    }
    PlatformTests::TestTextWindow window(PlatformTests::TestTextWindow::Toolkit::gtk);
    ASSERT_TRUE(window.waitUntilFocused());
    auto app = openSettings();
    ASSERT_TRUE(app->logContains("Corvelle talk key armed key=rightCommand")) << log();
    ASSERT_TRUE(click(*app, "Hotkeys"));
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return heading(*app, "HOTKEY"); })) << log();
    TestDatabase database(this->database());

    // Refused: the save line, nothing stored or applied, and the old key still dictates.
    ASSERT_TRUE(click(*app, "Dictation — hold", std::nullopt));
    ASSERT_TRUE(click(*app, "Right Alt", std::nullopt));
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return shows(*app, savedLine); })) << log();
    EXPECT_TRUE(app->logContains("refused by test")) << log();
    EXPECT_FALSE(app->logContains("Corvelle talk key applied")) << log();
    EXPECT_TRUE(database.flags("hotkey.talk.").empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    savePicture("settings-hotkeys-talk-key-refused");
    const auto fieldWindows = GhostX11::windowsOfProcess(window.processId());
    ASSERT_FALSE(fieldWindows.empty());
    GhostX11::offerFocus(fieldWindows.front());
    ASSERT_TRUE(window.waitUntilFocused());
    dictateHolding("Super_R");
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return !window.text().empty(); }, std::chrono::seconds(20))) << log();
    const auto refusedTake = window.text();

    // Chosen again once the store takes it: applied at once, the line gone.
    database.exec("DROP TRIGGER refuse_right_alt;");
    ASSERT_TRUE(click(*app, "Dictation — hold", std::nullopt));
    ASSERT_TRUE(click(*app, "Right Alt", std::nullopt));
    ASSERT_TRUE(app->waitForLog("Corvelle talk key applied key=rightOption status=\"Hold right Alt to dictate\""))
        << log();
    EXPECT_EQ(database.flags("hotkey.talk."), std::set<std::string> { "hotkey.talk.rightOpt" });
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return !shows(*app, savedLine); })) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    savePicture("settings-hotkeys-right-alt");

    // The hub hides (Ctrl+W); right Super starts no take any more, right Alt does, into the
    // field in front.
    PlatformTests::pressKey("Control_L");
    type("w");
    PlatformTests::releaseKey("Control_L");
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return !shows(*app, "Settings."); }, std::chrono::seconds(15))) << log();
    ASSERT_TRUE(focusField(window));
    dictateHolding("Super_R");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_EQ(window.text(), refusedTake) << log();
    dictateHolding("Alt_R");
    EXPECT_TRUE(
        PlatformTests::waitUntil([&] { return window.text().size() > refusedTake.size(); }, std::chrono::seconds(20)))
        << log();
    const auto firstTake = window.text();

    // After a restart the stored key is the one armed.
    app->terminate();
    ASSERT_EQ(app->waitForExit(std::chrono::seconds(15)), 0) << log();
    std::filesystem::remove(folder / "corvelle.log");
    app = launch();
    ASSERT_TRUE(app->waitForLog("Corvelle talk key armed key=rightOption")) << log();
    ASSERT_TRUE(focusField(window));
    dictateHolding("Alt_R");
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return window.text().size() > firstTake.size(); }, std::chrono::seconds(20)))
        << log();
    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0) << log();
}

TEST_F(EndToEndSettingsTalkKey, TheDeafMicrophoneBalloonsOpenSettingsLandsOnTheMicrophoneEveryTime)
{
    fillLibrary(1);
    PlatformTests::TestTextWindow window(PlatformTests::TestTextWindow::Toolkit::gtk);
    ASSERT_TRUE(window.waitUntilFocused());
    const auto app = launch();
    ASSERT_TRUE(app->waitForLog("Corvelle talk key armed")) << log();
    const auto deafBalloons
        = [&] { return CorvelleAppTests::occurrences(log(), "Corvelle balloon shown kind=deafMic"); };
    // A take held for three seconds with nothing on the microphone, and the balloon's button.
    const auto silentTakeThenOpenSettings = [&](std::size_t balloonsBefore) {
        PlatformTests::pressKey("Super_R");
        std::this_thread::sleep_for(std::chrono::seconds(3));
        PlatformTests::releaseKey("Super_R");
        EXPECT_TRUE(PlatformTests::waitUntil([&] { return deafBalloons() > balloonsBefore; })) << log();
        return click(*app, "Open Settings");
    };
    const auto onTheMicrophone = [&] {
        return PlatformTests::waitUntil(
            [&] { return heading(*app, "MICROPHONE") && shows(*app, "Microphone") && heading(*app, "Settings."); },
            std::chrono::seconds(15));
    };

    ASSERT_TRUE(silentTakeThenOpenSettings(0));
    ASSERT_TRUE(onTheMicrophone()) << log();
    savePicture("settings-microphone-from-balloon");

    // Calls chosen in the page's own list (right of the hub's sidebar row of the same name).
    std::optional<PlatformTests::AccessibleControl> calls;
    for (const auto& control :
        PlatformTests::accessibleControls(app->processId(), [](const std::string& name) { return name == "Calls"; })) {
        if (control.name == "Calls" && control.role == "push button" && (!calls || control.x > calls->x)) {
            calls = control;
        }
    }
    ASSERT_TRUE(calls) << log();
    clickCentre(*calls);
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return heading(*app, "CALL RADAR") && !heading(*app, "MICROPHONE"); }))
        << log();

    // The field's window in front while the hub stays shown on Calls: a second silent take's
    // Open Settings asks again for the section the shell already holds.
    const auto fieldWindows = GhostX11::windowsOfProcess(window.processId());
    ASSERT_FALSE(fieldWindows.empty());
    GhostX11::offerFocus(fieldWindows.front());
    ASSERT_TRUE(window.waitUntilFocused());
    EXPECT_TRUE(heading(*app, "CALL RADAR")) << "the hub still shows the calls section";
    // A take with words in between: the balloon warns once until the microphone was heard.
    dictateHolding("Super_R");
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return !window.text().empty(); }, std::chrono::seconds(20))) << log();
    ASSERT_TRUE(silentTakeThenOpenSettings(1));
    EXPECT_TRUE(onTheMicrophone()) << log();
    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0) << log();
}

namespace {

constexpr const char* settingsComposerName = "Message Zibbo…";
constexpr const char* settingsChordRefusal = "That shortcut is taken by another app — kept the old one.";

} // namespace

TEST_F(EndToEndSettings, CtrlSpaceChosenForTheCompanionOpensTheChatAtOnceAndAChordAnotherClientHoldsIsRefused)
{
    fillLibrary(1);
    // Another client of the desktop holds Ctrl+Alt+Space for the whole case.
    auto mainQueue = std::make_shared<Support::ManualMainQueue>();
    Platform::X11GlobalKeySource other(mainQueue);
    using Keys = DictationCore::GlobalKeySource;
    const auto held = other.registerChord(Keys::KeyCodes::space,
        Keys::ChordModifiers::control | Keys::ChordModifiers::option, { DictationCore::hotKeySignature, 7 });
    ASSERT_TRUE(held);

    const auto app = openSettings();
    EXPECT_FALSE(app->logContains("Corvelle hotkey:")) << "Alt+Space was free";
    ASSERT_TRUE(click(*app, "Hotkeys"));
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return heading(*app, "HOTKEY"); })) << log();
    ASSERT_TRUE(click(*app, "Talk to Zibbo", std::nullopt));
    ASSERT_TRUE(click(*app, "Ctrl+Space", std::nullopt));
    TestDatabase database(this->database());
    EXPECT_TRUE(PlatformTests::waitUntil(
        [&] { return database.flags("hotkey.zibbo.") == std::set<std::string> { "hotkey.zibbo.ctrlSpace" }; }))
        << log();
    EXPECT_FALSE(shows(*app, settingsChordRefusal));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    savePicture("settings-hotkeys-ctrl-space");

    // The new chord answers at once; the old one is given up.
    chord({ "Control_L", "space" });
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return shows(*app, settingsComposerName); }, std::chrono::seconds(15))) << log();
    type("Escape");
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return !shows(*app, settingsComposerName); }, std::chrono::seconds(15)))
        << log();
    ASSERT_TRUE(click(*app, "Hotkeys"));
    chord({ "Alt_L", "space" });
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_FALSE(shows(*app, settingsComposerName)) << "Alt+Space is no longer the companion's";

    // The chord the other client holds: the refusal line, the old chord kept in the flags and
    // still answering.
    ASSERT_TRUE(click(*app, "Talk to Zibbo", std::nullopt));
    ASSERT_TRUE(click(*app, "Ctrl+Alt+Space", std::nullopt));
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return shows(*app, settingsChordRefusal); })) << log();
    EXPECT_TRUE(PlatformTests::waitUntil(
        [&] { return database.flags("hotkey.zibbo.") == std::set<std::string> { "hotkey.zibbo.ctrlSpace" }; }))
        << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    savePicture("settings-hotkeys-chord-refused");
    chord({ "Control_L", "space" });
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return shows(*app, settingsComposerName); }, std::chrono::seconds(15))) << log();
    type("Escape");

    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0) << log();
    other.unregisterChord(*held);
}

namespace {

constexpr const char* settingsRecordPrompt = "Record this call";

// Every accessible object of the program, one per line, for a failure's message.
std::string settingsDescribeControls(pid_t pid)
{
    std::string text;
    for (const auto& control : PlatformTests::accessibleControls(pid)) {
        text += control.role + " '" + control.name.substr(0, 120) + "'\n";
    }
    return text;
}

// The index of the private sound server's source of that name; -1 when it has none.
int settingsSourceIndex(const std::string& name)
{
    std::istringstream lines(TestSupport::commandOutput("pactl list sources short"));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        int index = -1;
        std::string sourceName;
        if (fields >> index >> sourceName && sourceName == name) {
            return index;
        }
    }
    return -1;
}

// How many record streams sit on the source of that index now.
int settingsRecordStreamsOn(int source)
{
    std::istringstream lines(TestSupport::commandOutput("pactl list source-outputs short"));
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        int index = -1;
        int on = -1;
        if (fields >> index >> on && on == source) {
            ++count;
        }
    }
    return count;
}

// A module of the private server, loaded for the case and unloaded at its end.
class SettingsSoundModule {
public:
    explicit SettingsSoundModule(const std::string& arguments) { load(arguments); }
    ~SettingsSoundModule() { unload(); }
    SettingsSoundModule(const SettingsSoundModule&) = delete;
    SettingsSoundModule& operator=(const SettingsSoundModule&) = delete;
    bool load(const std::string& arguments)
    {
        const auto output = TestSupport::commandOutput("pactl load-module " + arguments);
        index_ = output.empty() ? -1 : std::atoi(output.c_str());
        return index_ >= 0;
    }
    void unload()
    {
        if (index_ >= 0) {
            std::system(("pactl unload-module " + std::to_string(index_)).c_str());
            index_ = -1;
        }
    }
    bool loaded() const { return index_ >= 0; }

private:
    int index_ = -1;
};

// A child process ended with the case, its output thrown away.
class SettingsChildProcess {
public:
    SettingsChildProcess(std::vector<std::string> arguments, const std::vector<std::string>& environment)
        : pid_(spawnChild(std::move(arguments), environment, [](posix_spawn_file_actions_t& actions) {
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        }))
    {
    }
    ~SettingsChildProcess()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    SettingsChildProcess(const SettingsChildProcess&) = delete;
    SettingsChildProcess& operator=(const SettingsChildProcess&) = delete;
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

} // namespace

TEST_F(EndToEndSettings, WithCallDetectionOffACallApplicationGetsNoPromptOverTwoRadarChecksAndOnAgainItDoes)
{
    fillLibrary(1);
    const auto app = openSettings();
    std::optional<PlatformTests::AccessibleControl> calls;
    for (const auto& control :
        PlatformTests::accessibleControls(app->processId(), [](const std::string& name) { return name == "Calls"; })) {
        if (control.name == "Calls" && control.role == "push button" && (!calls || control.x > calls->x)) {
            calls = control;
        }
    }
    ASSERT_TRUE(calls) << log();
    clickCentre(*calls);
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return heading(*app, "CALL RADAR"); })) << log();
    TestDatabase database(this->database());
    ASSERT_TRUE(click(*app, "Call detection", std::nullopt));
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] { return database.flags("radar.") == std::set<std::string> { "radar.disabled" }; }))
        << log();

    // The call application joins a call: it listens to the microphone.
    const SettingsChildProcess caller({ "/usr/bin/parecord", "--client-name=Zoom", "--device=vmic", "--raw", "/dev/null" },
        { "PULSE_PROP=application.process.binary=zoom" });
    ASSERT_GT(caller.pid(), 0);
    const int vmic = settingsSourceIndex("vmic");
    ASSERT_GE(vmic, 0);
    ASSERT_TRUE(PlatformTests::waitUntil([&] {
        return TestSupport::commandOutput("pactl list source-outputs").find("application.name = \"Zoom\"")
            != std::string::npos;
    }));
    // The radar looks every three seconds: over two checks and a half no prompt comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(7500));
    EXPECT_FALSE(shows(*app, settingsRecordPrompt)) << log();

    // On again, the same call is offered at the next check.
    ASSERT_TRUE(click(*app, "Call detection", std::nullopt));
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return database.flags("radar.").empty(); })) << log();
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return shows(*app, settingsRecordPrompt); }, std::chrono::seconds(15))) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    savePicture("settings-calls-radar-on-again");
    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0) << log();
}

TEST_F(EndToEndSettingsTalkKey, ASecondMicrophoneChosenInTheSectionRecordsTheNextTakeAndItsUnplugFallsBackToTheDefault)
{
    fillLibrary(1);
    // "Desk Mic": a second null sink and a source that hears what is played into it, kept
    // clocked by a low-latency reader on its monitor.
    SettingsSoundModule feed("module-null-sink sink_name=micfeed2 rate=16000 channels=1");
    ASSERT_TRUE(feed.loaded());
    const std::string deskArguments
        = R"(module-remap-source master=micfeed2.monitor source_name=deskmic "source_properties=\"device.description='Desk Mic'\"")";
    SettingsSoundModule desk(deskArguments);
    ASSERT_TRUE(desk.loaded());
    const SettingsChildProcess clock({ "/usr/bin/parec", "-d", "micfeed2.monitor", "--latency-msec=10", "--raw" }, {});
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return settingsRecordStreamsOn(settingsSourceIndex("micfeed2.monitor")) >= 2; }));
    std::system("pactl suspend-sink micfeed2 1; pactl suspend-sink micfeed2 0");

    PlatformTests::TestTextWindow window(PlatformTests::TestTextWindow::Toolkit::gtk);
    ASSERT_TRUE(window.waitUntilFocused());
    const auto app = openSettings();
    ASSERT_TRUE(click(*app, "Microphone"));
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return heading(*app, "MICROPHONE"); })) << log();
    ASSERT_TRUE(click(*app, "Microphone", "combo box"));
    ASSERT_TRUE(click(*app, "Desk Mic", std::nullopt));
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return shows(*app, "Using: Desk Mic"); })) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    savePicture("settings-microphone-desk-mic");

    // The field in front while the hub stays open behind it.
    const auto giveFocusToField = [&] {
        const auto windows = GhostX11::windowsOfProcess(window.processId());
        if (windows.empty()) {
            return false;
        }
        GhostX11::offerFocus(windows.front());
        return window.waitUntilFocused();
    };
    // A take with the speech played into `sink`: the number of the program's record streams
    // seen on `source` while it records, and whether its words arrived.
    const auto take = [&](const std::string& sink, const std::string& source) {
        EXPECT_TRUE(giveFocusToField());
        const auto before = window.text().size();
        int streams = 0;
        dictateHolding("Super_R", sink, [&] {
            PlatformTests::waitUntil([&] { return (streams = settingsRecordStreamsOn(settingsSourceIndex(source))) > 0; },
                std::chrono::seconds(3));
        });
        const bool typed = PlatformTests::waitUntil(
            [&] { return window.text().size() > before; }, std::chrono::seconds(20));
        return std::pair(streams, typed);
    };

    const auto [onDesk, deskTyped] = take("micfeed2", "deskmic");
    EXPECT_GE(onDesk, 1) << "the take records from Desk Mic";
    EXPECT_TRUE(deskTyped) << log();
    EXPECT_EQ(settingsRecordStreamsOn(settingsSourceIndex("vmic")), 0);

    // Unplugged: the saved choice shows as disconnected and the default records.
    desk.unload();
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return shows(*app, "Using: System default — VirtualMic"); }))
        << log();
    const auto [onDefault, defaultTyped] = take("micfeed", "vmic");
    EXPECT_GE(onDefault, 1) << "the take records from the default source";
    EXPECT_TRUE(defaultTyped) << log();
    ASSERT_TRUE(click(*app, "Microphone", "combo box"));
    EXPECT_TRUE(waitForControl(*app, "Saved microphone (disconnected)")) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    savePicture("settings-microphone-disconnected");
    type("Escape");

    // Plugged in again, it is used again.
    ASSERT_TRUE(desk.load(deskArguments));
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return shows(*app, "Using: Desk Mic"); })) << log();
    const auto [backOnDesk, backTyped] = take("micfeed2", "deskmic");
    EXPECT_GE(backOnDesk, 1) << "the take records from Desk Mic again";
    EXPECT_TRUE(backTyped) << log();
    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0) << log();
}

namespace {

// The desktop's browser, played by a stand-in "xdg-open" first on the program's PATH: it asks
// for the consent page and follows its redirect to the program's loopback listener.
const char* const settingsBrowserStandIn = R"(#!/usr/bin/python3
import http.client, sys, urllib.parse
def get(address):
    parts = urllib.parse.urlsplit(address)
    connection = http.client.HTTPConnection(parts.hostname, parts.port, timeout=20)
    connection.request("GET", parts.path + ("?" + parts.query if parts.query else ""))
    response = connection.getresponse()
    response.read()
    return response
location = get(sys.argv[1]).getheader("Location")
if location:
    get(location)
)";

constexpr const char* settingsGrantLookup = "secret-tool lookup xdg:schema com.corvelle.Secret service "
                                            "com.corvelle.google account \"$(id -un)\"";
constexpr const char* settingsGrantClear = "secret-tool clear xdg:schema com.corvelle.Secret service "
                                           "com.corvelle.google account \"$(id -un)\" 2>/dev/null";

// The settings page with Google configured at the local fake, its browser the stand-in.
class EndToEndSettingsGoogle : public EndToEndSettings {
protected:
    void SetUp() override
    {
        EndToEndSettings::SetUp();
        std::system(settingsGrantClear);
        google.start();
        settings = nlohmann::json {
            { "speech.api.baseURL", "http://127.0.0.1:9/v1" },
            { "google.clientID", TestPeers::FakeGoogle::defaultClientID },
            { "google.authorizationEndpoint", google.url("/o/oauth2/v2/auth").string() },
            { "google.tokenEndpoint", google.url("/token").string() },
            { "google.revokeEndpoint", google.url("/revoke").string() },
            { "google.userinfoEndpoint", google.url("/oauth2/v3/userinfo").string() },
            { "google.calendarBaseURL", google.baseURL().string() },
            { "google.peopleBaseURL", google.baseURL().string() }, { "google.gmailBaseURL", google.baseURL().string() }
        }.dump() + "\n";
        const auto bin = folder / "bin";
        std::filesystem::create_directories(bin);
        std::ofstream(bin / "xdg-open") << settingsBrowserStandIn;
        std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
        // The program inherits this process's PATH (an entry added to its environment would come
        // after the inherited one, and the first wins).
        const char* path = std::getenv("PATH");
        previousPath = path != nullptr ? path : "/usr/bin:/bin";
        ::setenv("PATH", (bin.string() + ":" + previousPath).c_str(), 1);
    }
    void TearDown() override
    {
        ::setenv("PATH", previousPath.c_str(), 1);
        google.stop();
        std::system(settingsGrantClear);
    }

    std::string previousPath;

    TestPeers::FakeGoogle google;
};

} // namespace

TEST_F(EndToEndSettingsGoogle, ConnectGoogleThroughTheBrowserShowsTheAddressAndDisconnectBringsConnectBack)
{
    fillLibrary(1);
    const auto app = openSettings();
    ASSERT_TRUE(click(*app, "Google"));
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return heading(*app, "GOOGLE"); })) << log();
    ASSERT_TRUE(click(*app, "Connect Google"));
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] { return shows(*app, "Google connected as ada@example.com"); }, std::chrono::seconds(60)))
        << "consent pages asked: " << google.count("/o/oauth2/v2/auth") << ", exchanges: " << google.count("/token")
        << "\n"
        << settingsDescribeControls(app->processId()) << log();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    savePicture("settings-google-connected");
    EXPECT_EQ(google.count("/o/oauth2/v2/auth"), 1u);
    EXPECT_EQ(google.count("/token"), 1u);
    EXPECT_FALSE(shows(*app, "Connect Google"));
    EXPECT_FALSE(TestSupport::commandOutput(settingsGrantLookup).empty()) << "the grant is in the keyring";

    // Disconnect, shown with the connection, reports no place over the accessibility bus: it is
    // clicked at its known place, left under the line of what the connection may do (the
    // column's 12 between, the pill 28 high).
    const auto scopes = waitForControl(
        *app, "Create calendar events · Read contacts · Send email — never reads your inbox.");
    ASSERT_TRUE(scopes) << settingsDescribeControls(app->processId());
    GhostX11::click(scopes->x + 40, scopes->y + scopes->height + 12 + 14);
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return shows(*app, "Connect Google"); }, std::chrono::seconds(15)))
        << log();
    EXPECT_FALSE(shows(*app, "Google connected as ada@example.com"));
    EXPECT_TRUE(TestSupport::commandOutput(settingsGrantLookup).empty()) << "the grant left the keyring";
    savePicture("settings-google-disconnected");
    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0) << log();
}

namespace {

std::string settingsLoginName()
{
    const auto* entry = ::getpwuid(::geteuid());
    return entry != nullptr ? entry->pw_name : std::to_string(::geteuid());
}

// The settings page with an account server, the local fake, where the user signed in on an
// earlier run: the session is in the keyring as the program writes it.
class EndToEndSettingsAccount : public EndToEndSettings {
protected:
    void SetUp() override
    {
        EndToEndSettings::SetUp();
        backend.start();
        userID = backend.addUser(email, password);
        settings = nlohmann::json { { "backend.baseURL", backend.baseURL().string() },
            { "backend.publishableKey", backend.publishableKey() }, { "speech.api.baseURL", "http://127.0.0.1:9/v1" } }
                       .dump()
            + "\n";
        const auto reply = nlohmann::json::parse(backend.issueSessionReply(email));
        keyring().write(
            AccountKit::encodeSession(AccountKit::AuthSession { reply.at("access_token"), reply.at("refresh_token"),
                Support::Date::fromSecondsSince1970(reply.at("expires_at").get<double>()), userID, email }));
    }
    void TearDown() override { keyring().remove(); }

    static AccountKit::KeychainSessionStore keyring()
    {
        return AccountKit::KeychainSessionStore(std::make_shared<Platform::LibsecretSecretStore>(),
            AccountKit::KeychainSessionStore::programService, settingsLoginName());
    }
    // Types `text` into the field under the keyboard, key by key.
    static void typeText(const std::string& text)
    {
        for (const char c : text) {
            const std::string keysym = c == '@' ? "at" : c == '.' ? "period" : c == ' ' ? "space" : std::string(1, c);
            const bool shifted = c == '@';
            if (shifted) {
                PlatformTests::pressKey("Shift_L");
            }
            type(keysym);
            if (shifted) {
                PlatformTests::releaseKey("Shift_L");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
    }

    TestPeers::FakeBackend backend;
    const std::string email = "returning@example.com";
    const std::string password = "a long password";
    std::string userID;
};

} // namespace

TEST_F(EndToEndSettingsAccount, SignedOutFromTheAccountCardTheHubAsksToSignInAndSignedInAgainTheCardSaysWho)
{
    fillLibrary(1);
    const auto app = openSettings();
    ASSERT_TRUE(click(*app, "Account"));
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return heading(*app, "ACCOUNT"); })) << log();
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return shows(*app, "Signed in as " + email); }, std::chrono::seconds(20)))
        << settingsDescribeControls(app->processId()) << log();
    EXPECT_FALSE(shows(*app, "Accounts are off in this copy of voxlet — everything stays on this computer."));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    savePicture("settings-account-signed-in");

    // Signed out: the session leaves the keyring, the surfaces are disarmed and the hub shows
    // its sign-in gate.
    ASSERT_TRUE(click(*app, "Sign out"));
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return keyring().read() == std::nullopt; }, std::chrono::seconds(20)))
        << log();
    EXPECT_TRUE(app->waitForLog("Corvelle signed-in surfaces disarmed")) << log();
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return heading(*app, "Welcome to voxlet."); }, std::chrono::seconds(15)))
        << settingsDescribeControls(app->processId());
    EXPECT_FALSE(shows(*app, "Signed in as " + email));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    savePicture("settings-account-signed-out-gate");

    // Signed in again with the password at the fake backend: a new session in the keyring for
    // the same user, and the card says who.
    ASSERT_TRUE(click(*app, "Sign in"));
    const auto field = waitForControl(*app, "Account email");
    ASSERT_TRUE(field) << settingsDescribeControls(app->processId());
    clickCentre(*field);
    typeText(email);
    // The masked field reports no name over the accessibility bus: it is clicked at its known
    // place, 38 pixels under the e-mail field (a 30-high field and the column's 8 between).
    GhostX11::click(field->centreX(), field->centreY() + 38);
    typeText(password);
    std::optional<PlatformTests::AccessibleControl> signIn;
    for (const auto& control : PlatformTests::accessibleControls(
             app->processId(), [](const std::string& name) { return name == "Sign in"; })) {
        // The form's own button, under the fields.
        if (control.name == "Sign in" && control.role == "push button" && (!signIn || control.y > signIn->y)) {
            signIn = control;
        }
    }
    ASSERT_TRUE(signIn) << settingsDescribeControls(app->processId());
    clickCentre(*signIn);
    std::optional<std::string> stored;
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] {
            stored = keyring().read();
            return stored.has_value();
        },
        std::chrono::seconds(30)))
        << settingsDescribeControls(app->processId()) << log();
    const auto session = AccountKit::decodeSession(*stored);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->userID, userID);
    EXPECT_EQ(backend.subjectOf(session->accessToken), userID);
    EXPECT_EQ(log().find(password), std::string::npos) << "the password is never logged";

    ASSERT_TRUE(click(*app, "Settings"));
    ASSERT_TRUE(click(*app, "Account"));
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return shows(*app, "Signed in as " + email); }, std::chrono::seconds(20)))
        << settingsDescribeControls(app->processId()) << log();
    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0) << log();
}
