// The real program on the private desktop, given a recognisable speech-API key in the secret
// store and a recognisable sign-in hand-off token by a second start, dictates a take with the key
// on the wire; then neither secret may be found anywhere the program writes or shows: its standard
// error and output, every file under its configuration, data, cache, state, runtime, home and
// temporary folders (the settings, the database with its -wal and -shm, the diagnostic log
// included), nor the command line of the program or of any process it started.
//
// Signed in to the backend, the same holds for the session's access and refresh tokens: the
// stored ones, the ones a renewal at launch gave, and those of a hand-off the program redeemed.
//
// Connected to the user's own Google account through the settings page's "Connect" against a
// local fake Google whose codes and tokens are recognisable, the same holds for the
// authorization code, the PKCE verifier and the access and refresh tokens; and the client secret,
// which is a setting, is found nowhere but in the settings file.
//
// The suite runs on the desktop that EndToEndDictationTests.cpp starts for every "EndToEnd"
// suite of this test program.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "AccountKit/AuthSession.h"
#include "AccountKit/FakeBackend.h"
#include "AccountKit/SupabaseAuthClient.h"
#include "CorvelleApp/Accounts/AccountsArea.h"
#include "CorvelleApp/Google/GoogleArea.h"
#include "CorvelleApp/FakeSpeechService.h"
#include "GoogleKit/FakeGoogle.h"
#include "GoogleKit/GoogleTokenStore.h"
#include "Platform/DesktopTestTools.h"
#include "Platform/SingleInstance.h"
#include "CorvelleApp/ProgramRun.h"
#include "Support/Clock.h"
#include "Support/CurlHttpTransport.h"
#include "Support/Executor.h"
#include "Support/Json.h"

extern char** environ;

namespace CorvelleAppTests {

// The route of the take, for test names and messages.
void PrintTo(FakeSpeechService::Realtime realtime, std::ostream* out)
{
    *out << (realtime == FakeSpeechService::Realtime::speaks ? "streamed" : "batch");
}

} // namespace CorvelleAppTests

namespace {

using CorvelleAppTests::FakeSpeechService;
using CorvelleAppTests::readFile;

// The secrets: the key as the speech API hands them out; the hand-off token in the base64 form
// whose '+', '/' and '=' a URL carries percent-encoded.
const std::string apiKey = "sk-proj-CorvelleSecretKey7Qm4Zx9W2vLp8RtN3bJ6hY1c";
const std::string handoffToken = "ZibHandoff+Tok3n/Zq81VwK3mN0pLr5sT7uY4e==";
const std::string handoffURL = "voxlet://signin?th=ZibHandoff%2BTok3n%2FZq81VwK3mN0pLr5sT7uY4e%3D%3D";

const std::string spokenText = "please send the report to the team";

std::string base64(const std::string& bytes, bool urlSafe)
{
    const char* alphabet = urlSafe ? "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"
                                   : "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t at = 0; at + 3 <= bytes.size(); at += 3) {
        const auto group = (static_cast<unsigned char>(bytes[at]) << 16)
            | (static_cast<unsigned char>(bytes[at + 1]) << 8) | static_cast<unsigned char>(bytes[at + 2]);
        for (int shift = 18; shift >= 0; shift -= 6) {
            out += alphabet[(group >> shift) & 0x3F];
        }
    }
    return out;
}

std::string percentEncoded(const std::string& text)
{
    std::string out;
    for (const unsigned char c : text) {
        if (std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            static const char* digits = "0123456789ABCDEF";
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 0xF];
        }
    }
    return out;
}

std::string hex(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 0xF];
    }
    return out;
}

std::string utf16le(const std::string& ascii)
{
    std::string out;
    for (const char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// Every form in which a secret could be written: whole and as a distinctive piece of it, raw,
// percent-encoded, as hex, as UTF-16, and inside base64 (standard and URL-safe) at each of the
// three alignments a text can have in an encoded stream. Named for the failure message.
std::map<std::string, std::string> formsOf(const std::string& secret, const std::string& piece)
{
    std::map<std::string, std::string> forms {
        { "whole", secret },
        { "piece", piece },
        { "percent-encoded", percentEncoded(secret) },
        { "percent-encoded piece", percentEncoded(piece) },
        { "hex", hex(piece) },
        { "UTF-16", utf16le(piece) },
    };
    for (std::size_t alignment = 0; alignment < 3; ++alignment) {
        auto aligned = secret.substr(alignment);
        aligned.resize(aligned.size() / 3 * 3);
        const auto suffix = " at alignment " + std::to_string(alignment);
        forms["base64" + suffix] = base64(aligned, false);
        forms["URL-safe base64" + suffix] = base64(aligned, true);
    }
    return forms;
}

struct Secret {
    std::string name;
    std::map<std::string, std::string> forms;
};

// A session's two tokens, as secrets: whole, and by a piece of their random part (the access
// token's signature, the middle of the refresh token).
void addSessionSecrets(std::vector<Secret>& secrets, const std::string& name, const AccountKit::AuthSession& session)
{
    const auto signature = session.accessToken.substr(session.accessToken.rfind('.') + 1);
    secrets.push_back({ name + "'s access token", formsOf(session.accessToken, signature.substr(0, 24)) });
    secrets.push_back({ name + "'s refresh token",
        formsOf(session.refreshToken, session.refreshToken.substr(2, session.refreshToken.size() - 4)) });
}

// What of `secrets` `bytes` holds, as "the API key (base64 at alignment 1)"; empty when none.
std::vector<std::string> secretsIn(const std::string& bytes, const std::vector<Secret>& secrets)
{
    std::vector<std::string> found;
    for (const auto& secret : secrets) {
        for (const auto& [form, text] : secret.forms) {
            if (bytes.find(text) != std::string::npos) {
                found.push_back(secret.name + " (" + form + ")");
            }
        }
    }
    return found;
}

// One start of the program with its standard output and error each in a file of their own.
class ProgramStart {
public:
    ProgramStart(std::vector<std::string> arguments, const std::vector<std::string>& extraEnvironment,
        const std::filesystem::path& standardOutput, const std::filesystem::path& standardError)
        : standardError_(standardError)
    {
        arguments.insert(arguments.begin(), CORVELLE_EXECUTABLE);
        // A returning user: the first-run tour would take the keyboard from the test's window.
        CorvelleAppTests::ProgramRun::seedFinishedTour(extraEnvironment);
        pid_ = spawnChild(std::move(arguments), extraEnvironment, [&](posix_spawn_file_actions_t& actions) {
            posix_spawn_file_actions_addopen(&actions, 1, standardOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            posix_spawn_file_actions_addopen(&actions, 2, standardError.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        });
    }
    ~ProgramStart()
    {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    ProgramStart(const ProgramStart&) = delete;
    ProgramStart& operator=(const ProgramStart&) = delete;

    pid_t pid() const { return pid_; }
    bool waitForLog(const std::string& fragment) const
    {
        if (PlatformTests::waitUntil([&] { return readFile(standardError_).find(fragment) != std::string::npos; },
                std::chrono::seconds(20))) {
            return true;
        }
        CorvelleAppTests::reportHang(pid_, "\"" + fragment + "\"");
        return false;
    }
    void terminate() const { ::kill(pid_, SIGTERM); }
    // The exit status, or -1 when it did not end in time.
    int waitForExit(std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

private:
    std::filesystem::path standardError_;
    pid_t pid_ = -1;
    bool exited_ = false;
};

// The parent of every process now running, read from /proc/<pid>/stat.
std::map<pid_t, pid_t> parentsOfProcesses()
{
    std::map<pid_t, pid_t> parents;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const auto name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const auto stat = readFile(entry.path() / "stat");
        // "pid (command) state ppid ...": the command may hold spaces and parentheses.
        const auto close = stat.rfind(')');
        if (close == std::string::npos || close + 4 >= stat.size()) {
            continue;
        }
        parents[std::stoi(name)] = static_cast<pid_t>(std::atoi(stat.c_str() + close + 4));
    }
    return parents;
}

// Reads, every few milliseconds while it lives, the command line of each process below the roots
// (the roots included), so that short-lived children are seen as well.
class ProcessWatch {
public:
    ProcessWatch()
        : thread_([this](std::stop_token stop) {
            while (!stop.stop_requested()) {
                look();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        })
    {
    }

    void addRoot(pid_t pid)
    {
        std::lock_guard lock(mutex_);
        roots_.insert(pid);
    }

    // Command lines (arguments joined by NUL, as the kernel gives them) by process id.
    std::map<pid_t, std::string> commandLines() const
    {
        std::lock_guard lock(mutex_);
        return commandLines_;
    }

private:
    void look()
    {
        std::set<pid_t> below;
        {
            std::lock_guard lock(mutex_);
            below = roots_;
        }
        const auto parents = parentsOfProcesses();
        for (bool grew = true; grew;) {
            grew = false;
            for (const auto& [pid, parent] : parents) {
                if (below.contains(parent) && below.insert(pid).second) {
                    grew = true;
                }
            }
        }
        for (const pid_t pid : below) {
            const auto line = readFile("/proc/" + std::to_string(pid) + "/cmdline");
            std::lock_guard lock(mutex_);
            if (!line.empty()) {
                commandLines_[pid] += commandLines_[pid].find(line) == std::string::npos ? line : "";
            }
        }
    }

    mutable std::mutex mutex_;
    std::set<pid_t> roots_;
    std::map<pid_t, std::string> commandLines_;
    std::jthread thread_;
};

int runCommand(const std::string& command)
{
    return std::system(command.c_str());
}

const char* const storeKey = "secret-tool store --label='Corvelle speech API key' xdg:schema com.corvelle.Secret "
                             "service com.corvelle.openai account \"$(id -un)\"";
const char* const clearKey = "secret-tool clear xdg:schema com.corvelle.Secret service com.corvelle.openai account "
                             "\"$(id -un)\"";

class EndToEndSecrets : public ::testing::TestWithParam<FakeSpeechService::Realtime> {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvelle-secrets-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        for (const char* name : { "config/Corvelle", "data", "cache", "state", "runtime", "home", "tmp", "out" }) {
            std::filesystem::create_directories(folder / name);
        }
        std::filesystem::permissions(folder / "runtime", std::filesystem::perms::owner_all);
        environment
            = { "XDG_CONFIG_HOME=" + (folder / "config").string(), "XDG_DATA_HOME=" + (folder / "data").string(),
                  "XDG_CACHE_HOME=" + (folder / "cache").string(), "XDG_STATE_HOME=" + (folder / "state").string(),
                  "XDG_RUNTIME_DIR=" + (folder / "runtime").string(), "HOME=" + (folder / "home").string(),
                  "TMPDIR=" + (folder / "tmp").string(), "ASAN_OPTIONS=detect_leaks=0" };
        ASSERT_EQ(runCommand("printf '%s' '" + apiKey + "' | " + storeKey), 0);
        const auto raw = folder / "out" / "speech.wav";
        speech = folder / "out" / "speech16.wav";
        ASSERT_EQ(runCommand("espeak-ng -w '" + raw.string() + "' '" + spokenText + "' && sox '" + raw.string()
                      + "' -r 16000 -c 1 '" + speech.string() + "'"),
            0);
        api = std::make_unique<FakeSpeechService>(GetParam());
        std::ofstream(folder / "config" / "Corvelle" / "settings.json")
            << "{\"speech.api.baseURL\": \"http://127.0.0.1:" << api->port() << "/v1\"}\n";
    }
    void TearDown() override
    {
        runCommand(clearKey);
        std::filesystem::remove_all(folder);
    }

    std::filesystem::path output(const std::string& name) const { return folder / "out" / name; }

    // Every regular file under the program's folders, by path, with what of the secrets it holds;
    // the files read are counted in `read`.
    std::map<std::string, std::vector<std::string>> secretsInFiles(std::set<std::string>& read) const
    {
        std::map<std::string, std::vector<std::string>> found;
        for (const char* name : { "config", "data", "cache", "state", "runtime", "home", "tmp" }) {
            std::error_code error;
            for (auto entry = std::filesystem::recursive_directory_iterator(folder / name, error);
                 entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
                if (!entry->is_regular_file(error)) {
                    continue;
                }
                const auto path = entry->path().lexically_relative(folder).string();
                read.insert(path);
                if (auto inFile = secretsIn(readFile(entry->path()), secrets); !inFile.empty()) {
                    found[path] = std::move(inFile);
                }
            }
        }
        return found;
    }

    // Files while the program runs and after it ended (`when`), what it said on its standard
    // output and error, and the command lines of the program and of every process it started but
    // `secondStart` (whose argument the desktop hands the link).
    void expectNoSecretInFiles(std::set<std::string>& read, const std::string& when) const
    {
        for (const auto& [path, found] : secretsInFiles(read)) {
            ADD_FAILURE() << path << " holds " << ::testing::PrintToString(found) << when;
        }
    }
    void expectNoSecretInOutputs() const
    {
        for (const char* name : { "stdout", "stderr", "second-stdout", "second-stderr" }) {
            EXPECT_EQ(secretsIn(readFile(output(name)), secrets), std::vector<std::string> {}) << name;
        }
    }
    void expectNoSecretInCommandLines(const ProcessWatch& processes, pid_t program, pid_t secondStart) const
    {
        const auto commandLines = processes.commandLines();
        EXPECT_TRUE(commandLines.contains(program));
        for (const auto& [pid, line] : commandLines) {
            if (pid != secondStart) {
                EXPECT_EQ(secretsIn(line, secrets), std::vector<std::string> {})
                    << "the command line of process " << pid;
            }
        }
        RecordProperty("processes", static_cast<int>(commandLines.size()));
    }

    // A take, spoken with the talk key held, lands in the field.
    void dictateInto(PlatformTests::TestTextWindow& window, const ProgramStart& app) const
    {
        PlatformTests::pressKey("Super_R");
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        ASSERT_EQ(runCommand("paplay -d micfeed '" + speech.string() + "'"), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        PlatformTests::releaseKey("Super_R");
        const std::string enhanced = FakeSpeechService::defaultEnhanced;
        ASSERT_EQ(window.waitForText(enhanced), enhanced) << readFile(output("stderr")) << "\nthe program's threads:\n"
                                                          << CorvelleAppTests::threadStacks(app.pid());
        ASSERT_TRUE(app.waitForLog("Corvelle dictation timing ")) << readFile(output("stderr"));
    }

    std::filesystem::path folder;
    std::filesystem::path speech;
    std::unique_ptr<FakeSpeechService> api;
    std::vector<std::string> environment;
    std::vector<Secret> secrets {
        { "the API key", formsOf(apiKey, "CorvelleSecretKey7Qm4") },
        { "the sign-in token", formsOf(handoffToken, "Zq81VwK3mN0pLr5s") },
    };
};

TEST_P(EndToEndSecrets, TheKeyAndTheSignInTokenAreFoundNowhereTheProgramWritesOrShows)
{
    PlatformTests::TestTextWindow window(PlatformTests::TestTextWindow::Toolkit::gtk);
    ASSERT_TRUE(window.waitUntilFocused());
    ProcessWatch processes;
    ProgramStart app({ "--byok" }, environment, output("stdout"), output("stderr"));
    ASSERT_GT(app.pid(), 0);
    processes.addRoot(app.pid());
    ASSERT_TRUE(app.waitForLog("Corvelle talk key armed")) << readFile(output("stderr"));
    ASSERT_TRUE(app.waitForLog("Corvelle transport: LIVE (OpenAI)"));
    ASSERT_TRUE(window.waitUntilFocused());

    ASSERT_NO_FATAL_FAILURE(dictateInto(window, app));

    // The key went on the wire: the realtime socket was asked for with it (and, on the batch
    // route, turned away), and the rewrite of the take was asked of the REST routes.
    const auto upgrades = api->socket().upgrades();
    ASSERT_FALSE(upgrades.empty());
    for (const auto& upgrade : upgrades) {
        EXPECT_EQ(upgrade.headers.value("Authorization"), "Bearer " + apiKey) << upgrade.target;
    }
    EXPECT_EQ(api->chats.load() + api->responses.load(), 1);
    if (GetParam() == FakeSpeechService::Realtime::refused) {
        EXPECT_EQ(api->transcriptions.load(), 1);
    }

    // A second start hands the sign-in link to the running copy, as the desktop does with a
    // "voxlet:" link, and ends.
    pid_t secondStart = -1;
    {
        ProgramStart second({ handoffURL }, environment, output("second-stdout"), output("second-stderr"));
        secondStart = second.pid();
        processes.addRoot(secondStart);
        EXPECT_EQ(second.waitForExit(std::chrono::seconds(10)), 0) << readFile(output("second-stderr"));
    }
    ASSERT_TRUE(app.waitForLog("Corvelle deep-link received route=handoff"));

    // While the program runs: its files, the database's -wal and -shm among them. The take's
    // diagnostic line is written once its delivery has settled, a moment after the text landed.
    const auto diagnosticLog = folder / "data" / "Corvelle" / "fn-diag.log";
    EXPECT_TRUE(PlatformTests::waitUntil([&] { return !readFile(diagnosticLog).empty(); }));
    std::set<std::string> read;
    expectNoSecretInFiles(read, "");
    EXPECT_TRUE(read.contains("config/Corvelle/settings.json"));
    EXPECT_TRUE(read.contains("data/Corvelle/quorrel.sqlite"));
    EXPECT_TRUE(read.contains("data/Corvelle/quorrel.sqlite-wal"));
    EXPECT_TRUE(read.contains("data/Corvelle/fn-diag.log"));

    app.terminate();
    EXPECT_EQ(app.waitForExit(std::chrono::seconds(15)), 0);

    // After it ended: its files again (the database checkpointed), and what it said.
    expectNoSecretInFiles(read, " after the program ended");
    expectNoSecretInOutputs();
    EXPECT_NE(readFile(output("stderr")).find("Corvelle quit: flushed"), std::string::npos);

    // The command lines of the program and of every process it started. The second start's own
    // is left out: the desktop hands it the link as its argument.
    expectNoSecretInCommandLines(processes, app.pid(), secondStart);
    RecordProperty("files", static_cast<int>(read.size()));
}

// Signed in to the backend before the start, through the program's own session store, with a
// session that expires within the minute: the launch renews it (the refresh token on the wire),
// the take goes through the backend's functions (the access token on the wire), and a hand-off
// link for the same user replaces the session (the hand-off token on the wire).
class EndToEndSignInSecrets : public EndToEndSecrets {
protected:
    void SetUp() override
    {
        EndToEndSecrets::SetUp();
        api->mountProxyFunctions(backend);
        backend.start();
        backend.addUser(email, "a long password");
        std::ofstream(folder / "config" / "Corvelle" / "settings.json") << Support::Json::json {
            { "backend.baseURL", backend.baseURL().string() }, { "backend.publishableKey", backend.publishableKey() },
            { "speech.api.baseURL", "http://127.0.0.1:" + std::to_string(api->port()) + "/v1" }
        }.dump() << "\n";
        runCommand(sessionClear);
        const auto store = CorvelleApp::AccountsArea::openSessionStore();
        const auto clock = std::make_shared<Support::SystemClock>();
        AccountKit::SupabaseAuthClient client(backend.authURL(), backend.publishableKey(), store, clock,
            Support::CurlHttpTransport::create()->transport(), std::make_shared<Support::ThreadPoolExecutor>(2));
        stored = client.signIn(email, "a long password");
        stored.expiresAt = clock->now().addingSeconds(30);
        store->write(AccountKit::encodeSession(stored));
        addSessionSecrets(secrets, "the stored session", stored);
        backend.issueHandoffToken(email, handoffToken);
    }
    void TearDown() override
    {
        backend.stop();
        runCommand(sessionClear);
        EndToEndSecrets::TearDown();
    }

    // The session in the keyring now, read as a later start of the program would.
    static std::optional<AccountKit::AuthSession> keyringSession()
    {
        const auto blob = CorvelleApp::AccountsArea::openSessionStore()->read();
        return blob ? AccountKit::decodeSession(*blob) : std::nullopt;
    }

    static constexpr const char* sessionClear = "secret-tool clear xdg:schema com.corvelle.Secret service "
                                                "com.corvelle.supabase.session account \"$(id -un)\" 2>/dev/null";
    const std::string email = "signed.in@example.com";
    TestPeers::FakeBackend backend;
    AccountKit::AuthSession stored;
};

TEST_P(EndToEndSignInSecrets, TheSessionsTokensAndTheHandoffTokenAreFoundNowhereTheProgramWritesOrShows)
{
    PlatformTests::TestTextWindow window(PlatformTests::TestTextWindow::Toolkit::gtk);
    ASSERT_TRUE(window.waitUntilFocused());
    ProcessWatch processes;
    ProgramStart app({}, environment, output("stdout"), output("stderr"));
    ASSERT_GT(app.pid(), 0);
    processes.addRoot(app.pid());
    ASSERT_TRUE(app.waitForLog("Corvelle transport: LIVE (proxy)")) << readFile(output("stderr"));
    ASSERT_TRUE(app.waitForLog("Corvelle talk key armed")) << readFile(output("stderr"));
    ASSERT_TRUE(window.waitUntilFocused());

    // The launch renewed the expiring session with its refresh token.
    EXPECT_EQ(backend.countRefreshGrants(), 1u);
    const auto renewed = keyringSession();
    ASSERT_TRUE(renewed);
    ASSERT_NE(renewed->refreshToken, stored.refreshToken);
    addSessionSecrets(secrets, "the renewed session", *renewed);

    ASSERT_NO_FATAL_FAILURE(dictateInto(window, app));
    // The take went through the functions with the renewed access token.
    const auto bearers = api->proxyBearers();
    ASSERT_FALSE(bearers.empty());
    for (const auto& [function, bearer] : bearers) {
        EXPECT_EQ(bearer, renewed->accessToken) << function;
    }

    // A hand-off link for the same user, handed over by a second start, replaces the session
    // without a question.
    pid_t secondStart = -1;
    {
        ProgramStart second({ handoffURL }, environment, output("second-stdout"), output("second-stderr"));
        secondStart = second.pid();
        processes.addRoot(secondStart);
        EXPECT_EQ(second.waitForExit(std::chrono::seconds(10)), 0) << readFile(output("second-stderr"));
    }
    std::optional<AccountKit::AuthSession> handedOver;
    ASSERT_TRUE(PlatformTests::waitUntil([&] {
        handedOver = keyringSession();
        return handedOver && handedOver->refreshToken != renewed->refreshToken;
    })) << readFile(output("stderr"));
    EXPECT_EQ(backend.count("/auth/v1/verify"), 1u);
    addSessionSecrets(secrets, "the handed-over session", *handedOver);

    std::set<std::string> read;
    expectNoSecretInFiles(read, "");
    EXPECT_TRUE(read.contains("config/Corvelle/settings.json"));
    EXPECT_TRUE(read.contains("data/Corvelle/quorrel.sqlite"));

    app.terminate();
    EXPECT_EQ(app.waitForExit(std::chrono::seconds(15)), 0);
    expectNoSecretInFiles(read, " after the program ended");
    expectNoSecretInOutputs();
    EXPECT_NE(readFile(output("stderr")).find("Corvelle quit: flushed"), std::string::npos);
    expectNoSecretInCommandLines(processes, app.pid(), secondStart);
}

// The desktop's browser, played by a stand-in "xdg-open" first on the PATH: it asks for the
// consent page, and follows its redirect to the program's loopback listener as a browser does.
// It then stays a second, as a browser would, so that the process watch, which looks every
// 10 ms, sees its command line however quickly the pages answer.
const char* const browserStandIn = R"(#!/usr/bin/python3
import http.client, sys, time, urllib.parse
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
time.sleep(1)
)";

// Google configured by the settings, every address the local fake's, with a client secret the
// token endpoint requires; every code and token the fake issues begins with `tokenPrefix`.
class EndToEndGoogleSecrets : public EndToEndSecrets {
protected:
    void SetUp() override
    {
        EndToEndSecrets::SetUp();
        runCommand(grantClear);
        google.setTokenPrefix(tokenPrefix);
        google.setRequiredClientSecret(clientSecret);
        google.start();
        std::ofstream(folder / "config" / "Corvelle" / "settings.json") << Support::Json::json {
            { "speech.api.baseURL", "http://127.0.0.1:" + std::to_string(api->port()) + "/v1" },
            { "google.clientID", TestPeers::FakeGoogle::defaultClientID }, { "google.clientSecret", clientSecret },
            { "google.authorizationEndpoint", google.url("/o/oauth2/v2/auth").string() },
            { "google.tokenEndpoint", google.url("/token").string() },
            { "google.revokeEndpoint", google.url("/revoke").string() },
            { "google.userinfoEndpoint", google.url("/oauth2/v3/userinfo").string() },
            { "google.calendarBaseURL", google.baseURL().string() },
            { "google.peopleBaseURL", google.baseURL().string() }, { "google.gmailBaseURL", google.baseURL().string() }
        }.dump() << "\n";
        const auto bin = folder / "bin";
        std::filesystem::create_directories(bin);
        std::ofstream(bin / "xdg-open") << browserStandIn;
        std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
        environment.push_back("CORVELLE_DEBUG_HOOKS=1");
    }
    void TearDown() override
    {
        google.stop();
        runCommand(grantClear);
        EndToEndSecrets::TearDown();
    }

    // The program, found by the stand-in browser on its PATH.
    std::unique_ptr<ProgramStart> startProgram()
    {
        const std::string previousPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
        ::setenv("PATH", ((folder / "bin").string() + ":" + previousPath).c_str(), 1);
        auto app = std::make_unique<ProgramStart>(
            std::vector<std::string> {}, environment, output("stdout"), output("stderr"));
        ::setenv("PATH", previousPath.c_str(), 1);
        return app;
    }

    // The grant in the keyring now, read as a later start of the program would (a new store each
    // time: a store keeps what it read).
    static std::optional<GoogleKit::GoogleConnection> keyringGrant()
    {
        return GoogleKit::GoogleTokenStore(
            std::make_shared<GoogleKit::KeychainGoogleTokenStore>(
                CorvelleApp::GoogleArea::openKeyring(), CorvelleApp::GoogleArea::loginName()))
            .load();
    }

    // The client secret, which the settings file holds by design, anywhere else.
    void expectTheClientSecretOnlyInTheSettings(const ProcessWatch& processes) const
    {
        const std::vector<Secret> onlyTheSecret { { "the client secret", formsOf(clientSecret, "Wq3Xv8Np") } };
        for (const char* name : { "config", "data", "cache", "state", "runtime", "home", "tmp" }) {
            std::error_code error;
            for (auto entry = std::filesystem::recursive_directory_iterator(folder / name, error);
                 entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
                const auto path = entry->path().lexically_relative(folder).string();
                if (entry->is_regular_file(error) && path != "config/Corvelle/settings.json") {
                    EXPECT_EQ(secretsIn(readFile(entry->path()), onlyTheSecret), std::vector<std::string> {}) << path;
                }
            }
        }
        for (const char* name : { "stdout", "stderr" }) {
            EXPECT_EQ(secretsIn(readFile(output(name)), onlyTheSecret), std::vector<std::string> {}) << name;
        }
        for (const auto& [pid, line] : processes.commandLines()) {
            EXPECT_EQ(secretsIn(line, onlyTheSecret), std::vector<std::string> {})
                << "the command line of process " << pid;
        }
    }

    static constexpr const char* grantClear = "secret-tool clear xdg:schema com.corvelle.Secret service "
                                              "com.corvelle.google account \"$(id -un)\" 2>/dev/null";
    const std::string tokenPrefix = "ya29.GglSecret4Tq8Wm2Xr";
    const std::string clientSecret = "GOCSPX-CorvelleClient+Wq3Xv8Np/Secret=";
    TestPeers::FakeGoogle google;
};

TEST_P(EndToEndGoogleSecrets, TheGoogleCodeVerifierAndTokensAreFoundNowhereTheProgramWritesOrShows)
{
    ProcessWatch processes;
    const auto app = startProgram();
    ASSERT_GT(app->pid(), 0);
    processes.addRoot(app->pid());
    ASSERT_TRUE(app->waitForLog("Corvelle talk key armed")) << readFile(output("stderr"));
    ASSERT_FALSE(keyringGrant()) << "nobody is connected yet";

    // The settings page's "Connect": the consent page opens in the stand-in browser, which returns
    // to the program's listener with the code; the program exchanges it and keeps the grant.
    ASSERT_EQ(Platform::SingleInstance::handOff(
                  folder / "runtime" / "corvelle" / "instance.socket", { "debug google-connect" }),
        Platform::SingleInstance::HandOff::delivered);
    std::optional<GoogleKit::GoogleConnection> grant;
    ASSERT_TRUE(PlatformTests::waitUntil(
        [&] {
            grant = keyringGrant();
            return grant.has_value();
        },
        std::chrono::seconds(30)))
        << readFile(output("stderr"));
    EXPECT_EQ(grant->email, "ada@example.com");
    EXPECT_EQ(google.count("/o/oauth2/v2/auth"), 1u);
    EXPECT_EQ(google.count("/token"), 1u);
    ASSERT_TRUE(grant->accessToken.starts_with(tokenPrefix)) << grant->accessToken;
    ASSERT_TRUE(grant->refreshToken.starts_with(tokenPrefix)) << grant->refreshToken;
    secrets.push_back({ "the Google access token", formsOf(grant->accessToken, grant->accessToken) });
    secrets.push_back({ "the Google refresh token", formsOf(grant->refreshToken, grant->refreshToken) });

    // What the exchange carried: the code, the verifier and the client secret.
    const auto requests = google.requests();
    const auto exchange
        = std::find_if(requests.begin(), requests.end(), [](const auto& request) { return request.path == "/token"; });
    ASSERT_NE(exchange, requests.end());
    const auto form = Support::Url::parse("http://127.0.0.1/?" + exchange->body);
    ASSERT_TRUE(form);
    const auto code = form->queryValue("code").value_or("");
    const auto verifier = form->queryValue("code_verifier").value_or("");
    ASSERT_TRUE(code.starts_with(tokenPrefix)) << code;
    ASSERT_GE(verifier.size(), 43u);
    EXPECT_EQ(form->queryValue("client_secret"), clientSecret);
    secrets.push_back({ "the Google authorization code", formsOf(code, code) });
    secrets.push_back({ "the PKCE verifier", formsOf(verifier, verifier.substr(4, 24)) });

    std::set<std::string> read;
    expectNoSecretInFiles(read, "");
    EXPECT_TRUE(read.contains("config/Corvelle/settings.json"));
    EXPECT_TRUE(read.contains("data/Corvelle/quorrel.sqlite"));

    app->terminate();
    EXPECT_EQ(app->waitForExit(std::chrono::seconds(15)), 0);
    expectNoSecretInFiles(read, " after the program ended");
    expectNoSecretInOutputs();
    EXPECT_NE(readFile(output("stderr")).find("Corvelle quit: flushed"), std::string::npos);
    // The stand-in browser was one of the program's children, its consent address its argument.
    const auto commandLines = processes.commandLines();
    EXPECT_TRUE(std::any_of(commandLines.begin(), commandLines.end(), [&](const auto& entry) {
        return entry.second.find(google.url("/o/oauth2/v2/auth").string()) != std::string::npos;
    })) << "the browser was never seen";
    expectNoSecretInCommandLines(processes, app->pid(), -1);
    expectTheClientSecretOnlyInTheSettings(processes);
}

INSTANTIATE_TEST_SUITE_P(WithTheSpeechKey, EndToEndGoogleSecrets,
    ::testing::Values(FakeSpeechService::Realtime::refused),
    [](const ::testing::TestParamInfo<FakeSpeechService::Realtime>& info) {
        return ::testing::PrintToString(info.param);
    });

// The batch route: the access token goes to every function ("realtime-token", "llm-transcribe"
// and "llm-chat").
INSTANTIATE_TEST_SUITE_P(OnTheBatchRoute, EndToEndSignInSecrets,
    ::testing::Values(FakeSpeechService::Realtime::refused),
    [](const ::testing::TestParamInfo<FakeSpeechService::Realtime>& info) {
        return ::testing::PrintToString(info.param);
    });

INSTANTIATE_TEST_SUITE_P(OnBothRoutes, EndToEndSecrets,
    ::testing::Values(FakeSpeechService::Realtime::speaks, FakeSpeechService::Realtime::refused),
    [](const ::testing::TestParamInfo<FakeSpeechService::Realtime>& info) {
        return ::testing::PrintToString(info.param);
    });

} // namespace
