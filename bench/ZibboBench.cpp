// The assistant on a generated library of 100 000 recordings (the store benchmark's generator).
//
// SearchTool: `search_recordings` through the tool, from the model's arguments text to the
// result text, beside its floor in the same run, which calls none of the app's code: the same
// arguments parsed with nlohmann::json, the query trimmed of ASCII white space, its match
// expression written out bare (each word a quoted string, joined with OR), the least work that
// gives the search's rows and snippets (one pass over the full-text matches in rowid order,
// BareSearch.h, the texts as SQLite gives them) and the same result text, each entry's day
// written with localtime_r in the process's time zone. Before the runs the floor's expression
// is checked to be the searcher's, and its hits and text to be the tool's. Goal: within 1.3x of
// the floor.
//
// Turn: one whole turn of the engine over the real LiveTransport and curl against the local fake
// of the chat API, which answers every call after a fixed 300 ms, scripted as a search, a
// one-week listing and an answer, in a conversation of 40 stored messages. The time reported is
// the turn's time minus the fake's waits (three times 300 ms, as the fake's own clock measured
// them, so a late wake of its thread on a loaded machine is not charged to the client): what the
// engine, the store, the tools, the transport and the loopback add. Goal: under 2 % of 900 ms.
// Beside it: how late the fake woke (fake_late_ms), the model calls' time beyond the fake's
// waits (calls_ms: request building, curl, loopback, reply parsing) and the rest of the turn
// (engine_ms: store, tools, prompt).
#include <benchmark/benchmark.h>

#include "MedianCollector.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "BareSearch.h"
#include "FailingRuns.h"
#include "GeneratedLibrary.h"
#include "Store/RecordingSearcher.h"
#include "Store/SQLiteStore.h"
#include "Support/Json.h"
#include "TestSupport/FakeSpeechApi.h"
#include "TestSupport/ScratchFolder.h"
#include "VoiceClient/VoiceTransport.h"
#include "ZibboCore/ZibboEngine.h"
#include "ZibboCore/ZibboTools.h"

namespace {

using VoiceClientTests::FakeSpeechApi;

constexpr int libraryRecordings = 100'000;
constexpr int historyMessages = 40;
constexpr auto fakeDelay = std::chrono::milliseconds(300);
constexpr int fakeCallsPerTurn = 3;
constexpr int searchLimit = 8;

// Three words of the library's vocabulary as a model would pick them: distinctive rather than
// everyday (ranks 150, 900 and 2500 of the Zipf list), so each matches some hundreds of
// recordings.
const std::string& searchWords()
{
    static const std::string words = [] {
        Bench::WordSource source { 7 };
        return source.word(150) + " " + source.word(900) + " " + source.word(2500);
    }();
    return words;
}

// Times the engine's model calls.
class TimedChat : public VoiceClient::ChatTransport {
public:
    explicit TimedChat(std::shared_ptr<VoiceClient::ChatTransport> inner)
        : inner_(std::move(inner))
    {
    }

    VoiceClient::AgentTurn agentTurn(const std::vector<VoiceClient::AgentMessage>& messages,
        const std::vector<VoiceClient::AgentToolSpec>& tools, std::stop_token stop) override
    {
        const auto start = std::chrono::steady_clock::now();
        auto turn = inner_->agentTurn(messages, tools, stop);
        spent += std::chrono::steady_clock::now() - start;
        return turn;
    }

    std::chrono::nanoseconds spent { 0 };

private:
    std::shared_ptr<VoiceClient::ChatTransport> inner_;
};

struct Library {
    TestSupport::ScratchFolder folder { "zibbo-bench" };
    std::shared_ptr<Store::SQLiteStore> store;
    std::shared_ptr<Store::RecordingSearcher> searcher;
    std::unique_ptr<Bench::BareSearch> bareSearch;

    Library()
    {
        const auto path = Store::SQLiteStore::defaultPath(folder.path()).string();
        std::fprintf(stderr, "building a library of %d recordings in %s ...\n", libraryRecordings, path.c_str());
        std::make_shared<Store::SQLiteStore>(path).reset(); // the schema
        sqlite3* db = nullptr;
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
            throw std::runtime_error("cannot open the library");
        Bench::WordSource words { 7 };
        Bench::fillLibrary(db, libraryRecordings, words);
        sqlite3_close(db);
        store = std::make_shared<Store::SQLiteStore>(path);
        searcher = std::make_shared<Store::RecordingSearcher>(store);
        bareSearch = std::make_unique<Bench::BareSearch>(path);
        if (Bench::bareMatchExpression(searchWords()) != Store::RecordingSearcher::ftsExpression(searchWords()))
            throw std::logic_error("the floor's match expression differs from the searcher's");
    }
};

// The tool's arguments as a model would send them.
const std::string& searchArguments()
{
    static const std::string arguments
        = nlohmann::ordered_json { { "query", searchWords() }, { "limit", searchLimit } }.dump();
    return arguments;
}

// What the floor hands back: the result text for the model and the hits.
struct BareOutcome {
    std::string text;
    std::vector<Bench::BareHit> hits;
};

// `search_recordings` done bare: the arguments read, the search, and each hit written as
// "[(kind) title — DD Mon YYYY]" over its snippet, the entries a blank line apart.
BareOutcome bareSearchTool(const std::string& argumentsText, Bench::BareSearch& search)
{
    static constexpr std::array<const char*, 12> months { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep",
        "Oct", "Nov", "Dec" };
    const auto arguments = nlohmann::json::parse(argumentsText, nullptr, false);
    std::string_view query;
    int limit = searchLimit;
    if (arguments.is_object()) {
        if (const auto found = arguments.find("query"); found != arguments.end() && found->is_string())
            query = found->get_ref<const std::string&>();
        if (const auto found = arguments.find("limit"); found != arguments.end() && found->is_number())
            limit = static_cast<int>(std::clamp(found->get<double>(), 1.0, 20.0));
    }
    const auto first = query.find_first_not_of(" \t\n\r\f\v");
    query = first == std::string_view::npos ? std::string_view() : query.substr(first);
    query = query.substr(0, query.find_last_not_of(" \t\n\r\f\v") + 1);
    if (query.empty())
        return { "search_recordings needs a non-empty query.", {} };
    BareOutcome outcome { {}, search.hits(Bench::bareMatchExpression(query), limit) };
    for (const auto& hit : outcome.hits) {
        if (!outcome.text.empty())
            outcome.text += "\n\n";
        const auto seconds = static_cast<std::time_t>(std::floor(hit.createdAt));
        std::tm local {};
        localtime_r(&seconds, &local);
        char day[24];
        std::snprintf(day, sizeof day, "%02d %s %04d", local.tm_mday, months[static_cast<std::size_t>(local.tm_mon)],
            local.tm_year + 1900);
        outcome.text += "[(";
        outcome.text += hit.kind;
        outcome.text += ") ";
        outcome.text += hit.title && !hit.title->empty() ? *hit.title : std::string("Untitled");
        outcome.text += " — ";
        outcome.text += day;
        outcome.text += "]\n";
        outcome.text += hit.snippet;
    }
    if (outcome.hits.empty())
        outcome.text = "No matching recordings found.";
    return outcome;
}

Library& library()
{
    static Library instance;
    return instance;
}

// The comparison is only fair when the floor hands back what the tool does.
void verifyTheFloorGivesTheToolsOutcome()
{
    auto& lib = library();
    const auto tool = ZibboCore::ZibboTools::searchRecordings(searchArguments(), *lib.searcher);
    const auto floor = bareSearchTool(searchArguments(), *lib.bareSearch);
    if (tool.hits.size() != static_cast<std::size_t>(searchLimit) || !Bench::sameHits(floor.hits, tool.hits))
        throw std::logic_error("the floor's search differs from the tool's");
    if (floor.text != tool.text)
        throw std::logic_error(
            "the floor's result text differs from the tool's:\n" + floor.text + "\n---\n" + tool.text);
}

void searchTool(benchmark::State& state)
{
    auto& lib = library();
    for (auto _ : state) {
        auto outcome = ZibboCore::ZibboTools::searchRecordings(searchArguments(), *lib.searcher);
        benchmark::DoNotOptimize(outcome);
    }
}

void searchFloor(benchmark::State& state)
{
    auto& lib = library();
    for (auto _ : state) {
        auto outcome = bareSearchTool(searchArguments(), *lib.bareSearch);
        benchmark::DoNotOptimize(outcome);
    }
}

// The engine against the fake; each iteration a fresh conversation of 40 stored messages.
void turn(benchmark::State& state)
{
    auto& lib = library();
    VoiceClientTests::TransportRig rig;
    const auto now = Bench::libraryStart.addingSeconds(libraryRecordings * 900.0);
    auto chat = std::make_shared<TimedChat>(rig.transport);
    ZibboCore::ZibboEngine engine(lib.store, lib.store, lib.searcher, { chat, rig.transport }, [now] { return now; });
    const std::string weekFrom = Support::Calendar::current().dayKey(now.addingSeconds(-7 * 86400.0));
    const std::string weekTo = Support::Calendar::current().dayKey(now);
    static int conversation = 0; // repetitions share the library
    using Millis = std::chrono::duration<double, std::milli>;
    const Millis nominal = fakeDelay * fakeCallsPerTurn;
    Millis late { 0 }, calls { 0 }, rest { 0 };
    for (auto _ : state) {
        state.PauseTiming();
        const std::string id = fmt::format("bench-conv-{}", conversation++);
        lib.store->createConversation(id, now);
        for (int index = 0; index < historyMessages; ++index) {
            lib.store->appendMessage({ fmt::format("{}-m{}", id, index), id,
                index % 2 == 0 ? Store::ZibboMessage::Role::user : Store::ZibboMessage::Role::assistant,
                "A message of the history about the budget review and the team, number " + std::to_string(index),
                now.addingSeconds(index - 100.0), {} });
        }
        auto reply = [](FakeSpeechApi::Reply r) {
            r.delay = fakeDelay;
            return r;
        };
        rig.api.enqueue(reply(FakeSpeechApi::toolCallCompletion(
            { { "call_1", "search_recordings", Support::Json::json { { "query", searchWords() } }.dump() } })));
        rig.api.enqueue(reply(FakeSpeechApi::toolCallCompletion({ { "call_2", "list_recordings",
            Support::Json::json { { "date_from", weekFrom }, { "date_to", weekTo } }.dump() } })));
        rig.api.enqueue(reply(FakeSpeechApi::chatCompletion("This week you reviewed the budget twice.")));
        const auto delayedBefore = rig.api.delayedTime();
        const auto callsBefore = chat->spent;
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        auto answer = engine.send(id, "What happened with the budget this week?", std::nullopt, {});
        const Millis elapsed = std::chrono::steady_clock::now() - start;
        benchmark::DoNotOptimize(answer);
        if (answer.usedTools.size() != 2)
            state.SkipWithError("the turn did not run both tools");
        const Millis delayed = rig.api.delayedTime() - delayedBefore;
        const Millis inCalls = chat->spent - callsBefore;
        late += delayed - nominal;
        calls += inCalls - delayed;
        rest += elapsed - inCalls;
        state.SetIterationTime(std::chrono::duration<double>(elapsed - delayed).count());
    }
    const double turns = static_cast<double>(state.iterations());
    state.counters["fake_late_ms"] = late.count() / turns;
    state.counters["calls_ms"] = calls.count() / turns;
    state.counters["engine_ms"] = rest.count() / turns;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RegisterBenchmark("SearchTool/Tool", searchTool)
        ->Repetitions(15)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("SearchTool/Floor", searchFloor)
        ->Repetitions(15)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Turn/OverFake", turn)
        ->UseManualTime()
        ->Iterations(3)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);

    library(); // built before the first measurement
    verifyTheFloorGivesTheToolsOutcome();
    MedianCollector reporter;
    const auto ran = benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto tool = reporter.medians.find("SearchTool/Tool");
    const auto floor = reporter.medians.find("SearchTool/Floor");
    if (tool != reporter.medians.end() && floor != reporter.medians.end()) {
        const double ratio = tool->second / floor->second;
        std::printf("\nsearch_recordings: tool %.1f us, floor %.1f us, %.2fx%s\n", tool->second, floor->second, ratio,
            ratio <= 1.3 ? "" : "  (over 1.3x)");
    }
    const auto overhead = reporter.medians.find("Turn/OverFake");
    if (overhead != reporter.medians.end()) {
        const double fakeMs = std::chrono::duration<double, std::milli>(fakeDelay).count() * fakeCallsPerTurn;
        const double share = overhead->second / fakeMs * 100.0;
        std::printf("turn: %.2f ms beyond the fake's %.0f ms, %.2f %%%s\n", overhead->second, fakeMs, share,
            share < 2.0 ? "" : "  (over 2 %)");
    }
    benchmark::Shutdown();
    return Bench::exitStatus(ran, reporter.failed);
}
