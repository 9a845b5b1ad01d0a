// The call weave on a generated call, each timed beside a floor in the same iteration so that both
// share the machine's load (milliseconds; min, median and max over the iterations):
// - a 2-hour call of three members (one without a clock offset, one with approximate timing) and
//   a guest: each self track about one segment per 5 s of its member's speech, each far track the
//   other voices with clock jitter, about 4,500 segments in all; and the 1-hour form of it, to
//   show the growth;
// - the floor any weave pays: every segment's text tokenised once and all segments sorted by
//   start;
// - the companion's channel context built over eight such 2-hour calls, beside eight floors;
// - two members' sides of 4 000 and of 8 000 sayings each, every segment claiming 10^12 ms (rows
//   another member may write): the weave bounds what it reads, so it grows as the floor does.
// The "x_floor" counters are each case's median over its floor's median; "segments" the count.

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "ChannelsKit/CallWeave.h"
#include "ChannelsKit/CallWeavePrivate.h"
#include "ChannelsKit/ChannelAskContext.h"
#include "FailingRuns.h"

namespace {

using namespace ChannelsKit;
using Clock = std::chrono::steady_clock;
using Track = RecordingSegment::Track;

template <class Work> double millisecondsOf(Work work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void report(benchmark::State& state, const char* name, std::vector<double> times)
{
    if (times.empty())
        return;
    std::sort(times.begin(), times.end());
    state.counters[std::string(name) + "_min_ms"] = times.front();
    state.counters[std::string(name) + "_median_ms"] = times[times.size() / 2];
    state.counters[std::string(name) + "_max_ms"] = times.back();
}

double medianOf(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times[times.size() / 2];
}

std::vector<WeaveContribution> generatedCall(double seconds, unsigned seed)
{
    std::mt19937 random(seed);
    static const char* words[] = { "we", "need", "the", "numbers", "for", "friday", "review", "launch", "plan",
        "customer", "team", "budget", "next", "week", "ship", "design", "hiring", "notes", "risk", "scope", "deck",
        "timeline", "owner", "decision", "follow", "up", "question", "demo", "contract", "pricing" };
    // A: clock offset known; B: none; C: known but approximate timing. The clocks differ.
    std::vector<WeaveContribution> sides { { "rec-a", "member-a", "Ana", {}, 120.0, false },
        { "rec-b", "member-b", "Bo", {}, std::nullopt, false }, { "rec-c", "member-c", "Cy", {}, -340.0, true } };
    double clock[] = { -120, 4200, 340 };
    for (double t = 0; t < seconds * 1000;) {
        double length = 3000 + double(random() % 3000);
        int speaker = int(random() % 4); // 3 is the guest
        std::string text;
        for (int w = 0, n = 6 + int(random() % 10); w < n; ++w)
            text += std::string(w ? " " : "") + words[random() % std::size(words)];
        for (int m = 0; m < 3; ++m) {
            double jitter = double(random() % 400);
            double local = t + clock[m];
            if (m == speaker)
                sides[m].segments.push_back({ local, local + length, Track::self_, text });
            else
                sides[m].segments.push_back({ local + jitter, local + jitter + length, Track::far, text });
        }
        t += length + double(random() % 800);
    }
    return sides;
}

std::size_t segmentCount(const std::vector<WeaveContribution>& sides)
{
    std::size_t count = 0;
    for (const WeaveContribution& side : sides)
        count += side.segments.size();
    return count;
}

// What any weave must do at least: read every segment's words once and order all by start.
std::size_t floorOf(const std::vector<WeaveContribution>& sides)
{
    std::vector<std::pair<double, std::size_t>> starts;
    std::size_t tokens = 0;
    for (const WeaveContribution& side : sides)
        for (const RecordingSegment& segment : side.segments) {
            tokens += CallWeave::detail::tokens(segment.text).size();
            starts.emplace_back(segment.t0 + side.clockOffsetMs.value_or(0), starts.size());
        }
    std::sort(starts.begin(), starts.end());
    return tokens + starts.size();
}

void weaveBeside(benchmark::State& state, const std::vector<WeaveContribution>& call,
    const std::vector<std::string>& participants)
{
    std::vector<double> woven, floor;
    for (auto _ : state) {
        std::size_t lines = 0;
        woven.push_back(millisecondsOf([&] { lines = CallWeave::weave(call, participants, {}).lines.size(); }));
        floor.push_back(millisecondsOf([&] { benchmark::DoNotOptimize(floorOf(call)); }));
        if (lines == 0) {
            state.SkipWithError("the weave gave no lines");
            return;
        }
    }
    report(state, "weave", woven);
    report(state, "floor", floor);
    state.counters["x_floor"] = medianOf(woven) / medianOf(floor);
    state.counters["segments"] = double(segmentCount(call));
}

const std::vector<std::string> generatedParticipants { "member-a", "member-b", "member-c", "member-d" };

void BM_WeaveTwoHourCall(benchmark::State& state)
{
    weaveBeside(state, generatedCall(7200, 11), generatedParticipants);
}

void BM_WeaveOneHourCall(benchmark::State& state)
{
    weaveBeside(state, generatedCall(3600, 11), generatedParticipants);
}

// Both sides hold the same sayings, one a second, on the self track of one and both tracks of the
// other, each lasting 10^12 ms.
std::vector<WeaveContribution> longMatchingSides(std::size_t sayings)
{
    std::vector<WeaveContribution> sides { { "rec-a", "member-a", "Ana", {}, 0.0, false },
        { "rec-b", "member-b", "Bo", {}, 0.0, false } };
    for (std::size_t i = 0; i < sayings; ++i) {
        double t0 = double(i) * 1000;
        std::string text = "we ship the plan on friday number " + std::to_string(i % 50);
        sides[0].segments.push_back({ t0, t0 + 1e12, Track::self_, text });
        sides[1].segments.push_back({ t0, t0 + 1e12, Track::self_, text });
        sides[1].segments.push_back({ t0, t0 + 1e12, Track::far, text });
    }
    return sides;
}

void BM_WeaveLongMatchingSegments(benchmark::State& state)
{
    weaveBeside(state, longMatchingSides(std::size_t(state.range(0))), {});
}

void BM_AskContextOverEightTwoHourCalls(benchmark::State& state)
{
    std::vector<CallSession> sessions;
    std::map<std::string, std::vector<ChannelRecording>> recordings;
    std::vector<std::vector<WeaveContribution>> calls;
    for (int i = 0; i < 8; ++i) {
        CallSession session;
        session.id = "session-" + std::to_string(i);
        session.title = "Call " + std::to_string(i);
        session.visibility = "channel";
        session.participants = { "member-a", "member-b", "member-c" };
        sessions.push_back(session);
        calls.push_back(generatedCall(7200, 100 + unsigned(i)));
        for (const WeaveContribution& side : calls.back()) {
            ChannelRecording recording;
            recording.id = side.recordingID;
            recording.sharedBy = side.memberID;
            recording.segments = side.segments;
            recording.clockOffsetMs = side.clockOffsetMs;
            recording.timingApprox = side.timingApprox;
            recordings[session.id].push_back(recording);
        }
    }
    std::map<std::string, std::string> names { { "member-a", "Ana" }, { "member-b", "Bo" } };
    std::vector<double> built, floor;
    for (auto _ : state) {
        std::size_t quoted = 0;
        built.push_back(millisecondsOf([&] {
            quoted = ChannelAskContext::build(sessions, recordings, std::nullopt, {}, {}, names).sessions.size();
        }));
        floor.push_back(millisecondsOf([&] {
            for (const auto& call : calls)
                benchmark::DoNotOptimize(floorOf(call));
        }));
        if (quoted != 8) {
            state.SkipWithError("the context did not quote the eight calls");
            return;
        }
    }
    report(state, "build", built);
    report(state, "floor", floor);
    state.counters["x_floor"] = medianOf(built) / medianOf(floor);
}

} // namespace

BENCHMARK(BM_WeaveOneHourCall)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_WeaveTwoHourCall)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_AskContextOverEightTwoHourCalls)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WeaveLongMatchingSegments)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    return Bench::runSpecifiedBenchmarks(argc, argv);
}
