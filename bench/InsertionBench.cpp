// Inserting 200 characters into a GTK 3 text field on Xvfb through each of dictation's paths,
// each beside its floor in the same run:
//   - the accessibility path (AXTextInserter, ax-verified) beside the same sequence of
//     accessibility calls made bare with libatspi (states, process, text, selection and caret,
//     InsertText at the caret, the text read back and compared); libatspi allows one user per
//     process, so besides a phase of each in this process one after the other, short phases of
//     each alternate in child processes of their own, and each pair gives a ratio under the same
//     load ("x_floor_min", "x_floor_med", "x_floor_max");
//   - typing (CGEventTyper on XTest) beside the same XTest key sequence sent bare with no delay
//     between keys (XTestBareTyper.h), and beside `xdotool type --delay 0` for reference, with
//     the characters each lost ("lost_chars");
//   - the verified paste (AXTextInserter on a field that refuses accessibility writes: clipboard,
//     Ctrl+V, restore and late check) until its late check has run and the user's clipboard is
//     back, beside the same work with bare X calls (a bare Xlib clipboard owner, Ctrl+V through
//     XTest, the same designed waits, the user's clipboard offered back, the field read again).
// Beside the GTK field, xterm and GNOME Terminal (see "Terminals" below).
// Each iteration's time runs from the call until the window reports the whole text; after each
// the field's text must equal the inserted text exactly (no character lost or reordered), or the
// benchmark stops with an error. A typist may lose characters (`xdotool type` is known to lose
// remapped ones): its runs are timed to the last character that arrived, and what did not arrive
// is counted ("lost_chars", "lossy_runs"). The
// accessibility cases also report their median iteration ("median_ms"), and the path its median
// as a multiple of the floor's ("x_floor"). The program starts a private desktop (Xvfb, openbox,
// the accessibility bus) through scripts/test-services and stops it at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "AtspiInsertFloor.h"
#include "BareSelectionOwner.h"
#include "CorvelleApp/TerminalInput.h"
#include "DictationCore/AXTextInserter.h"
#include "FailingRuns.h"
#include "Platform/DesktopTestTools.h"
#include "Platform/X11DictationDesktop.h"
#include "Support/Text.h"
#include "TestSupport/CommandOutput.h"
#include "XTestBareTyper.h"
#include "XTestChord.h"

extern char** environ;

namespace {

using DictationCoreTests::X11DictationDesktop;
using PlatformTests::TestTextWindow;
using Clock = std::chrono::steady_clock;

constexpr std::size_t insertedCharacters = 200;

// Dictated prose: mostly ASCII, with accented letters, a dash, an emoji and CJK (characters no
// key of the layout carries, so typing has to remap keys for them).
const std::string& insertedText()
{
    static const std::string text = [] {
        const std::u32string sentence
            = U"Notes from the café on Königstraße: the résumé is due Friday — ça va? Send it to Zoë 😀 漢字. ";
        std::u32string points;
        while (points.size() < insertedCharacters) {
            points += sentence;
        }
        points.resize(insertedCharacters);
        return Support::Text::utf8(points);
    }();
    return text;
}

// Set once a Platform accessibility tree exists: from then on libatspi belongs to its thread.
bool platformTreeCreated = false;

// For a typist that may lose characters: waits until the window reports `expected`, or until its
// text has stopped changing for three seconds (a character was lost: a loaded machine may hold
// the window's keys for a second and more); when the text last changed.
struct Settled {
    bool exact = false;
    Clock::time_point lastChange;
};
Settled waitUntilSettled(const TestTextWindow& window, const std::string& expected)
{
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    std::string last = window.text();
    Settled settled { false, Clock::now() };
    while (Clock::now() < deadline && Clock::now() - settled.lastChange < std::chrono::seconds(3)) {
        auto now = window.text();
        if (now != last) {
            last = std::move(now);
            settled.lastChange = Clock::now();
        }
        if (last == expected) {
            settled.exact = true;
            return settled;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return settled;
}

// How many characters (code points) of `expected` are missing from `arrived`, in order: the
// length of `expected` less their longest common subsequence.
std::size_t lostCharacters(const std::string& expected, const std::string& arrived)
{
    const auto want = Support::Text::codePoints(expected);
    const auto got = Support::Text::codePoints(arrived);
    std::vector<std::size_t> row(got.size() + 1, 0);
    for (const auto point : want) {
        std::size_t diagonal = 0;
        for (std::size_t column = 1; column <= got.size(); ++column) {
            const std::size_t above = row[column];
            row[column] = point == got[column - 1] ? diagonal + 1 : std::max(row[column], row[column - 1]);
            diagonal = above;
        }
    }
    return want.size() - row.back();
}

// Waits, polling every 0.2 ms, until the window reports `expected`; false after 20 s. `pump`
// runs between polls (the clipboard owner answering the window).
bool waitForText(const TestTextWindow& window, const std::string& expected, const std::function<void()>& pump = {})
{
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
        if (pump) {
            pump();
        }
        if (window.text() == expected) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Per-iteration times of one case, for the median: the first insert into a field and a machine
// that stalls now and then move the mean far more than the typical insert.
class Times {
public:
    void add(double seconds) { seconds_.push_back(seconds); }
    std::size_t count() const { return seconds_.size(); }
    double median() const
    {
        if (seconds_.empty()) {
            return 0;
        }
        auto sorted = seconds_;
        std::sort(sorted.begin(), sorted.end());
        const auto middle = sorted.size() / 2;
        return sorted.size() % 2 == 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
    }

private:
    std::vector<double> seconds_;
};

// The median of the bare insert, for the accessibility path's ratio to it.
double accessibilityFloorMedian = 0;

void reportCharacters(benchmark::State& state)
{
    state.counters["chars_per_s"]
        = benchmark::Counter(static_cast<double>(state.iterations() * insertedCharacters), benchmark::Counter::kIsRate);
}

// The GTK window with its field focused and seen through the desktop's tree. On a loaded
// machine a new window now and then is not focused in time: it is closed and another opened, up
// to three windows.
struct Window {
    explicit Window(X11DictationDesktop& desktop)
        : owned(openFocused(desktop, field))
        , window(*owned)
    {
        if (field) {
            const auto app = desktop.frontmost->frontmost();
            identifier = app ? app->identifier : std::nullopt;
        }
    }
    // Empties the field. A call may time out while the window is still busy with earlier keys
    // (on a loaded machine), so it is repeated until the window reports an empty field.
    bool clear(X11DictationDesktop& desktop)
    {
        return field
            && PlatformTests::waitUntil([&] { return field->setValue("") && window.text().empty(); },
                std::chrono::seconds(20), [&] { desktop.pump(); });
    }

    static std::unique_ptr<TestTextWindow> openFocused(
        X11DictationDesktop& desktop, std::shared_ptr<DictationCore::AccessibleElement>& field)
    {
        std::unique_ptr<TestTextWindow> opened;
        for (int attempt = 0; attempt < 3 && !field; ++attempt) {
            opened.reset();
            opened = std::make_unique<TestTextWindow>(TestTextWindow::Toolkit::gtk);
            if (opened->waitUntilFocused()) {
                field = desktop.focusedFieldOf(opened->processId());
            }
        }
        return opened;
    }

    std::shared_ptr<DictationCore::AccessibleElement> field;
    std::unique_ptr<TestTextWindow> owned;
    TestTextWindow& window;
    std::optional<std::string> identifier;
};

void BM_AccessibilityFloor_BareSequence(benchmark::State& state)
{
    if (platformTreeCreated) {
        state.SkipWithError("the floor must run before the accessibility path (libatspi is single-threaded)");
        return;
    }
    TestTextWindow window(TestTextWindow::Toolkit::gtk);
    std::unique_ptr<InsertionBench::AtspiInsertFloor> floor;
    if (!window.waitUntilFocused() || !PlatformTests::waitUntil([&] {
            return (floor = InsertionBench::AtspiInsertFloor::open(window.processId())) != nullptr;
        })) {
        state.SkipWithError("no focused GTK field");
        return;
    }
    const auto& text = insertedText();
    Times times;
    for (auto _ : state) {
        if (!floor->clear() || !waitForText(window, "")) {
            state.SkipWithError("could not clear the field");
            return;
        }
        const auto start = Clock::now();
        const bool accepted = floor->insertAtCaretAndConfirm(text);
        const bool landed = accepted && waitForText(window, text);
        const double seconds = secondsSince(start);
        times.add(seconds);
        state.SetIterationTime(seconds);
        if (!landed) {
            state.SkipWithError(("the field holds: " + window.text()).c_str());
            return;
        }
    }
    accessibilityFloorMedian = times.median();
    state.counters["median_ms"] = accessibilityFloorMedian * 1000;
    reportCharacters(state);
}
BENCHMARK(BM_AccessibilityFloor_BareSequence)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_AccessibilityPath_AXTextInserter(benchmark::State& state)
{
    platformTreeCreated = true;
    X11DictationDesktop desktop;
    Window window(desktop);
    if (!window.field) {
        state.SkipWithError("no focused GTK field");
        return;
    }
    auto inserter = desktop.inserter();
    const auto& text = insertedText();
    Times times;
    for (auto _ : state) {
        if (!window.clear(desktop)) {
            state.SkipWithError("could not clear the field");
            return;
        }
        const auto start = Clock::now();
        const auto outcome = inserter->insert(text);
        const bool landed = waitForText(window.window, text);
        const double seconds = secondsSince(start);
        times.add(seconds);
        state.SetIterationTime(seconds);
        if (outcome != DictationCore::InsertionOutcome::inserted(window.identifier)
            || desktop.lastRecord("insert").back().second != "ax-verified") {
            state.SkipWithError("the text did not go through accessibility");
            return;
        }
        if (!landed) {
            state.SkipWithError(("the field holds: " + window.window.text()).c_str());
            return;
        }
    }
    state.counters["median_ms"] = times.median() * 1000;
    if (accessibilityFloorMedian > 0) {
        state.counters["x_floor"] = times.median() / accessibilityFloorMedian;
    }
    reportCharacters(state);
}
BENCHMARK(BM_AccessibilityPath_AXTextInserter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

// ---------------------------------------------------------------------------------------------
// The accessibility path and its bare sequence under the same load: libatspi allows one user per
// process, so each phase runs in a child process of this program (`--insert-phase=floor|path`),
// on the field of one GTK window that the parent keeps open, and the phases alternate. A child
// finds the field and warms with one untimed insert, then times `insertPhaseTakes` inserts and
// prints their median; each pair of phases gives one ratio, path over floor. Which phase comes
// first alternates from pair to pair, so a load that rises or falls through a pair favours
// neither.

constexpr int insertPhaseTakes = 20;

std::string reportText(const std::string& report)
{
    std::ifstream stream(report, std::ios::binary);
    std::ostringstream content;
    content << stream.rdbuf();
    return content.str();
}

struct InsertPhase {
    std::string phase;
    pid_t pid = -1;
    std::string report;
};

// Waits, polling every 0.2 ms, until the window's report file holds `expected`; false after 20 s.
bool waitForReport(const std::string& report, const std::string& expected, const std::function<void()>& pump = {})
{
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
        if (pump) {
            pump();
        }
        if (reportText(report) == expected) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

// The child's side: prints "median_ms=…" on standard output and returns 0, or prints why not
// on standard error and returns 1.
int runInsertPhase(const InsertPhase& phase)
{
    const auto& text = insertedText();
    std::function<bool()> clear;
    std::function<bool()> insert;
    std::function<void()> pump;
    std::unique_ptr<InsertionBench::AtspiInsertFloor> floor;
    std::unique_ptr<X11DictationDesktop> desktop;
    std::shared_ptr<DictationCore::AccessibleElement> field;
    std::shared_ptr<DictationCore::AXTextInserter> inserter;
    std::optional<std::string> identifier;
    if (phase.phase == "floor") {
        if (!PlatformTests::waitUntil(
                [&] { return (floor = InsertionBench::AtspiInsertFloor::open(phase.pid)) != nullptr; })) {
            std::fprintf(stderr, "insert phase: no focused GTK field for the bare sequence\n");
            return 1;
        }
        clear = [&] { return floor->clear(); };
        insert = [&] { return floor->insertAtCaretAndConfirm(text); };
    } else if (phase.phase == "path") {
        desktop = std::make_unique<X11DictationDesktop>();
        field = desktop->focusedFieldOf(phase.pid);
        if (!field) {
            std::fprintf(stderr, "insert phase: no focused GTK field for the path\n");
            return 1;
        }
        const auto app = desktop->frontmost->frontmost();
        identifier = app ? app->identifier : std::nullopt;
        inserter = desktop->inserter();
        pump = [&] { desktop->pump(); };
        clear = [&] { return field->setValue(""); };
        insert = [&] {
            return inserter->insert(text) == DictationCore::InsertionOutcome::inserted(identifier)
                && desktop->lastRecord("insert").back().second == "ax-verified";
        };
    } else {
        std::fprintf(stderr, "insert phase: no phase %s\n", phase.phase.c_str());
        return 1;
    }
    Times times;
    for (int take = 0; take <= insertPhaseTakes; ++take) {
        // A clear may time out while the window is still busy (on a loaded machine): repeated
        // until the window reports an empty field.
        if (!PlatformTests::waitUntil(
                [&] { return clear() && waitForReport(phase.report, "", pump); }, std::chrono::seconds(20), pump)) {
            std::fprintf(stderr, "insert phase: could not clear the field\n");
            return 1;
        }
        const auto start = Clock::now();
        const bool accepted = insert();
        const bool landed = accepted && waitForReport(phase.report, text, pump);
        const double seconds = secondsSince(start);
        if (!landed) {
            std::fprintf(stderr, "insert phase %s: the text did not land (accepted=%d); the field holds: %s\n",
                phase.phase.c_str(), accepted ? 1 : 0, reportText(phase.report).c_str());
            return 1;
        }
        // The first insert warms the connection and the field.
        if (take > 0) {
            times.add(seconds);
        }
    }
    std::printf("median_ms=%.6f\n", times.median() * 1000);
    return 0;
}

// The parent's side: runs one phase in a child and returns its median in milliseconds, or 0
// when it failed.
double insertPhaseMedianMs(const std::string& phase, const TestTextWindow& window)
{
    char self[4096];
    const auto length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        return 0;
    }
    self[length] = '\0';
    const std::string command = std::string("'") + self + "' --insert-phase=" + phase
        + " --insert-pid=" + std::to_string(window.processId()) + " '--insert-report=" + window.reportFile() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return 0;
    }
    std::string output;
    char chunk[256];
    while (std::size_t read = std::fread(chunk, 1, sizeof chunk, pipe)) {
        output.append(chunk, read);
    }
    const int status = ::pclose(pipe);
    const auto at = output.find("median_ms=");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos) {
        return 0;
    }
    return std::stod(output.substr(at + 10));
}

void BM_AccessibilityPaired_PathOverBareSequence(benchmark::State& state)
{
    TestTextWindow window(TestTextWindow::Toolkit::gtk);
    if (!window.waitUntilFocused()) {
        state.SkipWithError("no focused GTK field");
        return;
    }
    std::vector<double> ratios;
    std::vector<double> floors;
    std::vector<double> paths;
    for (auto _ : state) {
        const bool floorFirst = ratios.size() % 2 == 0;
        const double first = insertPhaseMedianMs(floorFirst ? "floor" : "path", window);
        const double second = first > 0 ? insertPhaseMedianMs(floorFirst ? "path" : "floor", window) : 0;
        if (first <= 0 || second <= 0) {
            state.SkipWithError("a phase failed (its reason is on standard error)");
            return;
        }
        const double floor = floorFirst ? first : second;
        const double path = floorFirst ? second : first;
        ratios.push_back(path / floor);
        floors.push_back(floor);
        paths.push_back(path);
        state.SetIterationTime(path / 1000);
    }
    const auto spread = [&](std::vector<double> values, const std::string& name) {
        std::sort(values.begin(), values.end());
        const auto middle = values.size() / 2;
        state.counters[name + "_min"] = values.front();
        state.counters[name + "_med"]
            = values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
        state.counters[name + "_max"] = values.back();
    };
    spread(ratios, "x_floor");
    spread(floors, "floor_ms");
    spread(paths, "path_ms");
    state.counters["pairs"] = static_cast<double>(ratios.size());
}
BENCHMARK(BM_AccessibilityPaired_PathOverBareSequence)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(12);

// The floor of typing: the text's XTest key events sent bare, no delay between keys. A bare
// sequence does not wait for the field to read a remapped key, so it may lose characters: what
// did not arrive is counted, and the run's time ends with the last character that arrived.
void BM_TypingFloor_BareXTest(benchmark::State& state)
{
    platformTreeCreated = true;
    X11DictationDesktop desktop;
    Window window(desktop);
    if (!window.field) {
        state.SkipWithError("no focused GTK field");
        return;
    }
    const auto& text = insertedText();
    InsertionBench::XTestBareTyper typer;
    int lossyRuns = 0;
    std::size_t lost = 0;
    for (auto _ : state) {
        if (!window.clear(desktop)) {
            state.SkipWithError("could not clear the field");
            return;
        }
        const auto start = Clock::now();
        if (!typer.type(text)) {
            state.SkipWithError("the bare XTest sequence could not be sent");
            return;
        }
        const auto settled = waitUntilSettled(window.window, text);
        state.SetIterationTime(std::chrono::duration<double>(settled.lastChange - start).count());
        typer.releaseSpares();
        if (!settled.exact) {
            ++lossyRuns;
            lost += lostCharacters(text, window.window.text());
        }
    }
    state.counters["lossy_runs"] = static_cast<double>(lossyRuns);
    state.counters["lost_chars"] = static_cast<double>(lost);
    reportCharacters(state);
}

// `xdotool type --delay N`, for reference beside the bare floor.
void BM_TypingFloor_XdotoolType(benchmark::State& state, int delayMs)
{
    platformTreeCreated = true;
    X11DictationDesktop desktop;
    Window window(desktop);
    if (!window.field) {
        state.SkipWithError("no focused GTK field");
        return;
    }
    const auto& text = insertedText();
    int lossyRuns = 0;
    std::size_t lost = 0;
    for (auto _ : state) {
        if (!window.clear(desktop)) {
            state.SkipWithError("could not clear the field");
            return;
        }
        std::vector<std::string> arguments { "xdotool", "type", "--delay", std::to_string(delayMs) };
        arguments.insert(arguments.end(), { "--", text });
        std::vector<char*> argv;
        for (auto& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        const auto start = Clock::now();
        pid_t pid = -1;
        int status = -1;
        if (::posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0
            || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("xdotool type failed");
            return;
        }
        // xdotool remaps one keycode per character and does not wait for the client to read the
        // new mapping: it may lose characters. A lost one is counted, not fatal, and the run's
        // time ends with the last character that arrived.
        const auto settled = waitUntilSettled(window.window, text);
        state.SetIterationTime(std::chrono::duration<double>(settled.lastChange - start).count());
        if (!settled.exact) {
            ++lossyRuns;
            lost += lostCharacters(text, window.window.text());
        }
    }
    state.counters["lossy_runs"] = static_cast<double>(lossyRuns);
    state.counters["lost_chars"] = static_cast<double>(lost);
    reportCharacters(state);
}

// The goal is that nothing is lost: what did not arrive is counted as for xdotool, so a loss
// shows as a figure rather than only as an error.
void BM_TypingPath_CGEventTyper(benchmark::State& state)
{
    platformTreeCreated = true;
    X11DictationDesktop desktop;
    Window window(desktop);
    if (!window.field) {
        state.SkipWithError("no focused GTK field");
        return;
    }
    auto typer = desktop.typer();
    const auto& text = insertedText();
    int lossyRuns = 0;
    std::size_t lost = 0;
    for (auto _ : state) {
        if (!window.clear(desktop)) {
            state.SkipWithError("could not clear the field");
            return;
        }
        const auto start = Clock::now();
        const bool typed = typer->beginSession(window.identifier) && typer->typeText(text);
        if (!typed) {
            typer->endSession();
            state.SkipWithError("the typer could not post its keys");
            return;
        }
        const auto settled = waitUntilSettled(window.window, text);
        state.SetIterationTime(std::chrono::duration<double>(settled.lastChange - start).count());
        typer->endSession();
        if (!settled.exact) {
            ++lossyRuns;
            lost += lostCharacters(text, window.window.text());
            std::fprintf(stderr, "the typer lost characters; the field holds: %s\n", window.window.text().c_str());
        }
    }
    state.counters["lossy_runs"] = static_cast<double>(lossyRuns);
    state.counters["lost_chars"] = static_cast<double>(lost);
    reportCharacters(state);
}
BENCHMARK(BM_TypingPath_CGEventTyper)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_VerifiedPastePath_AXTextInserter(benchmark::State& state)
{
    platformTreeCreated = true;
    X11DictationDesktop desktop;
    Window window(desktop);
    if (!window.field) {
        state.SkipWithError("no focused GTK field");
        return;
    }
    auto inserter = desktop.inserter(X11DictationDesktop::Writes::refused);
    const auto& text = insertedText();
    const auto pump = [&] { desktop.pump(); };
    Times landedTimes;
    Times doneTimes;
    for (auto _ : state) {
        if (!window.clear(desktop)) {
            state.SkipWithError("could not clear the field");
            return;
        }
        const std::string usersClipboard = "the user's clipboard " + std::to_string(state.iterations());
        desktop.pasteboard->setString(usersClipboard);
        {
            std::lock_guard lock(desktop.diagnostics->mutex);
            desktop.diagnostics->records.clear();
        }
        std::atomic<int> lateFailures = 0;

        const auto start = Clock::now();
        const auto outcome = inserter->insert(text, [&] { ++lateFailures; });
        const bool landed = waitForText(window.window, text, pump);
        landedTimes.add(secondsSince(start));
        if (outcome != DictationCore::InsertionOutcome::inserted(window.identifier)
            || desktop.lastRecord("insert").back().second != "paste" || !landed) {
            state.SkipWithError(("the paste did not land; the field holds: " + window.window.text()).c_str());
            return;
        }
        // The paste is done once its late check has run and the user's clipboard is back, polled
        // at the same 0.2 ms as the text.
        bool verified = false;
        bool restored = false;
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while ((!verified || !restored) && Clock::now() < deadline) {
            pump();
            verified = verified || !desktop.lastRecord("verify").empty();
            restored = restored || desktop.pasteboard->string() == usersClipboard;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        const double seconds = secondsSince(start);
        doneTimes.add(seconds);
        state.SetIterationTime(seconds);
        if (!verified || desktop.lastRecord("verify").back().second != "landed" || lateFailures != 0 || !restored
            || window.window.text() != text) {
            state.SkipWithError("the late check or the clipboard restore went wrong");
            return;
        }
    }
    // The restore waits its delay after the paste and the late check 0.1 s after that: what the
    // path takes beyond those waits is its own.
    const double designedWaitSeconds
        = DictationCore::AXTextInserter::clipboardRestoreDelay(std::nullopt, window.identifier) + 0.1;
    state.counters["landed_median_ms"] = landedTimes.median() * 1000;
    state.counters["done_median_ms"] = doneTimes.median() * 1000;
    state.counters["waits_ms"] = designedWaitSeconds * 1000;
    state.counters["beyond_waits_ms"] = (doneTimes.median() - designedWaitSeconds) * 1000;
    reportCharacters(state);
}
BENCHMARK(BM_VerifiedPastePath_AXTextInserter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The verified paste's floor: the same work with the bare X calls alone. The text offered as
// the clipboard from a bare Xlib owner, Ctrl+V sent through XTest, the field watched until it
// holds the text; then the same designed waits as the path's (the restore delay, the user's
// clipboard offered back from the bare owner, the 0.1 s before the late check) and the field's
// text read once more.
void BM_VerifiedPasteFloor_BareX(benchmark::State& state)
{
    platformTreeCreated = true;
    X11DictationDesktop desktop;
    Window window(desktop);
    if (!window.field) {
        state.SkipWithError("no focused GTK field");
        return;
    }
    const auto& text = insertedText();
    InsertionBench::XTestChord keys;
    InsertionBench::BareSelectionOwner owner;
    const auto pump = [&] {
        desktop.pump();
        owner.serve();
    };
    const double restoreDelay = DictationCore::AXTextInserter::clipboardRestoreDelay(std::nullopt, window.identifier);
    const auto waitServing = [&](double seconds) {
        const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        while (Clock::now() < until) {
            owner.serve();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    };
    Times doneTimes;
    for (auto _ : state) {
        if (!window.clear(desktop)) {
            state.SkipWithError("could not clear the field");
            return;
        }
        const std::string usersClipboard = "the user's clipboard " + std::to_string(state.iterations());
        const auto start = Clock::now();
        const bool landed = owner.own("CLIPBOARD", text) && keys.press({ "Control_L", "v" })
            && waitForText(window.window, text, pump);
        waitServing(restoreDelay);
        const bool restored = owner.own("CLIPBOARD", usersClipboard);
        waitServing(0.1);
        const bool checked = window.window.text() == text;
        const double seconds = secondsSince(start);
        doneTimes.add(seconds);
        state.SetIterationTime(seconds);
        if (!landed || !restored || !checked) {
            state.SkipWithError(("the bare paste did not land; the field holds: " + window.window.text()).c_str());
            return;
        }
    }
    state.counters["done_median_ms"] = doneTimes.median() * 1000;
    state.counters["waits_ms"] = (restoreDelay + 0.1) * 1000;
    reportCharacters(state);
}
BENCHMARK(BM_VerifiedPasteFloor_BareX)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

BENCHMARK(BM_TypingFloor_BareXTest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
// The xdotool reference runs after the paths: on this desktop a window opened after an xdotool
// run is often not focused in time (its keyboard remapping leaves the desktop slow to give
// focus), so a case after it may fail with "no focused GTK field".
BENCHMARK_CAPTURE(BM_TypingFloor_XdotoolType, delay_0ms, 0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// ---------------------------------------------------------------------------------------------
// Terminals: xterm (no accessibility; pastes the primary selection with Shift+Insert) and GNOME
// Terminal (VTE, role "terminal"; pastes the clipboard with Ctrl+Shift+V), each running the byte
// logger of the end-to-end tests. A take of one line and a take with a line break go in through
// the dictation inserter; what arrived is read from the logger's bytes (bracketed paste markers
// removed, CR as line break) and must equal what a terminal is given: the take with each line
// break typed as a space, since a line break would run the line. Floors, in the same run: the
// one-line take's XTest key events sent bare with no delay (XTestBareTyper.h), and for the take
// with a line break the same spaced text served from this process as the selection the terminal
// pastes (a bare Xlib owner) plus the terminal's paste chord through XTest (the fastest way to
// hand a terminal text its keyboard map cannot type; dictation types it instead, so that nothing
// can run).

const std::string terminalOneLine = "Send the quarterly report to the whole team before noon.";
const std::string terminalLineBreak = "Meet me at the café on Königstraße at five.\nSee you there! 🎉 你好";

enum class TerminalKind { xterm, gnomeTerminal };

std::string readAll(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream content;
    content << stream.rdbuf();
    return content.str();
}

pid_t spawnQuietly(std::vector<std::string> arguments, const std::vector<std::string>& extraEnvironment = {})
{
    std::vector<char*> argv;
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        environment.emplace_back(*entry);
    }
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> envp;
    for (auto& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// A terminal window running the byte logger; stopped (by pid) with its server at the end.
class TerminalWindow {
public:
    explicit TerminalWindow(TerminalKind kind)
        : kind_(kind)
    {
        char pattern[] = "/tmp/corvelle-bench-terminal.XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            return;
        }
        folder_ = pattern;
        bytes_ = folder_ + "/bytes";
        const std::string logger = CORVELLE_BYTE_LOGGER;
        if (kind == TerminalKind::xterm) {
            pids_.push_back(spawnQuietly({ "/usr/bin/xterm", "-e", logger, bytes_ }));
        } else {
            // Its server with this desktop's environment (the bus would start it with its own).
            pids_.push_back(spawnQuietly({ "/usr/libexec/gnome-terminal-server" }, { "GSETTINGS_BACKEND=memory" }));
            const bool named = PlatformTests::waitUntil(
                [] {
                    return std::system("dbus-send --session --print-reply --dest=org.freedesktop.DBus "
                                       "/org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner "
                                       "string:org.gnome.Terminal 2>/dev/null | grep -q 'boolean true'")
                        == 0;
                },
                std::chrono::seconds(20));
            if (!named) {
                return;
            }
            const pid_t client = spawnQuietly({ "/usr/bin/gnome-terminal", "--", logger, bytes_ });
            if (client > 0) {
                ::waitpid(client, nullptr, 0);
            }
        }
        ready_
            = PlatformTests::waitUntil([&] { return readAll(bytes_ + ".ready") == "ready"; }, std::chrono::seconds(20))
            // Dictation types only into the window that was in front when the take began: the
            // terminal's window must have the focus first (xterm's own process, or GNOME
            // Terminal's server, owns it).
            && PlatformTests::waitUntil(
                [&] {
                    const auto owner = TestSupport::commandOutput("xdotool getactivewindow getwindowpid 2>/dev/null");
                    return !pids_.empty() && std::atoi(owner.c_str()) == pids_.front();
                },
                std::chrono::seconds(10));
    }
    ~TerminalWindow()
    {
        for (auto pid = pids_.rbegin(); pid != pids_.rend(); ++pid) {
            if (*pid > 0) {
                ::kill(*pid, SIGTERM);
                ::waitpid(*pid, nullptr, 0);
            }
        }
        if (!folder_.empty()) {
            std::error_code error;
            std::filesystem::remove_all(folder_, error);
        }
    }
    TerminalWindow(const TerminalWindow&) = delete;
    TerminalWindow& operator=(const TerminalWindow&) = delete;

    bool ready() const { return ready_; }
    const std::string& folder() const { return folder_; }
    // Starts a new take: what arrives from now on is the take's.
    void mark() { offset_ = readAll(bytes_).size(); }
    std::string received() const
    {
        const auto bytes = readAll(bytes_);
        return offset_ < bytes.size() ? bytes.substr(offset_) : std::string();
    }
    // Waits, polling every 0.2 ms, until the terminal passed on exactly `expected`; false after
    // `timeout`. `pump` runs between polls (the clipboard owner answering the terminal).
    bool waitFor(const std::string& expected, std::chrono::milliseconds timeout, const std::function<void()>& pump = {})
    {
        const auto deadline = Clock::now() + timeout;
        while (Clock::now() < deadline) {
            if (pump) {
                pump();
            }
            const auto input = CorvelleAppTests::decodeTerminalInput(received());
            if (input.text == expected) {
                return input.bareLineBreaks == 0;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }

private:
    TerminalKind kind_;
    std::string folder_;
    std::string bytes_;
    std::vector<pid_t> pids_;
    std::size_t offset_ = 0;
    bool ready_ = false;
};

// Medians of the terminal floors, by terminal and take, for the paths' ratio to them.
double terminalFloorMedian[2][2] = { { 0, 0 }, { 0, 0 } };

const std::string& terminalTake(int take)
{
    return take == 0 ? terminalOneLine : terminalLineBreak;
}

// What reaches a terminal of the take: its line breaks as spaces.
std::string terminalDelivered(int take)
{
    std::string text = terminalTake(take);
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

void BM_TerminalFloor(benchmark::State& state, TerminalKind kind, int take)
{
    platformTreeCreated = true;
    TerminalWindow terminal(kind);
    if (!terminal.ready()) {
        state.SkipWithError("the terminal did not start the byte logger");
        return;
    }
    const std::string text = terminalDelivered(take);
    InsertionBench::XTestChord keys;
    InsertionBench::XTestBareTyper bareTyper;
    InsertionBench::BareSelectionOwner owner;
    const auto serve = [&] { owner.serve(); };
    // xterm pastes the primary selection with Shift+Insert, GNOME Terminal the clipboard with
    // Ctrl+Shift+V.
    const auto paste = [&] {
        return kind == TerminalKind::xterm ? keys.press({ "Shift_L", "Insert" })
                                           : keys.press({ "Control_L", "Shift_L", "V" });
    };
    if (take == 1) {
        // The selection is taken once, and a first paste outside the timing waits until the
        // terminal has learnt what the new owner offers: GNOME Terminal asks every new owner for
        // its targets and lets its paste chord through only once the answer is handled, so a
        // chord that overtakes the answer does nothing.
        if (!owner.own(kind == TerminalKind::xterm ? "PRIMARY" : "CLIPBOARD", text)) {
            state.SkipWithError("the selection could not be taken");
            return;
        }
        bool learnt = false;
        for (int attempt = 0; attempt < 3 && !learnt; ++attempt) {
            terminal.mark();
            learnt = paste() && terminal.waitFor(text, std::chrono::seconds(5), serve);
        }
        if (!learnt) {
            state.SkipWithError(
                ("the terminal never pasted the selection; it got: " + CorvelleAppTests::visible(terminal.received()))
                    .c_str());
            return;
        }
    }
    Times times;
    for (auto _ : state) {
        terminal.mark();
        const auto start = Clock::now();
        const bool sent = take == 0 ? bareTyper.type(text) : paste();
        const bool landed = sent && terminal.waitFor(text, std::chrono::seconds(10), serve);
        const double seconds = secondsSince(start);
        times.add(seconds);
        state.SetIterationTime(seconds);
        if (take == 0) {
            // What was typed has arrived: the spare keycodes go back empty, so that no later case
            // meets a keyboard map this one changed.
            bareTyper.releaseSpares();
        }
        if (!landed) {
            state.SkipWithError(("round " + std::to_string(times.count()) + " after "
                + std::to_string(static_cast<int>(seconds * 1000)) + " ms, the terminal got: "
                + CorvelleAppTests::visible(terminal.received()))
                                    .c_str());
            return;
        }
    }
    terminalFloorMedian[static_cast<int>(kind)][take] = times.median();
    state.counters["median_ms"] = times.median() * 1000;
}

void BM_TerminalPath_AXTextInserter(benchmark::State& state, TerminalKind kind, int take)
{
    platformTreeCreated = true;
    TerminalWindow terminal(kind);
    if (!terminal.ready()) {
        state.SkipWithError("the terminal did not start the byte logger");
        return;
    }
    X11DictationDesktop desktop;
    auto inserter = desktop.inserter();
    const auto& text = terminalTake(take);
    const auto pump = [&] { desktop.pump(); };
    Times times;
    for (auto _ : state) {
        terminal.mark();
        {
            std::lock_guard lock(desktop.diagnostics->mutex);
            desktop.diagnostics->records.clear();
        }
        // As in the program: the take's window is noted when the talk key goes down, and the
        // insert runs off the UI thread, which keeps serving the clipboard meanwhile.
        inserter->primeFrontmostApp();
        const auto start = Clock::now();
        auto inserting = std::async(std::launch::async, [&] { return inserter->insert(text, [] {}); });
        while (inserting.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
            pump();
        }
        const auto outcome = inserting.get();
        const bool landed = terminal.waitFor(terminalDelivered(take), std::chrono::seconds(5), pump);
        const double seconds = secondsSince(start);
        times.add(seconds);
        state.SetIterationTime(seconds);
        if (!landed) {
            const auto record = desktop.lastRecord("insert");
            std::string path = "?";
            for (const auto& [key, value] : record) {
                if (key == "path") {
                    path = value;
                }
            }
            state.SkipWithError(
                ("not delivered (insert path=" + path + ", outcome " + std::to_string(static_cast<int>(outcome.kind))
                    + "); the terminal got: " + CorvelleAppTests::visible(terminal.received()))
                    .c_str());
            return;
        }
        // The clipboard restore after a paste comes a moment later, outside the timing.
        PlatformTests::waitUntil([] { return false; }, std::chrono::milliseconds(300), pump);
    }
    state.counters["median_ms"] = times.median() * 1000;
    if (const double floor = terminalFloorMedian[static_cast<int>(kind)][take]; floor > 0) {
        state.counters["x_floor"] = times.median() / floor;
    }
}

// The floors first: a path that fails may leave the desktop in a state a later case would feel.
BENCHMARK_CAPTURE(BM_TerminalFloor, xterm_one_line_bare_xtest, TerminalKind::xterm, 0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_TerminalFloor, xterm_line_break_bare_selection_shift_insert, TerminalKind::xterm, 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_TerminalFloor, gnome_terminal_one_line_bare_xtest, TerminalKind::gnomeTerminal, 0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_TerminalFloor, gnome_terminal_line_break_bare_clipboard_ctrl_shift_v, TerminalKind::gnomeTerminal, 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_TerminalPath_AXTextInserter, xterm_one_line, TerminalKind::xterm, 0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_TerminalPath_AXTextInserter, xterm_line_break, TerminalKind::xterm, 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_TerminalPath_AXTextInserter, gnome_terminal_one_line, TerminalKind::gnomeTerminal, 0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_TerminalPath_AXTextInserter, gnome_terminal_line_break, TerminalKind::gnomeTerminal, 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// The private desktop of scripts/test-services for the length of the run.
class PrivateDesktop {
public:
    PrivateDesktop()
    {
        const std::string command = std::string("'") + CORVELLE_TEST_SERVICES_SCRIPT + "' start desktop";
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr) {
            return;
        }
        std::string output;
        char chunk[512];
        while (std::size_t read = std::fread(chunk, 1, sizeof chunk, pipe)) {
            output.append(chunk, read);
        }
        const int status = ::pclose(pipe);
        // Every line is `export NAME='value'`, the value free of quotes.
        std::istringstream lines(output);
        std::string line;
        while (std::getline(lines, line)) {
            const auto equals = line.find("='");
            if (!line.starts_with("export ") || equals == std::string::npos || !line.ends_with('\'')) {
                continue;
            }
            const auto name = line.substr(7, equals - 7);
            const auto value = line.substr(equals + 2, line.size() - equals - 3);
            ::setenv(name.c_str(), value.c_str(), 1);
            if (name == "CORVELLE_TEST_SERVICES_DIR") {
                folder_ = value;
            }
        }
        // Non-ASCII typing needs a UTF-8 locale; Qt never registers with the accessibility bus
        // when its address is given directly.
        ::unsetenv("LC_ALL");
        ::unsetenv("AT_SPI_BUS_ADDRESS");
        started_ = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !folder_.empty();
    }
    ~PrivateDesktop()
    {
        if (!folder_.empty()) {
            const std::string command
                = std::string("'") + CORVELLE_TEST_SERVICES_SCRIPT + "' stop '" + folder_ + "' >/dev/null";
            if (std::system(command.c_str()) != 0) {
                std::fprintf(stderr, "InsertionBench: could not stop the private desktop in %s\n", folder_.c_str());
            }
        }
    }
    PrivateDesktop(const PrivateDesktop&) = delete;
    PrivateDesktop& operator=(const PrivateDesktop&) = delete;

    bool started() const { return started_; }

private:
    std::string folder_;
    bool started_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    // A child of the paired accessibility case runs its phase on the parent's desktop and ends.
    InsertPhase phase;
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        if (argument.starts_with("--insert-phase=")) {
            phase.phase = argument.substr(15);
        } else if (argument.starts_with("--insert-pid=")) {
            phase.pid = static_cast<pid_t>(std::stol(argument.substr(13)));
        } else if (argument.starts_with("--insert-report=")) {
            phase.report = argument.substr(16);
        }
    }
    if (!phase.phase.empty()) {
        return runInsertPhase(phase);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    PrivateDesktop desktop;
    if (!desktop.started()) {
        std::fprintf(stderr, "InsertionBench: the private desktop did not start (scripts/test-services)\n");
        return 1;
    }
    Bench::FailureNotingReporter reporter;
    const auto ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return Bench::exitStatus(ran, reporter.failed());
}
