// From the talk key's release to the last character of the take in a GTK text field, with the
// real program (this build's release executable) on a private desktop with sound and secrets,
// beside the speech service's own time for the same take.
//
// The program runs live against the end-to-end suites' fake speech service on 127.0.0.1: the take
// streams over the realtime socket, and the fake answers the commit's transcript and the rewrite
// after fixed reply times. The talk key (right Super) goes down and up through XTest, the speech
// plays into the virtual microphone while it is held, and the field (the desktop suites' GTK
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
#include "CorvelleApp/FakeSpeechService.h"
#include "Platform/DesktopTestTools.h"
#include "PrivateServices.h"
#include "SpawnWithLog.h"
#include "Support/Json.h"
#include "XTestChord.h"

namespace {

using Clock = std::chrono::steady_clock;
using CorvelleAppTests::FakeSpeechService;
using PlatformTests::TestTextWindow;

constexpr int takesPerRun = 24;
// The fake's fixed reply times: a transcript a short while after the commit, a rewrite after it.
constexpr FakeSpeechService::ReplyTimes replyTimes { std::chrono::milliseconds(150), std::chrono::milliseconds(120) };

const std::string spokenText = "so the quarterly numbers look good send them to the team";
const std::string expectedText = FakeSpeechService::defaultEnhanced;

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

// The private desktop, the program's folders and key, the fake, the field and the program, for
// the whole run.
struct Bench {
    std::string services;
    std::filesystem::path folder;
    std::filesystem::path speech;
    std::unique_ptr<FakeSpeechService> api;
    std::unique_ptr<FieldChanges> changes;
    std::unique_ptr<TestTextWindow> window;
    std::unique_ptr<InsertionBench::AtspiInsertFloor> field;
    std::unique_ptr<InsertionBench::XTestChord> keys;
    pid_t program = -1;
    std::unique_ptr<StampedLog> log;
    std::string error;

    Bench()
    {
        services = startPrivateServices(CORVELLE_TEST_SERVICES_SCRIPT, "keyring desktop pulse systembus");
        if (services.empty()) {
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
        api = std::make_unique<FakeSpeechService>(FakeSpeechService::Realtime::speaks);
        api->setReplyTimes(replyTimes);
        std::ofstream(folder / "config" / "Corvelle" / "settings.json")
            << "{\"speech.api.baseURL\": \"http://127.0.0.1:" << api->port() << "/v1\"}\n";

        changes = std::make_unique<FieldChanges>(folder / "field-changes");
        ::setenv("CORVELLE_TEXT_WINDOW_CHANGE_LOG", changes->path().c_str(), 1);
        window = std::make_unique<TestTextWindow>(TestTextWindow::Toolkit::gtk);
        ::unsetenv("CORVELLE_TEXT_WINDOW_CHANGE_LOG");
        if (!window->waitUntilFocused()) {
            error = "the GTK window was not focused";
            return;
        }
        // This process's one libatspi user: it empties the field between takes.
        if (!PlatformTests::waitUntil([&] {
                return (field = InsertionBench::AtspiInsertFloor::open(window->processId())) != nullptr;
            })) {
            error = "the GTK field is not seen over accessibility";
            return;
        }
        keys = std::make_unique<InsertionBench::XTestChord>();
        if (!launch()) {
            return;
        }
        if (!window->waitUntilFocused()) {
            error = "the GTK window lost the focus to the program";
        }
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
        // Right after arming the talk key the program pays for its first Qt Quick window; a
        // user's first take comes after that.
        if (!log->waitFor("Corvelle talk key armed", std::chrono::seconds(60))
            || !log->waitFor("Corvelle panels: first Qt Quick window warmed in", std::chrono::seconds(60))) {
            error = "the program did not arm its talk key";
            return false;
        }
        if (!log->first("Corvelle transport: LIVE")) {
            error = "the program did not run live";
            return false;
        }
        return true;
    }

    ~Bench()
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
        }
        if (dumpLog && log) {
            const auto start = log->lines().empty() ? Clock::now() : log->lines().front().at;
            for (const auto& line : log->lines()) {
                std::fprintf(stderr, "%10.3f %s\n", msBetween(start, line.at), line.text.c_str());
            }
        }
        // Everything that talks to the desktop goes before the desktop does.
        log.reset();
        keys.reset();
        field.reset();
        window.reset();
        api.reset();
        if (!folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
        stopPrivateServices(CORVELLE_TEST_SERVICES_SCRIPT, services);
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

void BM_ReleaseToLastCharacterInAGtkField(benchmark::State& state)
{
    Bench bench;
    if (!bench.error.empty()) {
        state.SkipWithError(bench.error.c_str());
        return;
    }
    std::vector<Take> takes;
    for (auto _ : state) {
        // Between takes the field is emptied and the program left alone for a moment, as a user
        // reads what landed before the next take.
        if (!bench.changes->lastText().empty()) {
            const auto clearing = Clock::now();
            if (!bench.field->clear() || !bench.changes->waitForText("", clearing, std::chrono::seconds(10))) {
                state.SkipWithError("could not empty the field");
                return;
            }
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

        const auto landed = bench.changes->waitForText(expectedText, released, std::chrono::seconds(20));
        if (!landed) {
            if (explainTakes) {
                for (const auto& line : bench.log->lines()) {
                    if (line.at >= released) {
                        std::fprintf(stderr, "  %8.1f %s\n", msBetween(released, line.at), line.text.c_str());
                    }
                }
            }
            state.SkipWithError(("the take did not land; the field holds: " + bench.changes->lastText()).c_str());
            return;
        }
        // The take's timing line comes once its insert is done.
        PlatformTests::waitUntil(
            [&] { return bench.log->first("Corvelle dictation timing ", released).has_value(); },
            std::chrono::seconds(10));
        const auto timing = bench.log->first("Corvelle dictation timing ", released);
        if (!timing || timing->text.find(" path=stream ") == std::string::npos) {
            state.SkipWithError(("the take did not go by the stream: " + (timing ? timing->text : "no timing line"))
                                    .c_str());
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
        take.fake = msBetween(transcription->asked, transcription->answered)
            + msBetween(rewrite->asked, rewrite->answered);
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
            for (const auto& [at, text] : bench.changes->since(released)) {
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
    state.counters["reply_times_ms"]
        = static_cast<double>((replyTimes.transcription + replyTimes.rewrite).count());
    state.counters["takes"] = static_cast<double>(takes.size());
    state.counters["goal_over_fake_ms"] = 40;
    state.counters["chat_requests"] = bench.api->chats.load();
    state.counters["socket_rewrites"] = bench.api->responses.load();
    state.counters["uploads"] = bench.api->transcriptions.load();
}
BENCHMARK(BM_ReleaseToLastCharacterInAGtkField)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(takesPerRun);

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
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
