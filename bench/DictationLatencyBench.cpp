// From the talk key's release to the last character of the take, with the real program (this
// build's release executable) on a private desktop with sound and secrets, beside the speech
// service's own time for the same take, in five places:
//   - a GTK text field, take after take;
//   - the same field for the first take after a launch: the program is started anew before each
//     take while the field's window keeps the focus it had before the program started;
//   - LibreOffice Writer's document (its GTK plugin), a take with a line break, read back over
//     accessibility (its paragraphs) by polling every 0.5 ms;
//   - GNOME Terminal running the end-to-end suites' byte logger, one line, read back from the
//     logger's file by polling every 0.5 ms;
//   - the GTK window again, read only through its change log and emptied with keys, so that this
//     process never talks to it over accessibility.
// A GTK application hands each key event it receives to the accessibility registry and waits for
// the answer as soon as any accessibility client has asked it something or listens for events,
// until that client leaves the bus. So for the targets that take the text as keys (the terminal
// and the keyed window), the same text is also typed bare through XTest, from the first key to the
// last character: with the program not running ("bare_keys_alone"), running before its first take
// ("bare_keys_idle") and after its takes ("bare_keys"), each beside the number of those key
// events the target asked the registry about ("..._registry_calls", per run of the text).
//
// The program runs live against the end-to-end suites' fake speech service on 127.0.0.1: the take
// streams over the realtime socket, and the fake answers the commit's transcript and the rewrite
// after fixed reply times. The talk key (right Super) goes down and up through XTest, the speech
// plays into the virtual microphone while it is held, and the GTK field (the desktop suites' GTK
// window) logs each change of its text with the monotonic clock's time, the clock this program
// reads at the release. The floor is what the fake itself took to answer that take, from each
// asking message's arrival to its answer's last frame written, by its own clock in this process:
// no client can have the text sooner than the service answers.
//
// Per take: "release_to_last_char" (the field holding the whole expected text), "fake" (the
// floor), "over_fake" (their difference, the goal is at most 40 ms) and where that difference
// goes: release to the commit arriving at the fake ("to_commit"), the transcript's answer to the
// rewrite's request ("between"), the rewrite's answer to the last character ("to_field").
// Each figure is given as min/median/max over the takes. Every take must go by the stream and
// land exactly, or the run stops with an error. The program's standard error is read through a
// pipe and each line stamped as it comes; `--dump-log` writes the stamped lines of the run to
// standard error at its end, and `--explain` each take's lines and the fake's moments, in
// milliseconds after the release.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "AtspiInsertFloor.h"
#include "CorvelleApp/ApplicationMatrixTools.h"
#include "CorvelleApp/FakeSpeechService.h"
#include "CorvelleApp/TerminalInput.h"
#include "FailingRuns.h"
#include "Platform/DesktopTestTools.h"
#include "PrivateServices.h"
#include "ReturningUser.h"
#include "SpawnWithLog.h"
#include "Support/Json.h"
#include "Support/Text.h"
#include "XTestChord.h"

namespace {

using Clock = std::chrono::steady_clock;
using CorvelleAppTests::FakeSpeechService;
using PlatformTests::TestTextWindow;

constexpr int takesPerRun = 24;
// Each of these takes starts the program anew (some seconds each), or needs a large application.
constexpr int launchesPerRun = 6;
constexpr int applicationTakesPerRun = 12;
// The fake's fixed reply times: a transcript a short while after the commit, a rewrite after it.
constexpr FakeSpeechService::ReplyTimes replyTimes { std::chrono::milliseconds(150), std::chrono::milliseconds(120) };

const std::string spokenText = "so the quarterly numbers look good send them to the team";

bool dumpLog = false;
bool explainTakes = false;

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The program's standard error, each line stamped by this process's clock as it arrives.
class StampedLog {
public:
    struct Line {
        Clock::time_point at;
        std::string text;
    };

    // Reads `descriptor` (the read end of the child's standard error) until it ends.
    explicit StampedLog(int descriptor)
        : reader_([this, descriptor] { read(descriptor); })
    {
    }
    ~StampedLog() { reader_.join(); }

    std::vector<Line> lines() const
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // The first line after `from` that holds `fragment`.
    std::optional<Line> first(const std::string& fragment, Clock::time_point from = {}) const
    {
        std::lock_guard lock(mutex_);
        for (const auto& line : lines_) {
            if (line.at >= from && line.text.find(fragment) != std::string::npos) {
                return line;
            }
        }
        return std::nullopt;
    }
    bool waitFor(const std::string& fragment, std::chrono::seconds limit) const
    {
        return PlatformTests::waitUntil([&] { return first(fragment).has_value(); }, limit);
    }

private:
    void read(int descriptor)
    {
        std::string pending;
        char buffer[4096];
        for (ssize_t n; (n = ::read(descriptor, buffer, sizeof buffer)) > 0;) {
            const auto at = Clock::now();
            pending.append(buffer, static_cast<std::size_t>(n));
            std::lock_guard lock(mutex_);
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                lines_.push_back({ at, pending.substr(0, end) });
                pending.erase(0, end + 1);
            }
        }
        ::close(descriptor);
    }

    mutable std::mutex mutex_;
    std::vector<Line> lines_;
    std::thread reader_;
};

// The GTK field's change log: the text after each change and when the window saw it.
class FieldChanges {
public:
    explicit FieldChanges(std::filesystem::path path)
        : path_(std::move(path))
    {
    }
    const std::filesystem::path& path() const { return path_; }

    // The first change at or after `from` that left exactly `text` in the field, waited for up
    // to `limit`.
    std::optional<Clock::time_point> waitForText(
        const std::string& text, Clock::time_point from, std::chrono::seconds limit)
    {
        const auto deadline = Clock::now() + limit;
        while (true) {
            readNew();
            for (const auto& [at, now] : changes_) {
                if (at >= from && now == text) {
                    return at;
                }
            }
            if (Clock::now() >= deadline) {
                return std::nullopt;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }
    // The changes at or after `from`, in order.
    std::vector<std::pair<Clock::time_point, std::string>> since(Clock::time_point from)
    {
        readNew();
        std::vector<std::pair<Clock::time_point, std::string>> found;
        std::copy_if(changes_.begin(), changes_.end(), std::back_inserter(found),
            [&](const auto& change) { return change.first >= from; });
        return found;
    }
    std::string lastText()
    {
        readNew();
        return changes_.empty() ? std::string() : changes_.back().second;
    }

private:
    void readNew()
    {
        std::ifstream stream(path_, std::ios::binary);
        stream.seekg(static_cast<std::streamoff>(offset_));
        std::string line;
        // Only whole lines: the window may be writing the next one.
        while (std::getline(stream, line) && !stream.eof()) {
            offset_ += line.size() + 1;
            const auto space = line.find(' ');
            const auto nanoseconds = std::stoll(line.substr(0, space));
            const auto text = Support::Json::json::parse(line.substr(space + 1), nullptr, false);
            changes_.emplace_back(Clock::time_point(std::chrono::nanoseconds(nanoseconds)),
                text.is_string() ? text.get<std::string>() : std::string());
        }
    }

    std::filesystem::path path_;
    std::size_t offset_ = 0;
    std::vector<std::pair<Clock::time_point, std::string>> changes_;
};

// Where the takes land, and how this process sees each land: the window is started before the
// program, brought in front before each take and emptied between takes.
class Target {
public:
    virtual ~Target() = default;
    // Starts the window; an error, or empty.
    virtual std::string start(const std::filesystem::path& folder) = 0;
    // Brings the window in front with its field focused (as a user's click would).
    virtual bool focus() = 0;
    // Empties the field; false when it could not be emptied.
    virtual bool empty() = 0;
    // The first moment at or after `from` at which the field held exactly `text`, waited for up
    // to `limit`.
    virtual std::optional<Clock::time_point> waitForText(
        const std::string& text, Clock::time_point from, std::chrono::seconds limit)
        = 0;
    virtual std::string lastText() = 0;
    // What the field's moments were since `from`, for --explain.
    virtual std::vector<std::pair<Clock::time_point, std::string>> since(Clock::time_point) { return {}; }
    // The take the fake gives for this target.
    virtual FakeSpeechService::Take take() const { return {}; }
    // For a target that takes the text as keys: how long it takes to take in `text` typed bare
    // through XTest all at once (a key press and release each, Shift around capitals), from the
    // first key to the last character arriving, in milliseconds; absent for the others.
    virtual std::optional<double> bareKeysMs(InsertionBench::XTestChord&, const std::string&) { return std::nullopt; }
};

// The desktop suites' GTK window: its change log gives the moment of each change by the window's
// own clock, and this process's one libatspi user empties it.
class GtkField final : public Target {
public:
    std::string start(const std::filesystem::path& folder) override
    {
        changes_ = std::make_unique<FieldChanges>(folder / "field-changes");
        ::setenv("CORVELLE_TEXT_WINDOW_CHANGE_LOG", changes_->path().c_str(), 1);
        window_ = std::make_unique<TestTextWindow>(TestTextWindow::Toolkit::gtk);
        ::unsetenv("CORVELLE_TEXT_WINDOW_CHANGE_LOG");
        if (!window_->waitUntilFocused()) {
            return "the GTK window was not focused";
        }
        if (!PlatformTests::waitUntil(
                [&] { return (field_ = InsertionBench::AtspiInsertFloor::open(window_->processId())) != nullptr; })) {
            return "the GTK field is not seen over accessibility";
        }
        return {};
    }
    bool focus() override { return window_->waitUntilFocused(); }
    bool empty() override
    {
        if (changes_->lastText().empty()) {
            return true;
        }
        const auto clearing = Clock::now();
        return field_->clear() && changes_->waitForText("", clearing, std::chrono::seconds(10));
    }
    std::optional<Clock::time_point> waitForText(
        const std::string& text, Clock::time_point from, std::chrono::seconds limit) override
    {
        return changes_->waitForText(text, from, limit);
    }
    std::string lastText() override { return changes_->lastText(); }
    std::vector<std::pair<Clock::time_point, std::string>> since(Clock::time_point from) override
    {
        return changes_->since(from);
    }
    ~GtkField() override
    {
        field_.reset();
        window_.reset();
    }

private:
    std::unique_ptr<FieldChanges> changes_;
    std::unique_ptr<TestTextWindow> window_;
    std::unique_ptr<InsertionBench::AtspiInsertFloor> field_;
};

// Polls `read` every 0.5 ms until it gives `text`: the moment it first did, or nothing after
// `limit`. The moment is late by at most one poll and one read.
std::optional<Clock::time_point> pollFor(
    const std::function<std::string()>& read, const std::string& text, std::chrono::seconds limit)
{
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        if (read() == text) {
            return Clock::now();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return std::nullopt;
}

// A started window of another program, by its class, ended by pid with what it started.
class Window {
public:
    ~Window()
    {
        sink_.reset();
        for (auto pid = pids_.rbegin(); pid != pids_.rend(); ++pid) {
            ::kill(*pid, SIGTERM);
        }
        for (auto pid = pids_.rbegin(); pid != pids_.rend(); ++pid) {
            const auto deadline = Clock::now() + std::chrono::seconds(5);
            while (::waitpid(*pid, nullptr, WNOHANG) == 0 && Clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (::waitpid(*pid, nullptr, WNOHANG) == 0) {
                ::kill(*pid, SIGKILL);
                ::waitpid(*pid, nullptr, 0);
            }
        }
    }
    pid_t spawn(std::vector<std::string> arguments, const std::vector<std::string>& environment,
        const std::filesystem::path& log, bool wait = false)
    {
        const pid_t pid
            = spawnWithLog(std::move(arguments), environment, log, LogWrite::append, StandardOutput::discard);
        if (pid > 0 && wait) {
            ::waitpid(pid, nullptr, 0);
        } else if (pid > 0) {
            pids_.push_back(pid);
        }
        return pid;
    }
    // Waits for a window of `className` that was not there before `spawn`; false after `limit`.
    bool waitForWindow(
        const std::vector<unsigned long>& before, const std::string& className, std::chrono::seconds limit)
    {
        const auto lower = [](std::string text) {
            std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
            return text;
        };
        const auto found = CorvelleAppTests::waitForWindow(
            [&](const CorvelleAppTests::ClientWindow& window) {
                return std::find(before.begin(), before.end(), window.id) == before.end()
                    && lower(window.className) == lower(className);
            },
            limit);
        if (found) {
            window_ = found->id;
            process_ = found->processId;
        }
        return found.has_value();
    }
    // Brings the window in front from another one, as a user switching back to it does (the
    // application then reports its focus anew).
    bool activate()
    {
        if (!sink_) {
            sink_ = std::make_unique<CorvelleAppTests::FocusSink>();
        }
        return window_ != 0 && sink_->waitUntilListed() && CorvelleAppTests::activateWindow(sink_->window())
            && CorvelleAppTests::activateWindow(window_, std::chrono::seconds(10));
    }
    pid_t process() const { return process_; }

    static std::vector<unsigned long> windows()
    {
        std::vector<unsigned long> ids;
        for (const auto& window : CorvelleAppTests::clientWindows()) {
            ids.push_back(window.id);
        }
        return ids;
    }

private:
    std::unique_ptr<CorvelleAppTests::FocusSink> sink_;
    std::vector<pid_t> pids_;
    unsigned long window_ = 0;
    pid_t process_ = 0;
};

std::vector<std::string> profileEnvironment(const std::filesystem::path& folder)
{
    for (const char* name : { "home", "config", "data", "cache", "runtime" }) {
        std::filesystem::create_directories(folder / name);
    }
    std::filesystem::permissions(folder / "runtime", std::filesystem::perms::owner_all);
    return { "HOME=" + (folder / "home").string(), "XDG_CONFIG_HOME=" + (folder / "config").string(),
        "XDG_DATA_HOME=" + (folder / "data").string(), "XDG_CACHE_HOME=" + (folder / "cache").string(),
        "XDG_RUNTIME_DIR=" + (folder / "runtime").string() };
}

// LibreOffice Writer (its GTK plugin) with an empty document, read over accessibility: its
// paragraphs joined by line breaks. The take has a line break, which goes in through AT-SPI.
class WriterDocument final : public Target {
public:
    std::string start(const std::filesystem::path& folder) override
    {
        auto environment = profileEnvironment(folder);
        environment.push_back("SAL_USE_VCLPLUGIN=gtk3");
        std::filesystem::create_directories(folder / "profile" / "user");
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
        const auto before = Window::windows();
        window_.spawn({ "/usr/bin/soffice", "--writer", "--norestore", "--nologo",
                          "-env:UserInstallation=file://" + (folder / "profile").string() },
            environment, folder / "writer.log");
        if (!window_.waitForWindow(before, "libreoffice-writer", std::chrono::seconds(90))) {
            return "Writer's window did not appear";
        }
        reader_ = CorvelleAppTests::AccessibleTextReader::find(
            window_.process(), CorvelleAppTests::AccessibleTextReader::Shape::documentParagraphs);
        if (!reader_) {
            return "Writer's document has no accessible text";
        }
        return {};
    }
    bool focus() override { return window_.activate(); }
    bool empty() override
    {
        return PlatformTests::waitUntil(
            [&] {
                if (lastText().empty()) {
                    return true;
                }
                CorvelleAppTests::pressChord("ctrl+a");
                CorvelleAppTests::pressChord("BackSpace");
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                return lastText().empty();
            },
            std::chrono::seconds(10));
    }
    std::optional<Clock::time_point> waitForText(
        const std::string& text, Clock::time_point, std::chrono::seconds limit) override
    {
        return pollFor([&] { return lastText(); }, text, limit);
    }
    std::string lastText() override { return reader_->text().value_or("?"); }
    FakeSpeechService::Take take() const override
    {
        return { FakeSpeechService::defaultTranscript, "The quarterly numbers look good.\nSend them to the team." };
    }

private:
    Window window_;
    std::unique_ptr<CorvelleAppTests::AccessibleTextReader> reader_;
};

// Types `text` bare through XTest all at once: a key press and release each, Shift around
// capitals. Only what the one-line take holds (letters, spaces, full stops); false for anything
// else or a missing key.
bool typeBare(InsertionBench::XTestChord& keys, const std::string& text)
{
    for (const char character : text) {
        std::vector<std::string> chord;
        if (character >= 'A' && character <= 'Z') {
            chord = { "Shift_L", std::string(1, static_cast<char>(character - 'A' + 'a')) };
        } else if (character == ' ') {
            chord = { "space" };
        } else if (character == '.') {
            chord = { "period" };
        } else if (character >= 'a' && character <= 'z') {
            chord = { std::string(1, character) };
        } else {
            return false;
        }
        if (!keys.press(chord)) {
            return false;
        }
    }
    return true;
}

// The key events applications hand to the accessibility registry while it runs, seen by a
// monitor of the accessibility bus: a GTK application asks the registry about each key it gets,
// and waits for the answer, as soon as any client has asked it for its own bus or listens for
// events, until that client leaves the bus. Counted from the monitor's start.
class RegistryKeyCalls {
public:
    explicit RegistryKeyCalls(const std::filesystem::path& output)
        : output_(output)
    {
        std::string address;
        if (FILE* pipe = ::popen("gdbus call --session -d org.a11y.Bus -o /org/a11y/bus -m org.a11y.Bus.GetAddress "
                                 "2>/dev/null",
                "r")) {
            char buffer[1024];
            for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
                address.append(buffer, n);
            }
            ::pclose(pipe);
        }
        // "('unix:path=...',)"
        const auto first = address.find('\'');
        const auto last = address.rfind('\'');
        if (first == std::string::npos || last <= first) {
            return;
        }
        address = address.substr(first + 1, last - first - 1);
        pid_ = spawnChild(
            { "dbus-monitor", "--address", address, "type='method_call',member='NotifyListenersSync'" }, {},
            [&](posix_spawn_file_actions_t& actions) {
                posix_spawn_file_actions_addopen(&actions, 1, output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
            },
            true);
        ready_ = pid_ > 0 && PlatformTests::waitUntil([&] { return read().find("NameAcquired") != std::string::npos; });
    }
    ~RegistryKeyCalls()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    RegistryKeyCalls(const RegistryKeyCalls&) = delete;
    RegistryKeyCalls& operator=(const RegistryKeyCalls&) = delete;

    bool ready() const { return ready_; }
    std::size_t count() const
    {
        const auto text = read();
        std::size_t calls = 0;
        for (auto at = text.find("member=NotifyListenersSync"); at != std::string::npos;
             at = text.find("member=NotifyListenersSync", at + 1)) {
            ++calls;
        }
        return calls;
    }

private:
    std::string read() const
    {
        std::ifstream file(output_);
        return { std::istreambuf_iterator<char>(file), {} };
    }

    std::filesystem::path output_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

// The desktop suites' GTK window read only through its change log and emptied with keys, so that
// this process never talks to it over accessibility: what its intake of bare keys costs is the
// program's doing alone.
class KeyedGtkWindow final : public Target {
public:
    std::string start(const std::filesystem::path& folder) override
    {
        changes_ = std::make_unique<FieldChanges>(folder / "field-changes");
        ::setenv("CORVELLE_TEXT_WINDOW_CHANGE_LOG", changes_->path().c_str(), 1);
        window_ = std::make_unique<TestTextWindow>(TestTextWindow::Toolkit::gtk);
        ::unsetenv("CORVELLE_TEXT_WINDOW_CHANGE_LOG");
        keys_ = std::make_unique<InsertionBench::XTestChord>();
        if (!window_->waitUntilFocused()) {
            return "the GTK window was not focused";
        }
        return {};
    }
    bool focus() override { return window_->waitUntilFocused(); }
    bool empty() override
    {
        if (changes_->lastText().empty()) {
            return true;
        }
        const auto clearing = Clock::now();
        return keys_->press({ "Control_L", "a" }) && keys_->press({ "BackSpace" })
            && changes_->waitForText("", clearing, std::chrono::seconds(10));
    }
    std::optional<Clock::time_point> waitForText(
        const std::string& text, Clock::time_point from, std::chrono::seconds limit) override
    {
        return changes_->waitForText(text, from, limit);
    }
    std::string lastText() override { return changes_->lastText(); }
    std::vector<std::pair<Clock::time_point, std::string>> since(Clock::time_point from) override
    {
        return changes_->since(from);
    }
    FakeSpeechService::Take take() const override
    {
        return { FakeSpeechService::defaultTranscript, "The quarterly numbers look good. Send them to the team." };
    }
    std::optional<double> bareKeysMs(InsertionBench::XTestChord& keys, const std::string& text) override
    {
        if (!focus() || !empty()) {
            return std::nullopt;
        }
        const auto start = Clock::now();
        if (!typeBare(keys, text)) {
            return std::nullopt;
        }
        const auto landed = changes_->waitForText(text, start, std::chrono::seconds(10));
        if (!landed) {
            return std::nullopt;
        }
        return msBetween(start, *landed);
    }
    ~KeyedGtkWindow() override
    {
        keys_.reset();
        window_.reset();
    }

private:
    std::unique_ptr<FieldChanges> changes_;
    std::unique_ptr<TestTextWindow> window_;
    std::unique_ptr<InsertionBench::XTestChord> keys_;
};

// GNOME Terminal running the byte logger: what the terminal passed on, read from the logger's
// file. The take is one line (a terminal gets no line break).
class GnomeTerminalScreen final : public Target {
public:
    std::string start(const std::filesystem::path& folder) override
    {
        auto environment = profileEnvironment(folder);
        environment.push_back("GSETTINGS_BACKEND=memory");
        bytes_ = (folder / "terminal.bytes").string();
        window_.spawn({ "/usr/libexec/gnome-terminal-server" }, environment, folder / "terminal.log");
        const bool named = PlatformTests::waitUntil(
            [] {
                return std::system("dbus-send --session --print-reply --dest=org.freedesktop.DBus "
                                   "/org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner "
                                   "string:org.gnome.Terminal 2>/dev/null | grep -q 'boolean true'")
                    == 0;
            },
            std::chrono::seconds(20));
        if (!named) {
            return "gnome-terminal-server did not take its bus name";
        }
        const auto before = Window::windows();
        window_.spawn({ "/usr/bin/gnome-terminal", "--", CORVELLE_BYTE_LOGGER, bytes_ }, environment,
            folder / "terminal.log", true);
        if (!window_.waitForWindow(before, "Gnome-terminal", std::chrono::seconds(20))) {
            return "GNOME Terminal's window did not appear";
        }
        if (!PlatformTests::waitUntil(
                [&] { return readAll(bytes_ + ".ready") == "ready"; }, std::chrono::seconds(20))) {
            return "the byte logger did not start in the terminal";
        }
        return {};
    }
    bool focus() override { return window_.activate(); }
    bool empty() override
    {
        offset_ = readAll(bytes_).size();
        return true;
    }
    std::optional<Clock::time_point> waitForText(
        const std::string& text, Clock::time_point, std::chrono::seconds limit) override
    {
        return pollFor([&] { return lastText(); }, text, limit);
    }
    std::string lastText() override
    {
        const auto bytes = readAll(bytes_);
        return CorvelleAppTests::decodeTerminalInput(offset_ < bytes.size() ? bytes.substr(offset_) : std::string())
            .text;
    }
    std::optional<double> bareKeysMs(InsertionBench::XTestChord& keys, const std::string& text) override
    {
        if (!focus() || !empty()) {
            return std::nullopt;
        }
        const auto start = Clock::now();
        if (!typeBare(keys, text)) {
            return std::nullopt;
        }
        const auto landed = pollFor([&] { return lastText(); }, text, std::chrono::seconds(10));
        if (!landed) {
            return std::nullopt;
        }
        return msBetween(start, *landed);
    }

private:
    static std::string readAll(const std::string& path)
    {
        std::ifstream stream(path, std::ios::binary);
        std::ostringstream content;
        content << stream.rdbuf();
        return content.str();
    }
    Window window_;
    std::string bytes_;
    std::size_t offset_ = 0;
};

// The private desktop, the program's folders and key, the fake, the target and the program, for
// the whole run.
// The private desktop of the whole run, started by the first benchmark and stopped at the end:
// libatspi keeps its first connection to the accessibility bus for the life of this process.
std::string& desktopServices()
{
    static std::string folder;
    return folder;
}

struct Bench {
    std::filesystem::path folder;
    std::filesystem::path speech;
    std::unique_ptr<FakeSpeechService> api;
    std::unique_ptr<Target> target;
    std::unique_ptr<InsertionBench::XTestChord> keys;
    pid_t program = -1;
    std::unique_ptr<StampedLog> log;
    std::string error;

    // With `launchNow` false the program is left for the caller to `launch`.
    explicit Bench(std::unique_ptr<Target> where, bool launchNow = true)
        : target(std::move(where))
    {
        if (desktopServices().empty()) {
            desktopServices() = startPrivateServices(CORVELLE_TEST_SERVICES_SCRIPT, "keyring desktop pulse systembus");
        }
        if (desktopServices().empty()) {
            error = "the private desktop did not start (scripts/test-services)";
            return;
        }
        // Non-ASCII text needs a UTF-8 locale; Qt does not register with the accessibility bus
        // when its address is given directly.
        ::unsetenv("LC_ALL");
        ::unsetenv("AT_SPI_BUS_ADDRESS");
        std::string pattern = (std::filesystem::temp_directory_path() / "corvelle-latency-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        for (const char* name : { "config/Corvelle", "data", "runtime" }) {
            std::filesystem::create_directories(folder / name);
        }
        std::filesystem::permissions(folder / "runtime", std::filesystem::perms::owner_all);
        // The takes go into the target's window, which the first-run tour's hub would take over.
        ::Bench::seedReturningUser(folder / "data");
        if (std::system("printf '%s' sk-latency-bench | secret-tool store --label='Corvelle speech API key' "
                        "xdg:schema com.corvelle.Secret service com.corvelle.openai account \"$(id -un)\"")
            != 0) {
            error = "the private keyring did not take the key";
            return;
        }
        const auto raw = folder / "speech.wav";
        speech = folder / "speech16.wav";
        if (std::system(("espeak-ng -w '" + raw.string() + "' '" + spokenText + "' && sox '" + raw.string()
                + "' -r 16000 -c 1 '" + speech.string() + "'")
                            .c_str())
            != 0) {
            error = "espeak-ng or sox could not make the speech";
            return;
        }
        api = std::make_unique<FakeSpeechService>(FakeSpeechService::Realtime::speaks, target->take());
        api->setReplyTimes(replyTimes);
        std::ofstream(folder / "config" / "Corvelle" / "settings.json")
            << "{\"speech.api.baseURL\": \"http://127.0.0.1:" << api->port() << "/v1\"}\n";

        std::filesystem::create_directories(folder / "target");
        error = target->start(folder / "target");
        if (!error.empty()) {
            return;
        }
        keys = std::make_unique<InsertionBench::XTestChord>();
        if (launchNow) {
            launchInFront();
        }
    }

    // Starts the program and brings the target back in front; false (with `error`) otherwise.
    bool launchInFront()
    {
        if (!launch()) {
            return false;
        }
        if (!target->focus()) {
            error = "the target's window lost the focus to the program";
            return false;
        }
        return true;
    }

    bool launch()
    {
        int pipe[2];
        if (::pipe2(pipe, O_CLOEXEC) != 0) {
            error = "no pipe";
            return false;
        }
        const std::vector<std::string> environment { "XDG_CONFIG_HOME=" + (folder / "config").string(),
            "XDG_DATA_HOME=" + (folder / "data").string(), "XDG_RUNTIME_DIR=" + (folder / "runtime").string() };
        program = spawnChild({ CORVELLE_EXECUTABLE, "--byok" }, environment, [&](posix_spawn_file_actions_t& actions) {
            posix_spawn_file_actions_adddup2(&actions, pipe[1], 2);
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        });
        ::close(pipe[1]);
        log = std::make_unique<StampedLog>(pipe[0]);
        if (program <= 0) {
            error = "the program did not start";
            return false;
        }
        if (!log->waitFor("Corvelle talk key armed", std::chrono::seconds(60))) {
            error = "the program did not arm its talk key";
            return false;
        }
        if (!log->first("Corvelle transport: LIVE")) {
            error = "the program did not run live";
            return false;
        }
        return true;
    }

    // Ends the program (its log dumped first when asked).
    void stop()
    {
        if (program > 0) {
            ::kill(program, SIGTERM);
            int status = 0;
            const auto deadline = Clock::now() + std::chrono::seconds(15);
            while (::waitpid(program, &status, WNOHANG) == 0 && Clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (::waitpid(program, &status, WNOHANG) == 0) {
                ::kill(program, SIGKILL);
                ::waitpid(program, &status, 0);
            }
            program = -1;
        }
        if (dumpLog && log) {
            const auto start = log->lines().empty() ? Clock::now() : log->lines().front().at;
            for (const auto& line : log->lines()) {
                std::fprintf(stderr, "%10.3f %s\n", msBetween(start, line.at), line.text.c_str());
            }
        }
        log.reset();
    }

    // The program ended and started anew with the target in front, as a user who starts it while
    // working in the target's window.
    bool relaunch()
    {
        stop();
        if (!target->focus() || !launch()) {
            if (error.empty()) {
                error = "the target's window did not come back in front";
            }
            return false;
        }
        return true;
    }

    ~Bench()
    {
        stop();
        // Everything that talks to the desktop goes before the desktop does.
        keys.reset();
        target.reset();
        api.reset();
        if (!folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    }
};

struct Take {
    double releaseToLastChar = 0;
    double fake = 0;
    double toCommit = 0;
    double between = 0;
    double toField = 0;
};

struct Spread {
    double min = 0;
    double median = 0;
    double max = 0;
};

Spread spreadOf(std::vector<double> values)
{
    if (values.empty()) {
        return {};
    }
    std::sort(values.begin(), values.end());
    const auto middle = values.size() / 2;
    const double median = values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    return { values.front(), median, values.back() };
}

void report(benchmark::State& state, const std::string& name, std::vector<double> values)
{
    const auto spread = spreadOf(std::move(values));
    state.counters[name + "_min_ms"] = spread.min;
    state.counters[name + "_med_ms"] = spread.median;
    state.counters[name + "_max_ms"] = spread.max;
}

// Takes into the target, each timed from the release to the last character beside the fake's own
// time. With `relaunch`, the program is started anew before every take after the first: each take
// is the first after a launch, into a window that had the focus before the program started.
void runTakes(benchmark::State& state, std::unique_ptr<Target> where, bool relaunch)
{
    Bench bench(std::move(where), false);
    if (!bench.error.empty()) {
        state.SkipWithError(bench.error.c_str());
        return;
    }
    const std::string expectedText = bench.target->take().enhanced;
    // A target that takes the text as keys takes them in bare first with the program not running
    // ("bare_keys_alone"), then with the program running before its first take
    // ("bare_keys_idle"); "bare_keys" below is the same after the takes.
    const auto bareKeys = [&](const std::string& name) {
        std::vector<double> times;
        // Beside the times, how many of those keys the target asked the registry about (per run).
        RegistryKeyCalls calls(bench.folder / "registry-calls");
        for (int run = 0; run < 5; ++run) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            if (const auto ms = bench.target->bareKeysMs(*bench.keys, expectedText)) {
                times.push_back(*ms);
            }
        }
        if (!times.empty()) {
            report(state, name, times);
            if (calls.ready()) {
                state.counters[name + "_registry_calls"] = static_cast<double>(calls.count()) / times.size();
            }
        }
    };
    bareKeys("bare_keys_alone");
    if (!bench.launchInFront()) {
        state.SkipWithError(bench.error.c_str());
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    bareKeys("bare_keys_idle");
    std::vector<Take> takes;
    for (auto _ : state) {
        // Between takes the field is emptied and the program left alone for a moment, as a user
        // reads what landed before the next take.
        if (!bench.target->empty()) {
            state.SkipWithError("could not empty the field");
            return;
        }
        if (relaunch && !takes.empty() && !bench.relaunch()) {
            state.SkipWithError(bench.error.c_str());
            return;
        }
        if (!bench.target->focus()) {
            state.SkipWithError("the target's window is not in front");
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        const auto answeredBefore = bench.api->answerSpans().size();

        if (!bench.keys->hold({ "Super_R" })) {
            state.SkipWithError("no talk key on this display");
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        // A sound server that stalls fails the take instead of holding the run.
        if (std::system(("timeout 30 paplay -d micfeed '" + bench.speech.string() + "'").c_str()) != 0) {
            bench.keys->release({ "Super_R" });
            state.SkipWithError("paplay could not play into the virtual microphone");
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        const auto released = Clock::now();
        bench.keys->release({ "Super_R" });

        const auto landed = bench.target->waitForText(expectedText, released, std::chrono::seconds(20));
        if (!landed) {
            if (explainTakes) {
                for (const auto& line : bench.log->lines()) {
                    if (line.at >= released) {
                        std::fprintf(stderr, "  %8.1f %s\n", msBetween(released, line.at), line.text.c_str());
                    }
                }
            }
            state.SkipWithError(("the take did not land; the field holds: " + bench.target->lastText()).c_str());
            return;
        }
        // The take's timing line comes once its insert is done.
        PlatformTests::waitUntil([&] { return bench.log->first("Corvelle dictation timing ", released).has_value(); },
            std::chrono::seconds(10));
        const auto timing = bench.log->first("Corvelle dictation timing ", released);
        if (!timing || timing->text.find(" path=stream ") == std::string::npos) {
            state.SkipWithError(
                ("the take did not go by the stream: " + (timing ? timing->text : "no timing line")).c_str());
            return;
        }
        const auto spans = bench.api->answerSpans();
        using Kind = FakeSpeechService::AnswerSpan::Kind;
        std::optional<FakeSpeechService::AnswerSpan> transcription;
        std::optional<FakeSpeechService::AnswerSpan> rewrite;
        for (std::size_t index = answeredBefore; index < spans.size(); ++index) {
            auto& slot = spans[index].kind == Kind::transcription ? transcription : rewrite;
            if (slot || spans[index].asked < released) {
                state.SkipWithError("the fake answered more than one transcript and one rewrite for the take");
                return;
            }
            slot = spans[index];
        }
        if (!transcription || !rewrite) {
            state.SkipWithError("the fake did not answer both the transcript and the rewrite");
            return;
        }
        Take take;
        take.releaseToLastChar = msBetween(released, *landed);
        take.fake
            = msBetween(transcription->asked, transcription->answered) + msBetween(rewrite->asked, rewrite->answered);
        take.toCommit = msBetween(released, transcription->asked);
        take.between = msBetween(transcription->answered, rewrite->asked);
        take.toField = msBetween(rewrite->answered, *landed);
        takes.push_back(take);
        state.SetIterationTime(take.releaseToLastChar / 1000);
        if (explainTakes) {
            std::fprintf(stderr, "take %zu: %.1f ms to the last character, the fake %.1f ms\n", takes.size(),
                take.releaseToLastChar, take.fake);
            std::fprintf(stderr, "  %8.1f fake: commit arrived\n  %8.1f fake: transcript written\n", take.toCommit,
                msBetween(released, transcription->answered));
            std::fprintf(stderr, "  %8.1f fake: rewrite asked\n  %8.1f fake: rewrite written\n",
                msBetween(released, rewrite->asked), msBetween(released, rewrite->answered));
            for (const auto& [at, text] : bench.target->since(released)) {
                std::fprintf(stderr, "  %8.1f field: \"%s\"\n", msBetween(released, at), text.c_str());
            }
            for (const auto& line : bench.log->lines()) {
                if (line.at >= released && line.at <= *landed + std::chrono::milliseconds(100)) {
                    std::fprintf(stderr, "  %8.1f %s\n", msBetween(released, line.at), line.text.c_str());
                }
            }
        }
    }
    std::vector<double> total, fake, over, toCommit, between, toField;
    for (const auto& take : takes) {
        total.push_back(take.releaseToLastChar);
        fake.push_back(take.fake);
        over.push_back(take.releaseToLastChar - take.fake);
        toCommit.push_back(take.toCommit);
        between.push_back(take.between);
        toField.push_back(take.toField);
    }
    report(state, "release_to_last_char", total);
    report(state, "fake", fake);
    report(state, "over_fake", over);
    report(state, "to_commit", toCommit);
    report(state, "between", between);
    report(state, "to_field", toField);
    // The target's own intake of the same keys, typed bare while the program runs beside it.
    bareKeys("bare_keys");
    state.counters["reply_times_ms"] = static_cast<double>((replyTimes.transcription + replyTimes.rewrite).count());
    state.counters["takes"] = static_cast<double>(takes.size());
    state.counters["goal_over_fake_ms"] = 40;
    state.counters["chat_requests"] = bench.api->chats.load();
    state.counters["socket_rewrites"] = bench.api->responses.load();
    state.counters["uploads"] = bench.api->transcriptions.load();
}
void BM_ReleaseToLastCharacterInAGtkField(benchmark::State& state)
{
    runTakes(state, std::make_unique<GtkField>(), false);
}
BENCHMARK(BM_ReleaseToLastCharacterInAGtkField)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(takesPerRun);

void BM_FirstTakeAfterLaunchIntoAGtkField(benchmark::State& state)
{
    runTakes(state, std::make_unique<GtkField>(), true);
}
BENCHMARK(BM_FirstTakeAfterLaunchIntoAGtkField)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(launchesPerRun);

// Takes into the GTK window read by its change log alone, for its intake of bare keys with and
// without the program beside it. Run it on its own (--benchmark_filter): a benchmark before it
// that talks to the desktop over accessibility from this process slows every GTK window too.
void BM_BareKeysIntoAGtkWindowBesideTheProgram(benchmark::State& state)
{
    runTakes(state, std::make_unique<KeyedGtkWindow>(), false);
}
BENCHMARK(BM_BareKeysIntoAGtkWindowBesideTheProgram)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(applicationTakesPerRun);

void BM_ReleaseToLastCharacterInWriter(benchmark::State& state)
{
    runTakes(state, std::make_unique<WriterDocument>(), false);
}
BENCHMARK(BM_ReleaseToLastCharacterInWriter)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(applicationTakesPerRun);

void BM_ReleaseToLastCharacterInGnomeTerminal(benchmark::State& state)
{
    runTakes(state, std::make_unique<GnomeTerminalScreen>(), false);
}
BENCHMARK(BM_ReleaseToLastCharacterInGnomeTerminal)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(applicationTakesPerRun);

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> arguments;
    for (int index = 0; index < argc; ++index) {
        if (std::string(argv[index]) == "--dump-log") {
            dumpLog = true;
        } else if (std::string(argv[index]) == "--explain") {
            explainTakes = true;
        } else {
            arguments.push_back(argv[index]);
        }
    }
    const int status = ::Bench::runSpecifiedBenchmarks(static_cast<int>(arguments.size()), arguments.data());
    if (!desktopServices().empty()) {
        stopPrivateServices(CORVELLE_TEST_SERVICES_SCRIPT, desktopServices());
    }
    return status;
}
