// The real program on the private desktop and keyring, signed in from a session that was stored
// in the keyring beforehand through the program's own secret store, against the local fake
// backend that holds a thousand of that user's recordings: the launch brings them all into the
// database, the computer's device row reaches the backend, a take dictated into a GTK field goes
// up with the push, and SIGTERM's quit flush carries the take's timing sample.
//
// The suite runs on the desktop that EndToEndDictationTests.cpp starts for every "EndToEnd"
// suite of this test program.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <pwd.h>
#include <unistd.h>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "AccountKit/AuthSession.h"
#include "AccountKit/FakeBackend.h"
#include "AccountKit/KeychainSessionStore.h"
#include "CorvelleApp/FakeSpeechService.h"
#include "Platform/DesktopTestTools.h"
#include "Platform/LibsecretSecretStore.h"
#include "Platform/SingleInstance.h"
#include "CorvelleApp/ProgramRun.h"
#include "Store/SQLiteStore.h"
#include "TestSupport/ScratchFolder.h"

// The suite compiles a few files to an object; this file's helpers keep their own names.
namespace EndToEndLibrarySyncTests {

namespace {

using CorvelleAppTests::FakeSpeechService;
using CorvelleAppTests::ProgramRun;
using CorvelleAppTests::readFile;
using Json = nlohmann::json;

constexpr int backendRows = 1000;
const std::string spokenText = "so the quarterly numbers look good send them to the team";

std::string loginName()
{
    const auto* entry = ::getpwuid(::geteuid());
    return entry != nullptr ? entry->pw_name : std::to_string(::geteuid());
}

// What the desktop calls this computer: the machine-info file's pretty name, else the host name.
std::string computerName()
{
    std::ifstream info("/etc/machine-info");
    for (std::string line; std::getline(info, line);) {
        if (line.starts_with("PRETTY_HOSTNAME=")) {
            auto value = line.substr(16);
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            if (!value.empty())
                return value;
        }
    }
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    return host;
}

// The backend's row of recording `index`: dictations a minute apart, some calls with a title.
Json backendRecording(int index)
{
    const bool call = index % 10 == 0;
    const auto time = fmt::format("2026-03-{:02}T{:02}:{:02}:00.{:06}Z", 1 + index / 1440 % 28, index / 60 % 24,
        index % 60, index * 37 % 1000000);
    return Json { { "id", fmt::format("0c5e1d7a-0000-4000-8000-{:012}", index) },
        { "kind", call ? "call" : "dictation" },
        { "title", call ? Json(fmt::format("Call number {}", index)) : Json(nullptr) },
        { "transcript", fmt::format("backend take {} about the quarterly review", index) },
        { "raw_transcript", nullptr }, { "summary", nullptr }, { "notes", nullptr }, { "live_notes", nullptr },
        { "highlights", nullptr }, { "lens_id", nullptr }, { "folder_id", nullptr }, { "mood", nullptr },
        { "app_target", "org.gnome.TextEditor" }, { "mode_used", nullptr }, { "duration_seconds", 2.5 + index % 7 },
        { "created_at", time }, { "updated_at", time }, { "deleted", false } };
}

class EndToEndLibrarySync : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = scratch_.path();
        for (const char* name : { "config/Corvelle", "data", "runtime" })
            std::filesystem::create_directories(folder / name);
        std::filesystem::permissions(folder / "runtime", std::filesystem::perms::owner_all);
        environment = { "XDG_CONFIG_HOME=" + (folder / "config").string(),
            "XDG_DATA_HOME=" + (folder / "data").string(), "XDG_RUNTIME_DIR=" + (folder / "runtime").string(),
            "ASAN_OPTIONS=detect_leaks=0", "CORVELLE_DEBUG_HOOKS=1" };
        // Takes go straight to the local speech service with this key ("--byok").
        ASSERT_EQ(std::system("printf '%s' test-key | secret-tool store --label='Corvelle speech API key' xdg:schema "
                              "com.corvelle.Secret service com.corvelle.openai account \"$(id -un)\""),
            0);
        speech = folder / "speech16.wav";
        const auto raw = folder / "speech.wav";
        ASSERT_EQ(std::system(("espeak-ng -w '" + raw.string() + "' '" + spokenText + "' && sox '" + raw.string()
                      + "' -r 16000 -c 1 '" + speech.string() + "'")
                                  .c_str()),
            0);
        api = std::make_unique<FakeSpeechService>(FakeSpeechService::Realtime::speaks,
            FakeSpeechService::Take { FakeSpeechService::defaultTranscript, FakeSpeechService::defaultEnhanced });

        backend.start();
        userID = backend.addUser(email, "a long password");
        for (int index = 0; index < backendRows; ++index)
            backend.tables().put("library_recordings", userID, backendRecording(index));
        std::ofstream(folder / "config" / "Corvelle" / "settings.json") << Json {
            { "backend.baseURL", backend.baseURL().string() }, { "backend.publishableKey", backend.publishableKey() },
            { "speech.api.baseURL", fmt::format("http://127.0.0.1:{}/v1", api->port()) }
        }.dump() << "\n";

        // The user signed in on an earlier run: the session is in the keyring, written as the
        // program writes it.
        const auto reply = Json::parse(backend.issueSessionReply(email));
        keyring().write(
            AccountKit::encodeSession(AccountKit::AuthSession { reply.at("access_token"), reply.at("refresh_token"),
                Support::Date::fromSecondsSince1970(reply.at("expires_at").get<double>()), userID, email }));
    }
    void TearDown() override { keyring().remove(); }

    static AccountKit::KeychainSessionStore keyring()
    {
        return AccountKit::KeychainSessionStore(std::make_shared<Platform::LibsecretSecretStore>(),
            AccountKit::KeychainSessionStore::programService, loginName());
    }

    std::string log() const { return readFile(folder / "corvelle.log"); }

    std::size_t localRecordings(const std::function<bool(const AppCore::Recording&)>& counted) const
    {
        try {
            Store::SQLiteStore store((folder / "data" / "Corvelle" / "quorrel.sqlite").string());
            const auto all = store.allRecordings();
            return static_cast<std::size_t>(std::count_if(all.begin(), all.end(), counted));
        } catch (const std::exception&) {
            return 0;
        }
    }

    TestSupport::ScratchFolder scratch_ { "e2e-sync" };
    std::filesystem::path folder;
    std::filesystem::path speech;
    std::vector<std::string> environment;
    std::unique_ptr<FakeSpeechService> api;
    TestPeers::FakeBackend backend;
    const std::string email = "returning@example.com";
    std::string userID;
};

TEST_F(EndToEndLibrarySync, AStoredSessionPullsTheLibraryReportsTheDeviceAndSendsATakeAndItsTimingUp)
{
    PlatformTests::TestTextWindow window(PlatformTests::TestTextWindow::Toolkit::gtk);
    ASSERT_TRUE(window.waitUntilFocused());
    ProgramRun app({ "--byok" }, environment, folder / "corvelle.log");
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitForLog("Corvelle signed-in surfaces arm: complete=Y", std::chrono::seconds(40))) << log();
    ASSERT_TRUE(app.waitForLog("Corvelle talk key armed")) << log();

    // The launch's first sync brings every one of the backend's rows, each once and unchanged.
    const auto fromBackend = [](const AppCore::Recording& recording) {
        return recording.id.starts_with("0c5e1d7a-") && recording.transcript.starts_with("backend take ");
    };
    EXPECT_TRUE(
        PlatformTests::waitUntil([&] { return localRecordings(fromBackend) == backendRows; }, std::chrono::seconds(60)))
        << localRecordings(fromBackend) << " of " << backendRows << "\n"
        << log();
    EXPECT_EQ(localRecordings([](const AppCore::Recording& recording) {
        return recording.id == "0c5e1d7a-0000-4000-8000-000000000990"
            && recording.kind == AppCore::Recording::Kind::call && recording.title == "Call number 990";
    }),
        1U);

    // The computer's row in the user's device list.
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return !backend.tables().devices().empty(); }, std::chrono::seconds(20)))
        << log();
    const auto devices = backend.tables().devices();
    ASSERT_EQ(devices.size(), 1U);
    EXPECT_EQ(devices[0].value("platform", ""), "linux");
    EXPECT_EQ(devices[0].value("name", ""), computerName());
    EXPECT_EQ(devices[0].value("user_id", ""), userID);

    // A take into the GTK field, then the push timer's tick through the debug probe.
    ASSERT_TRUE(window.waitUntilFocused());
    PlatformTests::pressKey("Super_R");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ASSERT_EQ(std::system(("paplay -d micfeed '" + speech.string() + "'").c_str()), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    PlatformTests::releaseKey("Super_R");
    const std::string enhanced = FakeSpeechService::defaultEnhanced;
    ASSERT_EQ(window.waitForText(enhanced), enhanced) << log();
    ASSERT_TRUE(app.waitForLog("Corvelle dictation timing ")) << log();
    EXPECT_EQ(
        Platform::SingleInstance::handOff(folder / "runtime" / "corvelle" / "instance.socket", { "debug push-now" }),
        Platform::SingleInstance::HandOff::delivered);
    const auto takeAtBackend = [&] {
        for (const auto& row : backend.tables().liveRows("library_recordings", userID))
            if (row.value("transcript", "") == enhanced && row.value("kind", "") == "dictation")
                return true;
        return false;
    };
    EXPECT_TRUE(PlatformTests::waitUntil(takeAtBackend, std::chrono::seconds(20))) << log();
    // Nothing pulled went back up as a new row, and nothing of the backend's was lost.
    EXPECT_EQ(backend.tables().rows("library_recordings", userID).size(), static_cast<std::size_t>(backendRows) + 1);

    // The timing sample waits in the reporter's buffer (its 30 s flush has not come yet) until
    // the quit path's flush sends it.
    ASSERT_TRUE(backend.tables().metrics().empty()) << "a periodic flush came before the quit; " << log();
    const auto terminated = std::chrono::steady_clock::now();
    app.terminate();
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return !backend.tables().metrics().empty(); }, std::chrono::seconds(5)));
    const auto arrived = std::chrono::steady_clock::now() - terminated;
    EXPECT_LT(arrived, std::chrono::milliseconds(1500)) << "the quit path waits at most 1 s for the flush";
    EXPECT_EQ(app.waitForExit(std::chrono::seconds(15)), 0) << log();
    const auto metrics = backend.tables().metrics();
    ASSERT_EQ(metrics.size(), 1U) << log();
    EXPECT_EQ(metrics[0].value("user_id", ""), userID);
    // The take's own sample: its latency, in milliseconds, within the take's.
    ASSERT_TRUE(metrics[0].contains("latency_ms") && metrics[0]["latency_ms"].is_number()) << metrics[0].dump();
    EXPECT_GT(metrics[0]["latency_ms"].get<double>(), 0);
    EXPECT_LT(metrics[0]["latency_ms"].get<double>(), 60000);
}

} // namespace

} // namespace EndToEndLibrarySyncTests
