// The settings page in the real program on the private desktop: opened from the hub's sidebar,
// read back through the accessibility tree, its choices checked in the database the program
// writes, and its save failures brought about from outside (a trigger refusing a flag, the
// defaults file replaced by a folder).
#include <sqlite3.h>

#include <set>

#include "CorvelleApp/Hub/HubProgramFixture.h"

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

TEST_F(EndToEndSettings, TheSectionListShowsEachSectionAndAboutNamesTheVersion)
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
    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0) << log();
}
