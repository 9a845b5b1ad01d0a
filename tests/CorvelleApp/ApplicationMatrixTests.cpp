// The real program dictating into real applications on the private desktop: terminals (xterm,
// GNOME Terminal, Konsole), browsers (Chromium, Firefox ESR: an <input>, a <textarea>, a
// contenteditable element and a password field of a local page; Chromium both with its
// accessibility flag and as a desktop menu starts it, without one), editors (gedit, Kate) and LibreOffice Writer. Each
// application is started once per group with its own profile in a scratch folder and its
// accessibility on, the program beside it, and takes two takes: one line, and one with a line
// break and text no key of the layout carries. What arrived is read back from the application
// itself (the bytes a terminal passed on, the page's own report of its fields, the editor's
// accessible text), and the take is looked up in the database.
//
// Also here: a take into the window behind one that has just closed.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ApplicationMatrixTools.h"
#include "FakeSpeechService.h"
#include "Platform/AccessibleControls.h"
#include "Platform/DesktopTestTools.h"
#include "Platform/TestServicesEnvironment.h"
#include "ProgramRun.h"
#include "SpawnWithLog.h"
#include "Store/SQLiteStore.h"
#include "Support/Text.h"
#include "TestSupport/ScratchFolder.h"

namespace {

using namespace CorvelleAppTests;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

[[maybe_unused]] ::testing::Environment* const services = ::testing::AddGlobalTestEnvironment(
    new PlatformTests::TestServicesEnvironment(CorvelleAppTests::programDesktop()));

// ---------------------------------------------------------------------------------------------
// The cases

enum class Application { xterm, gnomeTerminal, konsole, chromium, chromiumFromMenu, firefox, gedit, kate, writer };
enum class Field { terminal, input, textarea, contentEditable, document, password, refusesPaste };
enum class Take { oneLine, lineBreak };

struct MatrixCase {
    Application application;
    Field field;
    Take take;
};

const std::string oneLineTake = "Send the quarterly report to the whole team before noon.";
const std::string lineBreakTake = "Meet me at the café on Königstraße at five.\nSee you there! 🎉 你好";

const std::string& textOf(Take take)
{
    return take == Take::oneLine ? oneLineTake : lineBreakTake;
}

// What the field must hold after the take: a single-line field and a terminal (where a Return
// would run the line) get a space for each line break; everything else the text as it was said.
std::string expectedIn(Field field, const std::string& text)
{
    if (field != Field::input && field != Field::password && field != Field::terminal) {
        return text;
    }
    std::string flattened = text;
    std::replace(flattened.begin(), flattened.end(), '\n', ' ');
    return flattened;
}

std::string nameOf(Application application)
{
    switch (application) {
    case Application::xterm:
        return "Xterm";
    case Application::gnomeTerminal:
        return "GnomeTerminal";
    case Application::konsole:
        return "Konsole";
    case Application::chromium:
        return "Chromium";
    case Application::chromiumFromMenu:
        return "ChromiumFromMenu";
    case Application::firefox:
        return "FirefoxEsr";
    case Application::gedit:
        return "Gedit";
    case Application::kate:
        return "Kate";
    case Application::writer:
        return "LibreOfficeWriter";
    }
    return "?";
}

std::string nameOf(Field field)
{
    switch (field) {
    case Field::input:
        return "Input_";
    case Field::textarea:
        return "Textarea_";
    case Field::contentEditable:
        return "ContentEditable_";
    case Field::password:
        return "Password_";
    case Field::terminal:
    case Field::document:
        return "";
    }
    return "?";
}

// The page's name of a browser field.
std::string pageFieldOf(Field field)
{
    switch (field) {
    case Field::input:
        return "input";
    case Field::textarea:
        return "textarea";
    case Field::contentEditable:
        return "editable";
    case Field::password:
        return "password";
    case Field::refusesPaste:
        return "refusing";
    default:
        return "";
    }
}

void PrintTo(const MatrixCase& matrixCase, std::ostream* stream);

std::string caseName(const ::testing::TestParamInfo<MatrixCase>& info)
{
    return nameOf(info.param.application) + "_" + nameOf(info.param.field)
        + (info.param.take == Take::oneLine ? "OneLine" : "LineBreakAndNonAscii");
}

void PrintTo(const MatrixCase& matrixCase, std::ostream* stream)
{
    *stream << caseName(::testing::TestParamInfo<MatrixCase>(matrixCase, 0));
}

// Every application with its fields, both takes on each, grouped by application so that one
// start of it serves all of its cases.
std::vector<MatrixCase> allCases()
{
    const std::vector<std::pair<Application, std::vector<Field>>> applications = {
        { Application::xterm, { Field::terminal } },
        { Application::gnomeTerminal, { Field::terminal } },
        { Application::konsole, { Field::terminal } },
        { Application::chromium, { Field::input, Field::textarea, Field::contentEditable, Field::password } },
        { Application::chromiumFromMenu,
            { Field::input, Field::textarea, Field::contentEditable, Field::password } },
        { Application::firefox, { Field::input, Field::textarea, Field::contentEditable } },
        { Application::gedit, { Field::document } },
        { Application::kate, { Field::document } },
        { Application::writer, { Field::document } },
    };
    std::vector<MatrixCase> cases;
    for (const auto& [application, fields] : applications) {
        for (const auto field : fields) {
            for (const auto take : { Take::oneLine, Take::lineBreak }) {
                cases.push_back({ application, field, take });
            }
        }
    }
    return cases;
}

// ---------------------------------------------------------------------------------------------
// Processes, folders, the program

// Under /tmp whatever TMPDIR says: the program and the applications keep sockets in these
// folders (the runtime folder among them), and a socket's path holds at most 107 bytes.
TestSupport::ScratchFolder scratchFolder(const std::string& name)
{
    return TestSupport::ScratchFolder(name, "/tmp");
}

int runCommand(const std::string& command)
{
    return std::system(command.c_str());
}

// Processes started for a test, ended by pid (newest first) when it is done: SIGTERM, then
// SIGKILL for one that does not end within three seconds.
class Processes {
public:
    ~Processes() { stopAll(); }

    pid_t spawn(std::vector<std::string> arguments, const std::vector<std::string>& environment, const fs::path& log)
    {
        const pid_t pid
            = spawnWithLog(std::move(arguments), environment, log, LogWrite::append, StandardOutput::discard);
        if (pid > 0) {
            children_.push_back(pid);
        }
        return pid;
    }
    // A process that another one started (a window's owner): ended with the others.
    void adopt(pid_t pid)
    {
        if (pid > 0 && std::find(adopted_.begin(), adopted_.end(), pid) == adopted_.end()
            && std::find(children_.begin(), children_.end(), pid) == children_.end()) {
            adopted_.push_back(pid);
        }
    }
    // Ends one child and forgets it.
    void stop(pid_t pid)
    {
        end(pid, true);
        children_.erase(std::remove(children_.begin(), children_.end(), pid), children_.end());
    }
    void stopAll()
    {
        for (auto pid = adopted_.rbegin(); pid != adopted_.rend(); ++pid) {
            end(*pid, false);
        }
        adopted_.clear();
        for (auto pid = children_.rbegin(); pid != children_.rend(); ++pid) {
            end(*pid, true);
        }
        children_.clear();
    }

private:
    static void end(pid_t pid, bool child)
    {
        if (::kill(pid, SIGTERM) != 0) {
            if (child) {
                ::waitpid(pid, nullptr, WNOHANG);
            }
            return;
        }
        const bool ended = PlatformTests::waitUntil(
            [&] {
                if (child) {
                    return ::waitpid(pid, nullptr, WNOHANG) == pid;
                }
                return ::kill(pid, 0) != 0;
            },
            3s);
        if (!ended) {
            ::kill(pid, SIGKILL);
            if (child) {
                ::waitpid(pid, nullptr, 0);
            }
        }
    }

    std::vector<pid_t> children_;
    std::vector<pid_t> adopted_;
};

// The environment of an application with its own profile: home, configuration, data, cache and
// runtime folders inside `folder`.
std::vector<std::string> profileEnvironment(const fs::path& folder)
{
    for (const char* name : { "home", "config", "data", "cache", "runtime" }) {
        fs::create_directories(folder / name);
    }
    fs::permissions(folder / "runtime", fs::perms::owner_all);
    return { "HOME=" + (folder / "home").string(), "XDG_CONFIG_HOME=" + (folder / "config").string(),
        "XDG_DATA_HOME=" + (folder / "data").string(), "XDG_CACHE_HOME=" + (folder / "cache").string(),
        "XDG_RUNTIME_DIR=" + (folder / "runtime").string() };
}

std::vector<unsigned long> windowIds()
{
    std::vector<unsigned long> ids;
    for (const auto& window : clientWindows()) {
        ids.push_back(window.id);
    }
    return ids;
}

// A window that was not there in `before` and whose class is `className` (any case).
std::optional<ClientWindow> waitForNewWindow(
    const std::vector<unsigned long>& before, const std::string& className, std::chrono::milliseconds timeout)
{
    const auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
        return text;
    };
    return waitForWindow(
        [&](const ClientWindow& window) {
            return std::find(before.begin(), before.end(), window.id) == before.end()
                && lower(window.className) == lower(className);
        },
        timeout);
}

// The lines of the program's log since `offset` that tell how a take went in.
std::string insertionEvidence(const std::string& log, std::size_t offset)
{
    static const std::vector<std::string> topics = { "insert", "focus", "paste", "typ", "progressive", "clipboard",
        "notepad", "frontmost", "terminal", "recover", "keystroke", "saved", "timing", "xray", "mode", "error", "fail" };
    std::istringstream lines(offset < log.size() ? log.substr(offset) : std::string());
    std::string evidence;
    for (std::string line; std::getline(lines, line);) {
        std::string lower = line;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (std::any_of(topics.begin(), topics.end(),
                [&](const auto& topic) { return lower.find(topic) != std::string::npos; })) {
            evidence += "    " + line + "\n";
        }
    }
    return evidence.empty() ? "    (the program logged nothing about the take)\n" : evidence;
}

// The program with a scratch configuration, data folder and database, its speech service the
// local fake, its talk key the right Super key.
class Program {
public:
    explicit Program(const fs::path& folder)
        : folder_(folder)
        , api_(FakeSpeechService::Realtime::speaks, FakeSpeechService::Take { oneLineTake, oneLineTake })
    {
        for (const char* name : { "config/Corvelle", "data", "runtime" }) {
            fs::create_directories(folder / name);
        }
        fs::permissions(folder / "runtime", fs::perms::owner_all);
        std::ofstream(folder / "config" / "Corvelle" / "settings.json")
            << "{\"speech.api.baseURL\": \"http://127.0.0.1:" << api_.port() << "/v1\"}\n";
        environment_
            = { "XDG_CONFIG_HOME=" + (folder / "config").string(), "XDG_DATA_HOME=" + (folder / "data").string(),
                  "XDG_RUNTIME_DIR=" + (folder / "runtime").string(), "ASAN_OPTIONS=detect_leaks=0" };
    }

    // Starts the program and waits until its talk key is armed; an explanation when it was not.
    std::string start()
    {
        if (runCommand("printf '%s' test-key | secret-tool store --label='Corvelle speech API key' xdg:schema "
                       "com.corvelle.Secret service com.corvelle.openai account \"$(id -un)\"")
            != 0) {
            return "could not store the speech API key";
        }
        run_ = std::make_unique<ProgramRun>(
            std::vector<std::string> { "--byok" }, environment_, folder_ / "corvelle.log");
        if (!run_->started()) {
            return "the program did not start";
        }
        if (!run_->waitForLog("Corvelle talk key armed", 30s)) {
            return "the talk key was not armed:\n" + run_->log();
        }
        return {};
    }

    void setTake(const std::string& text) { api_.setTake({ text, text }); }
    // What the service hears, and what its rewrite of that makes (streamed, and so typed
    // progressively where the field takes keys).
    void setTake(const std::string& transcript, const std::string& enhanced) { api_.setTake({ transcript, enhanced }); }
    void setReplyTimes(FakeSpeechService::ReplyTimes times) { api_.setReplyTimes(times); }
    // The service's answers so far, as its own clock timed them.
    std::vector<FakeSpeechService::AnswerSpan> answerSpans() const { return api_.answerSpans(); }
    std::string log() const { return run_ ? run_->log() : std::string(); }
    pid_t processId() const { return run_ ? run_->processId() : 0; }

    // The dictations saved with exactly this transcript.
    int savedCount(const std::string& text) const
    {
        int count = 0;
        for (const auto& recording : recordings()) {
            count += recording.kind == AppCore::Recording::Kind::dictation && recording.transcript == text ? 1 : 0;
        }
        return count;
    }
    // Every saved dictation, with its text or still waiting for it.
    int dictationCount() const
    {
        const auto all = recordings();
        return static_cast<int>(std::count_if(all.begin(), all.end(),
            [](const AppCore::Recording& recording) { return recording.kind == AppCore::Recording::Kind::dictation; }));
    }
    // The files in the folder where a take's audio waits for its text.
    std::set<std::string> takeFiles() const
    {
        std::set<std::string> names;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder_ / "data" / "Corvelle" / "takes", error)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }
    // The transcripts of the saved dictations, newest last, for failure messages.
    std::string savedTranscripts() const
    {
        std::string listed;
        for (const auto& recording : recordings()) {
            if (recording.kind == AppCore::Recording::Kind::dictation) {
                listed += "    \"" + visible(recording.transcript) + "\"\n";
            }
        }
        return listed.empty() ? "    (none)\n" : listed;
    }

private:
    std::vector<AppCore::Recording> recordings() const
    {
        try {
            Store::SQLiteStore store((folder_ / "data" / "Corvelle" / "quorrel.sqlite").string());
            return store.allRecordings();
        } catch (const std::exception&) {
            return {};
        }
    }

    fs::path folder_;
    FakeSpeechService api_;
    std::vector<std::string> environment_;
    std::unique_ptr<ProgramRun> run_;
};

// Speech for every take: the service answers with the take's chosen text whatever is said, so
// one recording serves them all. It lives as long as the process.
class SpeechRecording {
public:
    SpeechRecording()
        : folder_(scratchFolder("speech"))
    {
        const auto raw = folder_ / "speech.wav";
        path_ = folder_ / "speech16.wav";
        if (runCommand("espeak-ng -w '" + raw.string() + "' 'meet me at the cafe at five' && sox '" + raw.string()
                + "' -r 16000 -c 1 '" + path_.string() + "'")
            != 0) {
            throw std::runtime_error("could not make the speech recording");
        }
    }
    const fs::path& path() const { return path_; }

private:
    TestSupport::ScratchFolder folder_;
    fs::path path_;
};

const fs::path& speechRecording()
{
    static const SpeechRecording recording;
    return recording.path();
}

// The user holds the talk key and speaks into the microphone, with a breath before and after.
void dictate()
{
    PlatformTests::pressKey("Super_R");
    std::this_thread::sleep_for(400ms);
    const int played = runCommand("paplay -d micfeed '" + speechRecording().string() + "'");
    std::this_thread::sleep_for(400ms);
    PlatformTests::releaseKey("Super_R");
    ASSERT_EQ(played, 0);
}

// Waits (bounded) until the program has logged the end of the take that began at `logOffset`: its
// timing line comes once the text has been handed to the application.
bool waitForTakeEnd(const Program& program, std::size_t logOffset)
{
    return PlatformTests::waitUntil(
        [&] {
            const auto log = program.log();
            return log.size() > logOffset && log.find("Corvelle dictation timing ", logOffset) != std::string::npos;
        },
        20s);
}

// Polls `read` until it gives `expected`, or until it has not changed for `quiet` once something
// arrived, or until `timeout`; then checks that nothing more comes for `quiet`. The last read.
std::string readUntilSettled(const std::function<std::string()>& read, const std::string& expected,
    std::chrono::milliseconds timeout = 4s, std::chrono::milliseconds quiet = 1s)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string last = read();
    auto changed = std::chrono::steady_clock::now();
    bool arrived = false;
    while (std::chrono::steady_clock::now() < deadline) {
        if (last == expected) {
            break;
        }
        if (arrived && std::chrono::steady_clock::now() - changed > quiet) {
            break;
        }
        std::this_thread::sleep_for(50ms);
        auto next = read();
        if (next != last) {
            last = std::move(next);
            changed = std::chrono::steady_clock::now();
            arrived = true;
        }
    }
    // Nothing more may follow what arrived (a second paste, a stray key).
    std::this_thread::sleep_for(quiet / 3);
    return read();
}

// Qt 5 applications started as root look for the accessibility bus only through the AT_SPI_BUS
// property of the root window (the session bus's answer is not used for root): without it
// Konsole and Kate log "Error in contacting registry" and never register. A desktop session's
// accessibility launcher sets the property; the private desktop's does not, so the test does.
std::string publishAccessibilityBusOnRootWindow()
{
    FILE* pipe = ::popen("gdbus call --session -d org.a11y.Bus -o /org/a11y/bus -m org.a11y.Bus.GetAddress", "r");
    if (pipe == nullptr) {
        return "could not ask for the accessibility bus's address";
    }
    std::string answer;
    char chunk[512];
    while (std::size_t read = std::fread(chunk, 1, sizeof chunk, pipe)) {
        answer.append(chunk, read);
    }
    ::pclose(pipe);
    // ('unix:path=…,guid=…',)
    const auto open = answer.find('\'');
    const auto close = answer.rfind('\'');
    if (open == std::string::npos || close <= open + 1) {
        return "the accessibility bus gave no address: " + answer;
    }
    const auto address = answer.substr(open + 1, close - open - 1);
    if (address.find_first_of("'\"\\$`") != std::string::npos) {
        return "unexpected accessibility bus address: " + address;
    }
    if (runCommand("xprop -root -f AT_SPI_BUS 8s -set AT_SPI_BUS '" + address + "'") != 0) {
        return "could not set AT_SPI_BUS on the root window";
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// The applications

class ApplicationUnderTest {
public:
    virtual ~ApplicationUnderTest() = default;
    // Starts the application in `folder`; an explanation when it could not be reached.
    virtual std::string start(const fs::path& folder) = 0;
    // Activates the window, empties `field` and gives it the keyboard focus.
    virtual std::string prepare(Field field) = 0;
    // What `field` holds, or for a terminal what it passed on since `prepare`.
    virtual std::string readBack(Field field) = 0;
    // Field-specific checks after a take: no Return into a terminal or an <input>.
    virtual void checkKeys(Field field, Take take) = 0;
    // What to show beside a failure.
    virtual std::string evidence(Field field) = 0;

protected:
    // The user switches to the application's window from another one, as before any take.
    bool activate()
    {
        return window_ != 0 && sink_.waitUntilListed() && activateWindow(sink_.window()) && activateWindow(window_);
    }

    // Starts `arguments` and waits for its window of class `className`; with `registers`, also
    // until the window's process has registered with the accessibility bus.
    std::string startWindow(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
        const std::string& className, bool registers, std::chrono::milliseconds timeout)
    {
        const auto before = windowIds();
        const pid_t pid = processes_.spawn(arguments, environment, log_);
        if (pid <= 0) {
            return "could not start " + arguments.front();
        }
        const auto window = waitForNewWindow(before, className, timeout);
        if (!window) {
            return arguments.front() + " showed no window of class " + className + " within "
                + std::to_string(timeout.count() / 1000) + " s; its log:\n" + readFile(log_);
        }
        processes_.adopt(window->processId);
        window_ = window->id;
        windowProcess_ = window->processId;
        if (registers && !PlatformTests::waitUntil([&] { return registered(); }, 15s)) {
            return arguments.front() + " did not register with the accessibility bus within 15 s; its log:\n"
                + readFile(log_);
        }
        return {};
    }

    bool registered() const { return windowProcess_ > 0 && AccessibleTextReader::registered(windowProcess_); }
    std::string registration() const
    {
        return std::string("  its window's process ") + (registered() ? "is" : "is not")
            + " registered with the accessibility bus\n";
    }

    FocusSink sink_;
    Processes processes_;
    fs::path log_;
    unsigned long window_ = 0;
    pid_t windowProcess_ = 0;
};

// A terminal running the byte logger.
class Terminal final : public ApplicationUnderTest {
public:
    explicit Terminal(Application which)
        : which_(which)
    {
    }

    std::string start(const fs::path& folder) override
    {
        log_ = folder / "terminal.log";
        bytes_ = folder / "terminal.bytes";
        auto environment = profileEnvironment(folder);
        const std::vector<std::string> logger = { CORVELLE_BYTE_LOGGER, bytes_.string() };
        std::string failure;
        switch (which_) {
        case Application::xterm: {
            std::vector<std::string> arguments = { "/usr/bin/xterm", "-e" };
            arguments.insert(arguments.end(), logger.begin(), logger.end());
            failure = startWindow(arguments, environment, "XTerm", false, 20s);
            break;
        }
        case Application::gnomeTerminal: {
            // The terminal's server is started here, with this desktop's environment; started by
            // the bus it would inherit the bus's instead. Its settings stay in memory.
            environment.push_back("GSETTINGS_BACKEND=memory");
            if (processes_.spawn({ "/usr/libexec/gnome-terminal-server" }, environment, log_) <= 0) {
                return "could not start gnome-terminal-server";
            }
            if (!PlatformTests::waitUntil(
                    [] {
                        return runCommand("dbus-send --session --print-reply --dest=org.freedesktop.DBus "
                                          "/org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner "
                                          "string:org.gnome.Terminal 2>/dev/null | grep -q 'boolean true'")
                            == 0;
                    },
                    20s)) {
                return "gnome-terminal-server did not take its bus name; its log:\n" + readFile(log_);
            }
            std::vector<std::string> arguments = { "/usr/bin/gnome-terminal", "--" };
            arguments.insert(arguments.end(), logger.begin(), logger.end());
            failure = startWindow(arguments, environment, "Gnome-terminal", false, 20s);
            break;
        }
        case Application::konsole: {
            if (const auto published = publishAccessibilityBusOnRootWindow(); !published.empty()) {
                return published;
            }
            std::vector<std::string> arguments = { "/usr/bin/konsole", "--separate", "--nofork", "-e" };
            arguments.insert(arguments.end(), logger.begin(), logger.end());
            failure = startWindow(arguments, environment, "konsole", true, 20s);
            break;
        }
        default:
            return "not a terminal";
        }
        if (!failure.empty()) {
            return failure;
        }
        if (!PlatformTests::waitUntil([&] { return readFile(bytes_.string() + ".ready") == "ready"; }, 20s)) {
            return "the byte logger did not start in the terminal; its log:\n" + readFile(log_);
        }
        return {};
    }

    std::string prepare(Field) override
    {
        if (!activate()) {
            return "the terminal's window did not become active";
        }
        offset_ = readFile(bytes_).size();
        return {};
    }

    std::string received() const
    {
        const auto bytes = readFile(bytes_);
        return offset_ < bytes.size() ? bytes.substr(offset_) : std::string();
    }
    std::string readBack(Field) override { return decodeTerminalInput(received()).text; }

    void checkKeys(Field, Take) override
    {
        const auto input = decodeTerminalInput(received());
        EXPECT_EQ(input.bareLineBreaks, 0) << "a Return reached the terminal as a key: " << visible(received());
        EXPECT_EQ(input.pastes, 0) << "the terminal got a paste: " << visible(received());
    }

    std::string evidence(Field) override
    {
        return registration() + "  bytes the terminal passed on: " + visible(received()) + "\n";
    }

private:
    Application which_;
    fs::path bytes_;
    std::size_t offset_ = 0;
};

// A browser showing the fields page.
class Browser final : public ApplicationUnderTest {
public:
    explicit Browser(Application which)
        : which_(which)
        , page_(CORVELLE_FIELDS_PAGE)
    {
    }

    std::string start(const fs::path& folder) override
    {
        log_ = folder / "browser.log";
        auto environment = profileEnvironment(folder);
        const auto profile = folder / "profile";
        fs::create_directories(profile);
        std::string failure;
        if (which_ == Application::chromium || which_ == Application::chromiumFromMenu) {
            std::vector<std::string> arguments
                = { "/usr/bin/chromium", "--user-data-dir=" + profile.string(), "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
                      "--disable-component-update", "--disable-sync", "--disable-features=Translate,MediaRouter",
                      "--password-store=basic", "--disable-gpu", "--noerrdialogs" };
            // A desktop menu starts it without the flag: it then builds a page's tree only once a
            // screen reader (or the program) asks it to.
            if (which_ == Application::chromium) {
                arguments.push_back("--force-renderer-accessibility");
            }
            // Chromium refuses to start as root with its sandbox on.
            if (::geteuid() == 0) {
                arguments.push_back("--no-sandbox");
            }
            arguments.push_back(page_.url());
            failure = startWindow(arguments, environment, "Chromium", false, 40s);
        } else {
            std::ofstream(profile / "user.js")
                << "user_pref(\"browser.shell.checkDefaultBrowser\", false);\n"
                   "user_pref(\"browser.aboutwelcome.enabled\", false);\n"
                   "user_pref(\"datareporting.policy.dataSubmissionEnabled\", false);\n"
                   "user_pref(\"toolkit.telemetry.reportingpolicy.firstRun\", false);\n"
                   "user_pref(\"browser.startup.homepage_override.mstone\", \"ignore\");\n"
                   "user_pref(\"app.update.auto\", false);\n"
                   "user_pref(\"browser.sessionstore.resume_from_crash\", false);\n";
            environment.push_back("GNOME_ACCESSIBILITY=1");
            environment.push_back("MOZ_CRASHREPORTER_DISABLE=1");
            failure = startWindow({ "/usr/bin/firefox-esr", "--no-remote", "--profile", profile.string(), page_.url() },
                environment, "firefox-esr", false, 40s);
        }
        if (!failure.empty()) {
            return failure;
        }
        if (!page_.waitUntilLoaded(30s)) {
            return "the browser did not load the fields page; its log:\n" + readFile(log_);
        }
        return {};
    }

    std::string prepare(Field field) override
    {
        if (!activate()) {
            return "the browser's window did not become active";
        }
        if (!page_.focus(pageFieldOf(field))) {
            return "the page did not focus its " + pageFieldOf(field);
        }
        return {};
    }

    std::string readBack(Field field) override { return page_.value(pageFieldOf(field)); }
    const FieldsPage& page() const { return page_; }

    void checkKeys(Field field, Take) override
    {
        // No field of a page gets a bare Return: it submits a form, and sends a web chat's message.
        for (const auto& event : page_.events()) {
            EXPECT_FALSE(event.kind == "keydown" && event.detail == "Enter")
                << "a Return key reached the " << pageFieldOf(field);
            EXPECT_NE(event.kind, "submit") << "the <input>'s form was submitted";
        }
    }

    std::string evidence(Field) override
    {
        // Keys of one character and the text they inserted are counted; every other event is
        // listed (named keys such as Enter, pastes, the submit).
        std::string shown = registration() + "  what the page saw:\n";
        int characterKeys = 0;
        int insertedTexts = 0;
        for (const auto& event : page_.events()) {
            if (event.kind == "keydown" && Support::Text::codePoints(event.detail).size() == 1) {
                ++characterKeys;
                continue;
            }
            if (event.kind == "input" && event.detail == "insertText") {
                ++insertedTexts;
                continue;
            }
            shown += "    " + event.field + " " + event.kind + " " + visible(event.detail) + " \""
                + visible(event.value) + "\"\n";
        }
        shown += "    (" + std::to_string(characterKeys) + " keys of one character, " + std::to_string(insertedTexts)
            + " text insertions)\n";
        return shown;
    }

private:
    Application which_;
    FieldsPage page_;
};

// An editor with one document, read over accessibility.
class Editor final : public ApplicationUnderTest {
public:
    explicit Editor(Application which)
        : which_(which)
    {
    }

    std::string start(const fs::path& folder) override
    {
        log_ = folder / "editor.log";
        auto environment = profileEnvironment(folder);
        const auto document = folder / "document.txt";
        std::string failure;
        auto shape = AccessibleTextReader::Shape::multiLineText;
        switch (which_) {
        case Application::gedit:
            environment.push_back("GSETTINGS_BACKEND=memory");
            failure
                = startWindow({ "/usr/bin/gedit", "--standalone", document.string() }, environment, "Gedit", true, 30s);
            break;
        case Application::kate:
            if (const auto published = publishAccessibilityBusOnRootWindow(); !published.empty()) {
                return published;
            }
            failure = startWindow({ "/usr/bin/kate", "-n", document.string() }, environment, "kate", true, 30s);
            break;
        case Application::writer:
            // The GTK plugin gives Writer's document an accessible text. A new profile would open
            // with the tip of the day in front of the document.
            environment.push_back("SAL_USE_VCLPLUGIN=gtk3");
            fs::create_directories(folder / "profile" / "user");
            std::ofstream(folder / "profile" / "user" / "registrymodifications.xcu")
                << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
                   "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                   "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
                   "<item oor:path=\"/org.openoffice.Office.Common/Misc\"><prop oor:name=\"ShowTipOfTheDay\" "
                   "oor:op=\"fuse\"><value>false</value></prop></item>\n"
                   "<item oor:path=\"/org.openoffice.Office.Common/Misc\"><prop oor:name=\"FirstRun\" "
                   "oor:op=\"fuse\"><value>false</value></prop></item>\n"
                   "</oor:items>\n";
            shape = AccessibleTextReader::Shape::documentParagraphs;
            failure = startWindow({ "/usr/bin/soffice", "--writer", "--norestore", "--nologo",
                                      "-env:UserInstallation=file://" + (folder / "profile").string() },
                environment, "libreoffice-writer", true, 90s);
            break;
        default:
            return "not an editor";
        }
        if (!failure.empty()) {
            return failure;
        }
        reader_ = AccessibleTextReader::find(windowProcess_, shape, 30s);
        if (!reader_) {
            return "the editor's document has no accessible text";
        }
        return {};
    }

    std::string prepare(Field) override
    {
        if (!activate()) {
            return "the editor's window did not become active";
        }
        // The user empties the document.
        const bool empty = PlatformTests::waitUntil(
            [&] {
                if (reader_->text().value_or("?").empty()) {
                    return true;
                }
                pressChord("ctrl+a");
                pressChord("BackSpace");
                std::this_thread::sleep_for(200ms);
                return reader_->text().value_or("?").empty();
            },
            10s);
        return empty ? std::string() : "the document could not be emptied: \"" + reader_->text().value_or("?") + "\"";
    }

    std::string readBack(Field) override { return reader_->text().value_or(""); }
    void checkKeys(Field, Take) override { }
    std::string evidence(Field) override { return registration(); }

private:
    Application which_;
    std::unique_ptr<AccessibleTextReader> reader_;
};

std::unique_ptr<ApplicationUnderTest> makeApplication(Application application)
{
    switch (application) {
    case Application::xterm:
    case Application::gnomeTerminal:
    case Application::konsole:
        return std::make_unique<Terminal>(application);
    case Application::chromium:
    case Application::chromiumFromMenu:
    case Application::firefox:
        return std::make_unique<Browser>(application);
    case Application::gedit:
    case Application::kate:
    case Application::writer:
        return std::make_unique<Editor>(application);
    }
    return nullptr;
}

// One application with the program beside it, shared by that application's cases.
struct Group {
    explicit Group(Application which)
        : application(which)
        , scratch(scratchFolder("matrix-" + nameOf(which)))
        , folder(scratch.path())
        , program(folder / "corvelle")
    {
        subject = makeApplication(which);
        failure = subject->start(folder / "application");
        if (failure.empty()) {
            failure = program.start();
        }
    }
    ~Group() { subject.reset(); }

    Application application;
    TestSupport::ScratchFolder scratch;
    fs::path folder;
    Program program;
    std::unique_ptr<ApplicationUnderTest> subject;
    std::string failure;
};

class EndToEndApplicationMatrix : public ::testing::TestWithParam<MatrixCase> {
protected:
    static void TearDownTestSuite() { group_.reset(); }

    Group& group()
    {
        if (!group_ || group_->application != GetParam().application) {
            group_.reset();
            group_ = std::make_unique<Group>(GetParam().application);
        }
        return *group_;
    }

    static std::unique_ptr<Group> group_;
};

std::unique_ptr<Group> EndToEndApplicationMatrix::group_;

TEST_P(EndToEndApplicationMatrix, TheTakeArrivesWholeInOrderWithoutAReturnKeyAndIsSaved)
{
    const auto [application, field, take] = GetParam();
    auto& current = group();
    ASSERT_TRUE(current.failure.empty()) << nameOf(application) << " could not be reached: " << current.failure;

    const auto& text = textOf(take);
    const auto expected = expectedIn(field, text);
    current.program.setTake(text);
    const int savedBefore = current.program.savedCount(text);
    const auto dictationsBefore = current.program.dictationCount();
    const auto takeFilesBefore = current.program.takeFiles();
    // A password field gets the take as keys and nothing of it is kept.
    const bool secret = field == Field::password;
    const auto logOffset = current.program.log().size();
    const auto answersBefore = current.program.answerSpans().size();
    const auto prepared = current.subject->prepare(field);
    ASSERT_TRUE(prepared.empty()) << prepared;

    dictate();

    const bool finished = waitForTakeEnd(current.program, logOffset);
    const auto received = readUntilSettled([&] { return current.subject->readBack(field); }, expected);
    const bool saved = !secret
        && PlatformTests::waitUntil([&] { return current.program.savedCount(text) > savedBefore; }, 5s);
    // A paste is checked a moment after it was posted: the take is judged with its own check in,
    // before the next case empties the field (a check read then would see the field as it was).
    const auto pasted = current.program.log().find("Corvelle insert path=paste ", logOffset);
    const bool checked = pasted == std::string::npos
        || PlatformTests::waitUntil(
            [&] { return current.program.log().find("paste-verify ", pasted) != std::string::npos; }, 5s);
    const auto evidence = "  the program's log of the take:\n" + insertionEvidence(current.program.log(), logOffset)
        + current.subject->evidence(field);

    EXPECT_TRUE(finished) << "the program logged no end of the take\n" << evidence;
    EXPECT_EQ(received, expected) << "what " << nameOf(application) << " received\n" << evidence;
    if (application == Application::writer) {
        // The document takes the text, its line break included, through accessibility: no key.
        const auto since = current.program.log().substr(logOffset);
        EXPECT_TRUE(since.find("Corvelle insert session=ax app=libreoffice-writer") != std::string::npos
            || since.find("Corvelle insert path=ax-verified app=libreoffice-writer") != std::string::npos)
            << "the take did not go in through accessibility\n"
            << evidence;
        EXPECT_EQ(since.find("path=typed"), std::string::npos) << "keys were typed into the document\n" << evidence;
    }
    if (application == Application::firefox) {
        // Firefox says yes to an accessibility write into a page's field and keeps nothing of it:
        // even the first take after its start goes in the way that works, without waiting for
        // a write that never shows.
        EXPECT_EQ(current.program.log().find("ax-dropped", logOffset), std::string::npos)
            << "the take waited for a write that never showed\n"
            << evidence;
    }
    // For the closing figures: the program's own first-character line beside the time the service
    // spent on its answers (transcription and rewrite) by its own clock.
    {
        const auto log = current.program.log().substr(logOffset);
        const auto xray = log.find("Corvelle dictation xray ");
        RecordProperty("xray", xray == std::string::npos ? "" : log.substr(xray, log.find('\n', xray) - xray));
        const auto answers = current.program.answerSpans();
        std::chrono::microseconds spent { 0 };
        for (std::size_t i = answersBefore; i < answers.size(); ++i) {
            spent += std::chrono::duration_cast<std::chrono::microseconds>(answers[i].answered - answers[i].asked);
        }
        RecordProperty("service_us", std::to_string(spent.count()));
    }
    current.subject->checkKeys(field, take);
    if (secret) {
        // No record (so nothing for a sync to carry), no audio in the take folder, no word in the
        // log, nothing in a panel.
        std::this_thread::sleep_for(500ms);
        const auto log = current.program.log().substr(logOffset);
        EXPECT_EQ(current.program.dictationCount(), dictationsBefore)
            << "the password take was saved:\n"
            << current.program.savedTranscripts() << evidence;
        for (const auto& name : current.program.takeFiles()) {
            EXPECT_TRUE(takeFilesBefore.contains(name)) << "the password take's audio was kept: " << name;
        }
        for (const std::string word : { "quarterly", "Königstraße" }) {
            EXPECT_EQ(log.find(word), std::string::npos) << "the log holds \"" << word << "\"\n" << log;
        }
        EXPECT_EQ(log.find("path=paste"), std::string::npos) << "the password was pasted\n" << evidence;
        EXPECT_EQ(log.find("Corvelle balloon shown"), std::string::npos) << "a panel over the password\n"
                                                                         << evidence;
    } else {
        EXPECT_TRUE(saved) << "the take was not saved whole; saved dictations:\n"
                           << current.program.savedTranscripts() << evidence;
    }
    // A take that arrived as it was said raises no recovery panel saying it could not be pasted:
    // keys typed into the take's own window (xterm, Emacs) went where they were meant to.
    if (received == expected && received == text) {
        EXPECT_TRUE(checked) << "the paste was never checked\n" << evidence;
        if (pasted != std::string::npos) {
            const auto since = current.program.log().substr(pasted);
            EXPECT_NE(since.find("paste-verify readable=y changed=y"), std::string::npos)
                << "the check did not see the paste in the field\n"
                << evidence;
            EXPECT_EQ(since.find("verdict=failed"), std::string::npos) << "a paste that arrived judged failed\n"
                                                                       << evidence;
        }
        EXPECT_EQ(current.program.log().find("Corvelle balloon shown kind=recovery", logOffset), std::string::npos)
            << "a recovery panel over a take that arrived\n"
            << evidence;
    }
    RecordProperty("evidence", evidence);
}

INSTANTIATE_TEST_SUITE_P(Applications, EndToEndApplicationMatrix, ::testing::ValuesIn(allCases()), caseName);

// ---------------------------------------------------------------------------------------------
// The window behind a closed one

TEST(EndToEndClosedApplication, ALineBreakTakeIntoTheTerminalBehindAClosedWindowTypesNoReturnAndIsSaved)
{
    const TestSupport::ScratchFolder scratch = scratchFolder("closed-application");
    const auto& folder = scratch.path();
    Terminal terminal(Application::xterm);
    const auto started = terminal.start(folder / "xterm");
    ASSERT_TRUE(started.empty()) << started;

    auto window = std::make_unique<PlatformTests::TestTextWindow>(PlatformTests::TestTextWindow::Toolkit::gtk);
    ASSERT_TRUE(window->waitUntilFocused());
    Program program(folder / "corvelle");
    const auto armed = program.start();
    ASSERT_TRUE(armed.empty()) << armed;
    ASSERT_TRUE(window->waitUntilFocused());

    // A take into the GTK window, which then closes.
    program.setTake(oneLineTake);
    dictate();
    ASSERT_EQ(window->waitForText(oneLineTake), oneLineTake) << insertionEvidence(program.log(), 0);
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return program.savedCount(oneLineTake) == 1; }, 20s));
    window.reset();

    // The terminal is in front now; a reply with a line break.
    const auto prepared = terminal.prepare(Field::terminal);
    ASSERT_TRUE(prepared.empty()) << prepared;
    const auto logOffset = program.log().size();
    const std::string reply = "The meeting room is open.\nSee you there! 🎉";
    program.setTake(reply);
    dictate();

    const bool finished = waitForTakeEnd(program, logOffset);
    const auto received = readUntilSettled([&] { return terminal.readBack(Field::terminal); }, reply);
    const bool saved = PlatformTests::waitUntil([&] { return program.savedCount(reply) == 1; }, 5s);
    EXPECT_TRUE(finished) << "the program logged no end of the take";
    const auto evidence = "  the program's log of the take:\n" + insertionEvidence(program.log(), logOffset)
        + terminal.evidence(Field::terminal);

    const auto input = decodeTerminalInput(terminal.received());
    EXPECT_EQ(input.bareLineBreaks, 0) << "a Return reached the terminal as a key\n" << evidence;
    EXPECT_EQ(input.pastedLineBreaks, 0) << "a line break reached the terminal by paste\n" << evidence;
    // Either the whole reply arrived on one line or none of it did: never its first line alone.
    EXPECT_TRUE(received.empty() || received == expectedIn(Field::terminal, reply))
        << "the terminal got \"" << visible(received) << "\"\n"
        << evidence;
    EXPECT_TRUE(saved) << "the reply was not saved whole; saved dictations:\n"
                       << program.savedTranscripts() << evidence;
    RecordProperty("delivered", received == reply ? "whole" : "nothing");
}

// ---------------------------------------------------------------------------------------------
// A shell that never turns bracketed paste on

// dash reads every line break it is given as the end of a command, pasted or typed: a take with
// line breaks must reach it on one line, run nothing, and wait whole in the recovery panel.
TEST(EndToEndTerminalShell, ALineBreakTakeIntoDashRunsNothingAndNoLineBreakByteReachesIt)
{
    const TestSupport::ScratchFolder scratch = scratchFolder("dash");
    const auto& folder = scratch.path();
    const auto workFolder = folder / "work";
    fs::create_directories(workFolder);
    const auto bytes = folder / "shell.bytes";
    // `script` and its shell outlive the terminal's end: they are ended by the log file they write.
    struct ScriptEnd {
        std::string pattern;
        ~ScriptEnd() { std::system(("pkill -f -- '" + pattern + "' >/dev/null 2>&1").c_str()); }
    } scriptEnd { bytes.string() };
    Processes processes;
    FocusSink sink;
    const auto before = windowIds();
    // `script` logs every byte the terminal passes to the shell, as it comes.
    const auto started = processes.spawn({ "/usr/bin/xterm", "-e", "/bin/sh", "-c",
                                             "cd '" + workFolder.string() + "' && exec script -q -f -I '"
                                                 + bytes.string() + "' -O /dev/null -c /usr/bin/dash" },
        profileEnvironment(folder / "xterm"), folder / "xterm.log");
    ASSERT_GT(started, 0);
    const auto xterm = waitForNewWindow(before, "XTerm", 20s);
    ASSERT_TRUE(xterm) << readFile(folder / "xterm.log");
    processes.adopt(xterm->processId);
    ASSERT_TRUE(PlatformTests::waitUntil([&] { return fs::exists(bytes); }, 10s)) << "script did not start";
    // The log begins, with the first input, with a line of its own about the session
    // ("Script started on … ]"); the shell's input is what follows.
    const auto shellInput = [&] {
        auto all = readFile(bytes);
        if (all.starts_with("Script started")) {
            const auto end = all.find("]\n");
            all = end == std::string::npos ? std::string() : all.substr(end + 2);
        }
        return all;
    };

    Program program(folder / "corvelle");
    const auto armed = program.start();
    ASSERT_TRUE(armed.empty()) << armed;
    ASSERT_TRUE(sink.waitUntilListed() && activateWindow(sink.window()) && activateWindow(xterm->id));

    const std::string take = "echo one\ntouch FILE\n";
    program.setTake(take);
    const auto logOffset = program.log().size();
    dictate();
    const bool finished = waitForTakeEnd(program, logOffset);
    const auto received = readUntilSettled(shellInput, "echo one touch FILE");
    const auto evidence = "  the program's log of the take:\n" + insertionEvidence(program.log(), logOffset)
        + "  bytes the shell got: " + visible(received) + "\n";

    EXPECT_TRUE(finished) << evidence;
    EXPECT_EQ(received.find_first_of("\r\n"), std::string::npos) << "a line break reached dash\n" << evidence;
    EXPECT_NE(received.find("echo one touch FILE"), std::string::npos) << evidence;
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(fs::exists(workFolder / "FILE")) << "the shell ran the take's second line\n" << evidence;
    EXPECT_TRUE(PlatformTests::waitUntil(
        [&] { return program.log().find("Corvelle dictation kept reason=lineBreaks", logOffset) != std::string::npos; },
        5s))
        << "the take's own text was not kept\n"
        << evidence;
    EXPECT_NE(program.log().find("Corvelle notice: Zib typed it on one line", logOffset), std::string::npos)
        << evidence;
    EXPECT_TRUE(PlatformTests::waitUntil(
        [&] { return program.savedTranscripts().find("echo one\\ntouch FILE") != std::string::npos; }, 5s))
        << "the take was not saved with its line breaks; saved dictations:\n"
        << program.savedTranscripts();
}

// ---------------------------------------------------------------------------------------------
// A paste a page turns away

// The page's <textarea> refuses every paste: the field still reads as it did before, and the
// check after the paste says so with the recovery panel over the take.
TEST(EndToEndBrowserPaste, APasteThePageTurnsAwayRaisesTheRecoveryPanel)
{
    for (const auto application : { Application::chromium, Application::firefox }) {
        SCOPED_TRACE(nameOf(application));
        Group current(application);
        ASSERT_TRUE(current.failure.empty()) << nameOf(application) << " could not be reached: " << current.failure;
        current.program.setTake(oneLineTake);
        const auto logOffset = current.program.log().size();
        const auto prepared = current.subject->prepare(Field::refusesPaste);
        ASSERT_TRUE(prepared.empty()) << prepared;

        dictate();

        const bool finished = waitForTakeEnd(current.program, logOffset);
        const bool checked = PlatformTests::waitUntil(
            [&] { return current.program.log().find("paste-verify ", logOffset) != std::string::npos; }, 5s);
        const bool raised = PlatformTests::waitUntil(
            [&] {
                return current.program.log().find("Corvelle balloon shown kind=recovery", logOffset)
                    != std::string::npos;
            },
            5s);
        const auto evidence = "  the program's log of the take:\n" + insertionEvidence(current.program.log(), logOffset)
            + current.subject->evidence(Field::refusesPaste);
        EXPECT_TRUE(finished) << evidence;
        const auto events = dynamic_cast<Browser&>(*current.subject).page().events();
        ASSERT_TRUE(std::any_of(events.begin(), events.end(), [](const auto& event) { return event.kind == "paste"; }))
            << "the take did not come as a paste\n"
            << evidence;
        EXPECT_EQ(current.subject->readBack(Field::refusesPaste), "") << evidence;
        ASSERT_TRUE(checked) << "the paste was never checked\n" << evidence;
        EXPECT_NE(current.program.log().find("paste-verify readable=y changed=n suppress=n committed=n probe=na "
                                             "verdict=failed",
                      logOffset),
            std::string::npos)
            << evidence;
        EXPECT_TRUE(raised) << "no recovery panel over the take\n" << evidence;
        std::optional<PlatformTests::AccessibleControl> panel;
        PlatformTests::waitUntil([&] {
            panel = PlatformTests::findAccessibleControl(current.program.processId(), "Couldn't paste it here.");
            return panel.has_value();
        });
        EXPECT_TRUE(panel) << "the panel does not say the paste failed\n" << evidence;
    }
}

// ---------------------------------------------------------------------------------------------
// Keys that would act in a web page

// Chromium's fields offer no editable text, so keys are how a take reaches them: a tab in the
// reply must not move the focus (to the form's "Delete" button), a line break in a <textarea> is
// Shift+Return (a new line; a bare Return sends a web chat's message), and a password goes in as
// keys, never by a paste.
TEST(EndToEndBrowserKeys, ATabMovesNoFocusALineBreakIsShiftReturnAndAPasswordIsNeverPasted)
{
    Group current(Application::chromium);
    ASSERT_TRUE(current.failure.empty()) << "Chromium could not be reached: " << current.failure;
    auto& browser = dynamic_cast<Browser&>(*current.subject);
    struct Case {
        const char* name;
        Field field;
        // What was said, and the service's rewrite of it.
        std::string transcript;
        std::string reply;
        std::string expected;
    } cases[] = {
        { "a tab in an <input>", Field::input, "um so the name on the form should be ada lovelace please uh",
            "Name:\tAda\tLovelace", "Name: Ada Lovelace" },
        { "a line break in a <textarea>", Field::textarea, "um first line of the note uh second line of it",
            "First line of the note.\nSecond line of it.", "First line of the note.\nSecond line of it." },
        { "a password field", Field::password, "Correct horse battery staple.", "Correct horse battery staple.",
            "Correct horse battery staple." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        current.program.setTake(c.transcript, c.reply);
        const auto logOffset = current.program.log().size();
        const auto dictationsBefore = current.program.dictationCount();
        const auto takeFilesBefore = current.program.takeFiles();
        const auto prepared = browser.prepare(c.field);
        ASSERT_TRUE(prepared.empty()) << prepared;
        dictate();
        const bool finished = waitForTakeEnd(current.program, logOffset);
        const auto received = readUntilSettled([&] { return browser.readBack(c.field); }, c.expected);
        const auto evidence = "  the program's log of the take:\n" + insertionEvidence(current.program.log(), logOffset)
            + browser.evidence(c.field);
        EXPECT_TRUE(finished) << evidence;
        EXPECT_EQ(received, c.expected) << evidence;
        browser.checkKeys(c.field, Take::lineBreak);
        bool focused = false; // the page has focused the case's field
        for (const auto& event : browser.page().events()) {
            EXPECT_FALSE(event.kind == "keydown" && event.detail == "Tab") << "a Tab key reached the page\n"
                                                                           << evidence;
            EXPECT_FALSE(focused && event.kind == "focusin" && event.detail != pageFieldOf(c.field))
                << "the focus moved to " << event.detail << "\n"
                << evidence;
            focused = focused || event.kind == "focused";
            EXPECT_NE(event.kind, "pressed") << "the Delete button was pressed\n" << evidence;
            if (c.field == Field::password) {
                EXPECT_FALSE(event.kind == "input" && event.detail == "insertFromPaste") << "the password was pasted\n"
                                                                                         << evidence;
            }
        }
        // Every case reached the page as keys, the route where a tab or a line break could act.
        const auto events = browser.page().events();
        EXPECT_TRUE(std::any_of(events.begin(), events.end(),
            [](const auto& event) { return event.kind == "keydown" && event.detail == "e"; }))
            << "the reply did not come as keys\n"
            << evidence;
        if (c.field == Field::textarea) {
            EXPECT_TRUE(std::any_of(events.begin(), events.end(),
                [](const auto& event) { return event.kind == "keydown" && event.detail == "Shift+Enter"; }))
                << "the line break did not come as Shift+Return\n"
                << evidence;
        }
        if (c.field == Field::password) {
            const auto log = current.program.log().substr(logOffset);
            EXPECT_EQ(log.find("path=paste"), std::string::npos) << evidence;
            // Nothing of it is kept: no record (so nothing for a sync to carry), no audio waiting
            // in the take folder, no word in the log.
            std::this_thread::sleep_for(500ms);
            EXPECT_EQ(current.program.dictationCount(), dictationsBefore)
                << "the password take was saved:\n"
                << current.program.savedTranscripts() << evidence;
            for (const auto& name : current.program.takeFiles()) {
                EXPECT_TRUE(takeFilesBefore.contains(name)) << "the password take's audio was kept: " << name;
            }
            for (const std::string word : { "horse", "battery", "staple" }) {
                EXPECT_EQ(log.find(word), std::string::npos) << "the log holds \"" << word << "\"\n" << log;
            }
        } else {
            // Beside it, the same count sees an ordinary take's record come.
            EXPECT_TRUE(
                PlatformTests::waitUntil([&] { return current.program.dictationCount() == dictationsBefore + 1; }, 5s))
                << current.program.savedTranscripts() << evidence;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// A switch of windows while a long reply is typed

// The user switches from the terminal the reply is being typed into to another one: from the
// next chunk on nothing more is typed, and the other window gets nothing at all.
TEST(EndToEndFocusSwitch, ALongReplyStopsAtTheSwitchAndTheOtherWindowGetsNothing)
{
    const TestSupport::ScratchFolder scratch = scratchFolder("focus-switch");
    const auto& folder = scratch.path();
    Terminal target(Application::gnomeTerminal);
    const auto targetStarted = target.start(folder / "gnome-terminal");
    ASSERT_TRUE(targetStarted.empty()) << targetStarted;
    Terminal other(Application::xterm);
    const auto otherStarted = other.start(folder / "xterm");
    ASSERT_TRUE(otherStarted.empty()) << otherStarted;
    Program program(folder / "corvelle");
    const auto armed = program.start();
    ASSERT_TRUE(armed.empty()) << armed;

    // 150 lines of about 40 characters: far more than a screenful.
    std::string reply;
    for (int line = 1; line <= 150; ++line) {
        reply += "Line " + std::to_string(line) + " of the long reply goes here now.\n";
    }
    std::string said = "um so";
    for (const char c : reply) {
        said += c == '\n' || c == '.' ? ' ' : c;
    }
    const auto prepared = target.prepare(Field::terminal);
    ASSERT_TRUE(prepared.empty()) << prepared;
    program.setTake(said, reply);
    // The model writes its answer line by line, as a long one comes.
    program.setReplyTimes({ .betweenLines = 20ms });
    const auto logOffset = program.log().size();
    dictate();

    // The first keys arrive; the user switches to the other terminal.
    const bool typing = PlatformTests::waitUntil([&] { return !target.received().empty(); }, 20s);
    const auto switched = other.prepare(Field::terminal);
    const bool finished = waitForTakeEnd(program, logOffset);
    std::this_thread::sleep_for(2s);
    const auto evidence = "  the program's log of the take:\n" + insertionEvidence(program.log(), logOffset)
        + "  the first terminal got " + std::to_string(target.received().size()) + " bytes\n"
        + "  the other terminal got: " + visible(other.received()) + "\n";

    ASSERT_TRUE(typing) << "nothing was typed into the first terminal\n" << evidence;
    EXPECT_TRUE(switched.empty()) << switched;
    EXPECT_TRUE(finished) << evidence;
    EXPECT_EQ(other.received(), "") << "keys reached the window the user switched to\n" << evidence;
    EXPECT_LT(target.received().size(), reply.size()) << evidence;
    EXPECT_EQ(decodeTerminalInput(target.received()).bareLineBreaks, 0) << evidence;
    EXPECT_EQ(decodeTerminalInput(target.received()).pastes, 0) << evidence;
    // The reply is not lost: it waits in the recovery panel and is saved.
    EXPECT_NE(program.log().find("Corvelle dictation kept reason=", logOffset), std::string::npos) << evidence;
}

} // namespace
