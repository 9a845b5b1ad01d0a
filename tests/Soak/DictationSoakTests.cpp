// The dictation road under faults: the real coordinator over the real SQLite store, its other
// services faked with faults chosen per take by a seed. Every take must end inserted, offered or
// kept with its audio, saved (unless empty by the coordinator's rules), and within its bounded
// time. CORVELLE_SOAK_TAKES sets the number of takes (200 by default), CORVELLE_SOAK_SEED
// replays a run, CORVELLE_SOAK_TRACE=1 prints what each take went through.

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include "AppCore/BuiltinModes.h"
#include "AppCore/CharacterState.h"
#include "DictationCoordinator/DictationCoordinator.h"
#include "DictationCore/WorkspaceFrontmostProvider.h"
#include "SoakFakes.h"
#include "Store/SQLiteStore.h"
#include "Support/Clock.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"

namespace {

using namespace std::chrono_literals;
using Coordinator = DictationCoordinator::DictationCoordinator;
using Soak::Fault;

// Real time a take may take at most (the sanitizers slow everything down), and the time on the
// sleeper's account: the longest stall of a fake plus the coordinator's own pauses.
constexpr auto realBound = 20s;
constexpr auto sleptBound = std::chrono::seconds(100);
constexpr auto shortBusy = 300ms;
// Longer than the store's busy timeout of three seconds.
constexpr auto longBusy = 3300ms;

std::uint64_t envNumber(const char* name, std::uint64_t fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? std::strtoull(value, nullptr, 10) : fallback;
}

// A private scratch folder, removed with what is in it.
class Scratch {
public:
    Scratch()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvelle-soak-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("no scratch folder");
        }
        path_ = pattern;
    }
    ~Scratch()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Another connection that holds the database's write lock for a while, as a second program on
// the same file would.
class LockHolder {
public:
    LockHolder(const std::filesystem::path& database, std::chrono::milliseconds hold)
    {
        thread_ = std::thread([this, database, hold] {
            sqlite3* db = nullptr;
            sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
            sqlite3_busy_timeout(db, 10000);
            const bool locked = sqlite3_exec(db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) == SQLITE_OK;
            {
                std::lock_guard lock(mutex_);
                locked_ = true;
            }
            changed_.notify_all();
            if (locked) {
                std::this_thread::sleep_for(hold);
                sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
            }
            sqlite3_close(db);
        });
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return locked_; });
    }
    ~LockHolder() { thread_.join(); }

private:
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool locked_ = false;
};

enum class Outcome { inserted, typed, offered, audioKept, empty, notOffered, mixedUp, lost, hung };
constexpr int outcomeCount = static_cast<int>(Outcome::hung) + 1;

const char* toString(Outcome outcome)
{
    switch (outcome) {
    case Outcome::inserted:
        return "inserted";
    case Outcome::typed:
        return "typed";
    case Outcome::offered:
        return "offered";
    case Outcome::audioKept:
        return "audio kept";
    case Outcome::empty:
        return "empty";
    case Outcome::notOffered:
        return "NOT OFFERED";
    case Outcome::mixedUp:
        return "MIXED UP";
    case Outcome::lost:
        return "LOST";
    case Outcome::hung:
        return "HUNG";
    }
    return "?";
}

bool isLoss(Outcome outcome)
{
    return outcome == Outcome::notOffered || outcome == Outcome::mixedUp || outcome == Outcome::lost
        || outcome == Outcome::hung;
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

class Soaker {
public:
    explicit Soaker(std::uint64_t seed)
        : random_(seed)
    {
        database_ = scratch_.path() / "Corvelle" / "quorrel.sqlite";
        store_ = std::make_shared<Store::SQLiteStore>(database_.string());
        capture_ = std::make_shared<Soak::SoakCapture>(world_);
        streamer_ = std::make_shared<Soak::SoakStreamer>(world_, sleeper_);
        transport_ = std::make_shared<Soak::SoakTransport>(world_, sleeper_);

        Coordinator::Dependencies d;
        d.capture = capture_;
        d.asyncCapture = capture_;
        d.transport = transport_;
        d.transportOffers.streaming = transport_;
        d.inserter = std::make_shared<Soak::SoakInserter>(world_);
        d.renderer = std::make_shared<AppCore::RecordingCharacterRenderer>();
        d.frontmost = frontmost_;
        d.resolveMode = [this](const std::optional<std::string>& app) {
            const auto plan = world_.planOf(app);
            return plan && plan->rawMode ? AppCore::BuiltinModes::instant() : AppCore::BuiltinModes::cleanup();
        };
        d.recordings = store_;
        d.dictionary = store_;
        d.onNotepadText = [this](const std::string& text) { offered("notepad", text); };
        d.onPasteRecovery = [this](const std::string& text) { offered("recovery", text); };
        d.onInserted = [this](const std::string& text) { offered("inserted", text); };
        d.streamer = streamer_;
        d.incrementalTyper = std::make_shared<Soak::SoakTyper>(world_);
        d.progressiveEnabled = [this] { return world_.plan(pressed_).progressive; };
        d.enhanceGateEnabled = [this] { return world_.plan(pressed_).gate; };
        d.onCaptureFailure = [this](const std::string&) { world_.note(pressed_, "captureFailure"); };
        d.socketEnhance = transport_->socketEnhance();
        d.mainQueue = mainQueue_;
        d.executor = executor_;
        d.clock = std::make_shared<Support::SystemClock>();
        d.sleeper = sleeper_;
        d.takeAudio = std::make_shared<DictationCoordinator::TakeAudioFolder>(scratch_.path() / "audio");
        d.onTranscriptionFailure
            = [this](const Coordinator::FailedTake& failure) { world_.noteFailedRecording(failure.recordingID); };
        d.onKeptText = [this](const std::string& text, Coordinator::KeptText) { offered("kept", text); };
        coordinator_ = Coordinator::create(std::move(d));
    }

    ~Soaker()
    {
        // Late handlers of the fakes may still be on their way to the main queue.
        coordinator_.reset();
        mainQueue_->drain();
    }

    void run(int takes)
    {
        const auto faults = faultSequence(takes);
        int take = 1;
        while (take <= takes) {
            Soak::Plan plan = planFor(take, faults[take - 1]);
            if (Soak::pressesDuringTake(plan.fault) && take < takes) {
                Soak::Plan next = planFor(take + 1, faults[take]);
                if (Soak::pressesDuringTake(next.fault)) {
                    // The second take of a pair is pressed while the first is held up: it
                    // cannot also hold itself up for a third.
                    next.fault = Fault::none;
                    world_.add(next);
                }
                runOverlapping(plan, next);
                take += 2;
            } else {
                if (Soak::pressesDuringTake(plan.fault)) {
                    // The last take has no next one to press.
                    plan.fault = Fault::none;
                    world_.add(plan);
                }
                runAlone(plan);
                take += 1;
            }
        }
        total_ = takes;
    }

    struct Report {
        std::map<Fault, std::array<int, outcomeCount>> table;
        std::vector<std::string> losses;
        int lost = 0;
        Support::Clock::Duration longestSlept {};
        std::chrono::milliseconds longestReal {};
    };

    Report check()
    {
        Report report;
        std::map<int, std::vector<AppCore::Recording>> byTake;
        for (auto& recording : store_->allRecordings()) {
            if (const auto take = Soak::takeOfApp(recording.appTarget)) {
                byTake[*take].push_back(std::move(recording));
            }
        }
        for (int take = 1; take <= total_; ++take) {
            const Soak::Plan plan = world_.plan(take);
            const auto& records = byTake[take];
            std::string why;
            const Outcome outcome = outcomeOf(plan, records, why);
            report.table[plan.fault][static_cast<int>(outcome)] += 1;
            if (isLoss(outcome)) {
                ++report.lost;
                std::string notes;
                for (const auto& note : world_.notes(take)) {
                    notes += " " + note;
                }
                const std::string next
                    = take < total_ ? std::string(Soak::toString(world_.plan(take + 1).fault)) : "none";
                report.losses.push_back(fmt::format("take {} ({}, error {}, progressive={} socket={} gate={} raw={}): "
                                                    "{}: {} | notes:{} | next take: {}",
                    take, Soak::toString(plan.fault), plan.errorIndex, plan.progressive, plan.socket, plan.gate,
                    plan.rawMode, toString(outcome), why, notes, next));
            }
        }
        report.longestSlept = longestSlept_;
        report.longestReal = longestReal_;
        return report;
    }

    std::vector<std::string> unattributed() const { return world_.unattributed(); }

private:
    // Every fault once in each round, in an order of the seed's choosing.
    std::vector<Fault> faultSequence(int takes)
    {
        std::vector<Fault> sequence;
        while (static_cast<int>(sequence.size()) < takes) {
            std::vector<Fault> round;
            for (int i = 0; i < Soak::faultCount; ++i) {
                round.push_back(static_cast<Fault>(i));
            }
            std::shuffle(round.begin(), round.end(), random_);
            sequence.insert(sequence.end(), round.begin(), round.end());
        }
        sequence.resize(takes);
        return sequence;
    }

    Soak::Plan planFor(int take, Fault fault)
    {
        Soak::Plan plan;
        plan.take = take;
        plan.fault = fault;
        plan.errorIndex = static_cast<int>(random_() % Soak::transportErrorNames().size());
        plan.progressive = random_() % 2 == 0;
        plan.socket = random_() % 2 == 0;
        plan.gate = random_() % 2 == 0;
        plan.rawMode = random_() % 8 == 0;
        plan.fillerWords = random_() % 4 != 0;
        // Faults of the enhancement and of typing need a take that is enhanced, and typed where
        // they concern typing.
        switch (fault) {
        case Fault::enhanceError:
        case Fault::enhanceStall:
            plan.progressive = false;
            [[fallthrough]];
        case Fault::socketDropped:
        case Fault::socketStall:
        case Fault::edgeDropped:
        case Fault::edgeStall:
        case Fault::focusMovesWhileTyping:
        case Fault::focusMovesBeforeTyping:
        case Fault::pressDuringTyping:
            plan.gate = false;
            plan.rawMode = false;
            plan.fillerWords = true;
            break;
        case Fault::pressDuringDelivery:
            plan.progressive = false;
            break;
        default:
            break;
        }
        if (fault == Fault::socketDropped || fault == Fault::socketStall) {
            plan.progressive = true;
            plan.socket = true;
        }
        if (fault == Fault::edgeDropped || fault == Fault::edgeStall) {
            plan.progressive = true;
            plan.socket = false;
        }
        if (fault == Fault::focusMovesWhileTyping || fault == Fault::focusMovesBeforeTyping
            || fault == Fault::pressDuringTyping) {
            plan.progressive = true;
        }
        world_.add(plan);
        return plan;
    }

    void offered(const std::string& how, const std::string& text)
    {
        if (const auto take = Soak::takeOfText(text)) {
            world_.note(*take, how);
        } else {
            world_.noteUnattributed(how + ":" + text);
        }
    }

    // Runs the UI thread until `until` holds or the real bound passes.
    template <class Until> bool pump(Until until, std::chrono::milliseconds bound = realBound)
    {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        for (;;) {
            mainQueue_->drain();
            if (until()) {
                return true;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(50us);
        }
    }

    struct Live {
        Soak::Plan plan;
        std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
        std::chrono::steady_clock::time_point released;
        Support::Clock::Duration sleptAtPress {};
        std::unique_ptr<LockHolder> busy;
    };

    void press(Live& live)
    {
        const int take = live.plan.take;
        pressed_ = take;
        frontmost_->bundleID = Soak::appOf(take);
        capture_->pressing = take;
        live.sleptAtPress = sleeper_->slept();
        world_.note(take, "press");
        coordinator_->press();
        pump([&] { return capture_->startSettled.load() == take; });
        mainQueue_->drain();
        if (live.plan.fault == Fault::focusMovesMidTake) {
            frontmost_->bundleID = "com.soak.elsewhere";
        }
        if (live.plan.fault == Fault::storeBusy || live.plan.fault == Fault::storeBusyPastTimeout) {
            live.busy
                = std::make_unique<LockHolder>(database_, live.plan.fault == Fault::storeBusy ? shortBusy : longBusy);
        }
    }

    void release(Live& live)
    {
        live.released = std::chrono::steady_clock::now();
        world_.note(live.plan.take, "release");
        const auto before = keptAudio();
        coordinator_->release([this, done = live.done, take = live.plan.take] {
            *done = true;
            world_.note(take, "done");
        });
        if (live.plan.fault == Fault::crashAfterRelease) {
            // What a process killed right now leaves on disk: the take's audio must be there
            // already, before any work of the take has run. The take then goes on, as the next
            // start's retry would take it.
            const auto after = keptAudio();
            if (std::any_of(after.begin(), after.end(), [&](const auto& file) { return !before.contains(file); })) {
                world_.note(live.plan.take, "crash:audio on disk");
            }
        }
    }

    // The files of the take folder with their sizes.
    std::set<std::pair<std::string, std::uintmax_t>> keptAudio() const
    {
        std::set<std::pair<std::string, std::uintmax_t>> files;
        std::error_code error;
        for (std::filesystem::directory_iterator it(scratch_.path() / "audio", error), end; !error && it != end;
             it.increment(error)) {
            std::error_code sizeError;
            const auto size = it->file_size(sizeError);
            if (!sizeError && size > 44) {
                files.emplace(it->path().filename().string(), size);
            }
        }
        return files;
    }

    void finish(Live& live)
    {
        const bool ended = pump([&] { return live.done->load(); });
        const auto real
            = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - live.released);
        longestReal_ = std::max(longestReal_, real);
        const auto slept = sleeper_->slept() - live.sleptAtPress;
        longestSlept_ = std::max(longestSlept_, slept);
        if (!ended) {
            world_.note(live.plan.take, "HUNG: done never came");
            hung_.insert(live.plan.take);
            world_.gate(live.plan.take).open();
        } else if (slept > sleptBound) {
            world_.note(live.plan.take, fmt::format("HUNG: slept {} s", slept.count() / 1e9));
            hung_.insert(live.plan.take);
        }
    }

    void settleSaves()
    {
        // Saves run in order; once the latest is done, so is every earlier one.
        coordinator_->lastSave().wait();
        mainQueue_->drain();
    }

    void runAlone(const Soak::Plan& plan)
    {
        Live live { plan };
        press(live);
        release(live);
        finish(live);
        live.busy.reset();
        settleSaves();
    }

    void runOverlapping(const Soak::Plan& first, const Soak::Plan& second)
    {
        Live one { first };
        Live two { second };
        press(one);
        release(one);
        auto& gate = world_.gate(first.take);
        const bool reached = pump([&] { return gate.arrived() || one.done->load(); });
        if (!reached || !gate.arrived()) {
            world_.note(first.take, "overlap missed");
        }
        press(two);
        world_.note(first.take, "gate opened");
        gate.open();
        release(two);
        finish(one);
        finish(two);
        one.busy.reset();
        two.busy.reset();
        settleSaves();
    }

    Outcome outcomeOf(const Soak::Plan& plan, const std::vector<AppCore::Recording>& records, std::string& why)
    {
        const int take = plan.take;
        const auto notes = world_.notes(take);
        const auto has
            = [&](const std::string& note) { return std::find(notes.begin(), notes.end(), note) != notes.end(); };
        if (hung_.count(take)) {
            why = "the take did not end in its bounded time";
            return Outcome::hung;
        }
        if (plan.fault == Fault::crashAfterRelease && !has("crash:audio on disk")) {
            why = "a crash right after the release would have left nothing of the take";
            return Outcome::lost;
        }
        if (records.empty()) {
            if (Soak::emptyByRules(plan.fault)) {
                return Outcome::empty;
            }
            why = "no record";
            return Outcome::lost;
        }
        if (records.size() > 1) {
            why = fmt::format("{} records", records.size());
            return Outcome::mixedUp;
        }
        const auto& record = records.front();
        const std::string marker = "zq" + std::to_string(take);
        if (record.transcript.empty()) {
            if (!record.audioRef || !std::filesystem::exists(*record.audioRef)) {
                why = "a record without text or audio";
                return Outcome::lost;
            }
            if (!world_.failureReported(record.id)) {
                why = "audio kept, but the failure was not reported";
                return Outcome::notOffered;
            }
            return Outcome::audioKept;
        }
        std::string lower = record.transcript;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (!contains(lower, marker) || Soak::takeOfText(lower) != take) {
            why = "record holds other words: " + record.transcript;
            return Outcome::mixedUp;
        }
        if (has("insert:inserted") || has("insert:unconfirmed") || has("insert:late")) {
            return has("insert:unconfirmed") || has("insert:late") ? Outcome::offered : Outcome::inserted;
        }
        if (has("kept") || has("recovery") || has("notepad")) {
            return Outcome::offered;
        }
        if (has("typed")) {
            return Outcome::typed;
        }
        why = "saved, but neither inserted nor offered";
        return Outcome::notOffered;
    }

    Scratch scratch_;
    std::filesystem::path database_;
    std::mt19937_64 random_;
    Soak::World world_;
    std::shared_ptr<Soak::InstantSleeper> sleeper_ = std::make_shared<Soak::InstantSleeper>();
    std::shared_ptr<Support::ManualMainQueue> mainQueue_ = std::make_shared<Support::ManualMainQueue>();
    std::shared_ptr<Support::ThreadPoolExecutor> executor_ = std::make_shared<Support::ThreadPoolExecutor>();
    std::shared_ptr<Store::SQLiteStore> store_;
    std::shared_ptr<Soak::SoakCapture> capture_;
    std::shared_ptr<Soak::SoakStreamer> streamer_;
    std::shared_ptr<Soak::SoakTransport> transport_;
    std::shared_ptr<DictationCore::MockFrontmostProvider> frontmost_
        = std::make_shared<DictationCore::MockFrontmostProvider>(std::nullopt);
    std::shared_ptr<Coordinator> coordinator_;
    int pressed_ = 0;
    int total_ = 0;
    std::set<int> hung_;
    Support::Clock::Duration longestSlept_ {};
    std::chrono::milliseconds longestReal_ {};
};

void printTable(const Soaker::Report& report, int takes, std::uint64_t seed)
{
    std::cout << fmt::format("Dictation soak: {} takes, seed {}\n", takes, seed);
    std::cout << fmt::format("{:<28}", "fault");
    for (int o = 0; o < outcomeCount; ++o) {
        std::cout << fmt::format("{:>12}", toString(static_cast<Outcome>(o)));
    }
    std::cout << "\n";
    std::array<int, outcomeCount> totals {};
    for (const auto& [fault, row] : report.table) {
        std::cout << fmt::format("{:<28}", Soak::toString(fault));
        for (int o = 0; o < outcomeCount; ++o) {
            std::cout << fmt::format("{:>12}", row[o]);
            totals[o] += row[o];
        }
        std::cout << "\n";
    }
    std::cout << fmt::format("{:<28}", "all");
    for (int o = 0; o < outcomeCount; ++o) {
        std::cout << fmt::format("{:>12}", totals[o]);
    }
    std::cout << fmt::format("\nlongest take: {} ms real, {:.1f} s on the sleeper\n", report.longestReal.count(),
        std::chrono::duration<double>(report.longestSlept).count());
}

TEST(DictationSoak, EveryTakeUnderEveryFaultEndsInsertedOfferedOrKeptAndSaved)
{
    const auto takes = static_cast<int>(envNumber("CORVELLE_SOAK_TAKES", 200));
    const std::uint64_t seed = envNumber("CORVELLE_SOAK_SEED", std::random_device()());
    std::cout << "CORVELLE_SOAK_SEED=" << seed << " replays this run\n";
    Soaker soaker(seed);
    soaker.run(takes);
    const auto report = soaker.check();
    printTable(report, takes, seed);
    for (const auto& loss : report.losses) {
        ADD_FAILURE() << loss;
    }
    for (const auto& stray : soaker.unattributed()) {
        ADD_FAILURE() << "a text of no take: " << stray;
    }
    EXPECT_EQ(report.lost, 0) << "seed " << seed;
}

} // namespace
