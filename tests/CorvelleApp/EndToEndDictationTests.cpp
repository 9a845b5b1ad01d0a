// The real program on a private desktop: a talk-key take from a virtual microphone into a GTK
// text field, through a local stand-in for the speech API, saved in the database; and a second
// start that hands its URL to the first.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include "Platform/DesktopTestTools.h"
#include "Platform/TestServicesEnvironment.h"
#include "Store/SQLiteStore.h"

extern char** environ;

namespace {

const std::string spokenText = "so the quarterly numbers look good send them to the team";
const std::string transcript = "um so the quarterly numbers look good uh send them to the team";
const std::string enhanced = "The quarterly numbers look good. Send them to the team.";

[[maybe_unused]] ::testing::Environment* const services
    = ::testing::AddGlobalTestEnvironment(new PlatformTests::TestServicesEnvironment({ .name = "keyring desktop pulse",
        .description = "the private desktop with sound and secrets",
        .suitePrefixes = { "EndToEnd" },
        .requiredVariables = { "DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "PULSE_SERVER" },
        .variablesToClear = { "LC_ALL", "AT_SPI_BUS_ADDRESS" } }));

// The speech API's wire, answered by path: transcription, chat (plain or streamed), models.
class FakeSpeechService {
public:
    FakeSpeechService()
    {
        server_.Post("/v1/audio/transcriptions", [this](const httplib::Request&, httplib::Response& response) {
            ++transcriptions;
            response.set_content("{\"text\":\"" + transcript + "\"}", "application/json");
        });
        server_.Post("/v1/chat/completions", [this](const httplib::Request& request, httplib::Response& response) {
            ++chats;
            const std::string content = "\"" + enhanced + "\"";
            if (request.body.find("\"stream\":true") != std::string::npos) {
                response.set_content(
                    "data: {\"choices\":[{\"delta\":{\"content\":" + content + "}}]}\n\ndata: [DONE]\n\n",
                    "text/event-stream");
            } else {
                response.set_content(
                    "{\"choices\":[{\"message\":{\"role\":\"assistant\",\"content\":" + content + "}}]}",
                    "application/json");
            }
        });
        server_.Get("/v1/models", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("{\"data\":[]}", "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~FakeSpeechService()
    {
        server_.stop();
        thread_.join();
    }
    int port() const { return port_; }

    std::atomic<int> transcriptions { 0 };
    std::atomic<int> chats { 0 };

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

int runCommand(const std::string& command)
{
    return std::system(command.c_str());
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream input(path);
    std::stringstream text;
    text << input.rdbuf();
    return text.str();
}

// One run of the program with its standard error in a file.
class ProgramRun {
public:
    ProgramRun(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
        const std::filesystem::path& log)
        : log_(log)
    {
        std::vector<char*> argv;
        std::vector<std::string> args { CORVELLE_EXECUTABLE };
        args.insert(args.end(), arguments.begin(), arguments.end());
        for (auto& argument : args) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        std::vector<std::string> envStrings;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            envStrings.emplace_back(*entry);
        }
        envStrings.insert(envStrings.end(), environment.begin(), environment.end());
        std::vector<char*> envp;
        for (auto& entry : envStrings) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ProgramRun()
    {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    // The exit status, or -1 when it did not end within the time.
    int waitForExit(std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    bool logContains(const std::string& fragment) const { return readFile(log_).find(fragment) != std::string::npos; }
    bool waitForLog(const std::string& fragment, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const
    {
        return PlatformTests::waitUntil([&] { return logContains(fragment); }, timeout);
    }
    void terminate() const { ::kill(pid_, SIGTERM); }
    bool started() const { return pid_ > 0; }

private:
    std::filesystem::path log_;
    pid_t pid_ = -1;
    bool exited_ = false;
};

class EndToEndDictation : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvelle-e2e-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        for (const char* name : { "config/Corvelle", "data", "runtime" }) {
            std::filesystem::create_directories(folder / name);
        }
        std::filesystem::permissions(folder / "runtime", std::filesystem::perms::owner_all);
        std::ofstream(folder / "config" / "Corvelle" / "settings.json")
            << "{\"speech.api.baseURL\": \"http://127.0.0.1:" << api.port() << "/v1\"}\n";
        environment
            = { "XDG_CONFIG_HOME=" + (folder / "config").string(), "XDG_DATA_HOME=" + (folder / "data").string(),
                  "XDG_RUNTIME_DIR=" + (folder / "runtime").string(), "ASAN_OPTIONS=detect_leaks=0" };
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    FakeSpeechService api;
    std::vector<std::string> environment;
};

TEST_F(EndToEndDictation, AHeldTalkKeyPutsTheCleanedUpSpeechIntoTheFocusedFieldAndTheDatabase)
{
    const auto login = std::string(std::getenv("USER") != nullptr ? std::getenv("USER") : "root");
    ASSERT_EQ(runCommand("printf '%s' test-key | secret-tool store --label='Corvelle speech API key' xdg:schema "
                         "com.corvelle.Secret service com.corvelle.openai account \"$(id -un)\""),
        0);
    const auto raw = folder / "speech.wav";
    const auto speech = folder / "speech16.wav";
    ASSERT_EQ(runCommand("espeak-ng -w '" + raw.string() + "' '" + spokenText + "' && sox '" + raw.string()
                  + "' -r 16000 -c 1 '" + speech.string() + "'"),
        0);

    PlatformTests::TestTextWindow window(PlatformTests::TestTextWindow::Toolkit::gtk);
    ASSERT_TRUE(window.waitUntilFocused());

    ProgramRun app({ "--byok" }, environment, folder / "corvelle.log");
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitForLog("Corvelle talk key armed")) << readFile(folder / "corvelle.log");
    EXPECT_TRUE(app.logContains("Corvelle transport: LIVE (OpenAI)"));
    ASSERT_TRUE(window.waitUntilFocused());

    PlatformTests::pressKey("Super_R");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ASSERT_EQ(runCommand("paplay -d micfeed '" + speech.string() + "'"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    PlatformTests::releaseKey("Super_R");

    EXPECT_EQ(window.waitForText(enhanced), enhanced) << readFile(folder / "corvelle.log");
    EXPECT_GE(api.transcriptions.load(), 1);

    const auto database = folder / "data" / "Corvelle" / "quorrel.sqlite";
    bool saved = PlatformTests::waitUntil([&] {
        try {
            Store::SQLiteStore store(database.string());
            for (const auto& recording : store.allRecordings()) {
                if (recording.kind == AppCore::Recording::Kind::dictation && recording.transcript == enhanced) {
                    return true;
                }
            }
        } catch (const std::exception&) {
        }
        return false;
    });
    EXPECT_TRUE(saved) << readFile(folder / "corvelle.log");

    // A second start hands its URL to the running copy and ends at once.
    ProgramRun second({ "voxlet://signin?th=e2e-token" }, environment, folder / "second.log");
    EXPECT_EQ(second.waitForExit(std::chrono::seconds(10)), 0) << readFile(folder / "second.log");
    EXPECT_TRUE(app.waitForLog("Corvelle deep-link received route=handoff"));
    EXPECT_FALSE(readFile(folder / "corvelle.log").find("e2e-token") != std::string::npos);

    app.terminate();
    EXPECT_EQ(app.waitForExit(std::chrono::seconds(15)), 0);
    EXPECT_TRUE(app.logContains("Corvelle quit: flushed"));
}

} // namespace
