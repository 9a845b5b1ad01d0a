// Cost of one `CharacterEngine::step` at the ghost's 120 frames a second, and of one whole tick
// of the character controller's frame loop on the fake desktop (two engine sub-steps, the
// pointer, the docked slide, the publication of the frame to one subscriber, the panel's
// placement), with the heap allocations each makes counted through the global allocator
// ("allocs/step", the goal is 0). The floor is the bare arithmetic of a step: 26 damped springs
// stepped by semi-implicit Euler and the eight sines of the ambient motion, in one flat loop,
// run once or twice per iteration (the tick's two sub-steps).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <numbers>

#include "CharacterKit/CharacterController.h"
#include "CharacterKit/CharacterEngine.h"
#include "CharacterKit/FakeGhostDesktop.h"
#include "FailingRuns.h"

// The replaced operators below pair malloc with free; once inlined, GCC takes the pairing of
// `new` with free for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

std::atomic<std::size_t> allocations { 0 };

} // namespace

void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return ::operator new(size);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

using AppCore::Activity;
using CharacterKit::CharacterEngine;
using CharacterKit::EngineInputs;

constexpr double dt = 1.0 / 120;

// A listening ghost followed by a moving pointer, glowing, with a delivered label longer than
// the small-string buffer and a wave running now and then.
EngineInputs busyInputs()
{
    EngineInputs inputs;
    inputs.state = AppCore::CharacterState(Activity::listening, AppCore::Mood::up, 0.6, 0.4);
    inputs.proximity = 0.5;
    inputs.cursorGaze = { 0.3, -0.2 };
    inputs.cursorSpeed = 900;
    inputs.pendingGlow = true;
    inputs.deliveredLabel = std::string("Delivered to a text editor with a long window title");
    return inputs;
}

void reportPerStep(benchmark::State& state, std::size_t allocs)
{
    state.counters["allocs/step"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
    // Seconds of work per second of animation at 120 steps a second: the share of each frame's
    // 8.3 ms that a step takes (shown with an SI prefix: 27u is 0.0027 %).
    state.counters["frameShare"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * dt, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_CharacterEngineStep(benchmark::State& state)
{
    CharacterEngine engine(0x9E3779B97F4A7C15ULL);
    const std::size_t beforeInputs = allocations.load();
    auto inputs = busyInputs();
    if (allocations.load() == beforeInputs) {
        // The long label must have been counted, or the counter is not the one in use.
        state.SkipWithError("the allocation counter does not see allocations");
        return;
    }
    std::uint64_t n = 0;
    const std::size_t before = allocations.load();
    for (auto _ : state) {
        if (++n % 600 == 0)
            engine.fire(CharacterKit::OneShotKind::wave);
        inputs.cursorSpeed = (n % 240) < 4 ? 3000 : 900;
        auto frame = engine.step(inputs, dt);
        benchmark::DoNotOptimize(frame);
    }
    reportPerStep(state, allocations.load() - before);
}
BENCHMARK(BM_CharacterEngineStep);

// The same engine while a settled reduced-motion ghost stands still.
void BM_CharacterEngineStepFrozen(benchmark::State& state)
{
    CharacterEngine engine(1);
    EngineInputs inputs;
    inputs.reducedMotion = true;
    for (int i = 0; i < 120 * 20; ++i)
        engine.step(inputs, dt);
    const std::size_t before = allocations.load();
    for (auto _ : state) {
        auto frame = engine.step(inputs, dt);
        benchmark::DoNotOptimize(frame);
    }
    reportPerStep(state, allocations.load() - before);
}
BENCHMARK(BM_CharacterEngineStepFrozen);

struct BareSpring {
    double value;
    double velocity;
};

// A shown ghost, listening, with the pointer circling near it: every tick moves the eyes, so
// every tick publishes a frame.
void BM_FrameLoopTick(benchmark::State& state)
{
    using namespace CharacterKit;
    auto screens = std::make_shared<FakeScreens>();
    screens->list = { Screen { Rect(0, 0, 1440, 900), Rect(0, 25, 1440, 850) } };
    auto ticker = std::make_shared<FakeFrameTicker>();
    GhostDesktop desktop { std::make_shared<FakeGhostPanelFactory>(screens), screens, ticker,
        std::make_shared<FakeMainThreadTimers>(), std::make_shared<FakeReducedMotionSetting>(false),
        std::make_shared<Support::ManualMainQueue>() };
    double mediaClock = 0;
    auto controller = CharacterController::create(desktop, [&] { return mediaClock; });
    controller->deliveredLabel = std::string("Delivered to a text editor with a long window title");
    controller->setPendingGlow(true);
    controller->show({ 150, 200 });
    controller->render(AppCore::CharacterState(Activity::listening, AppCore::Mood::up, 0.6, 0.4));
    std::uint64_t frames = 0;
    auto subscription = controller->framePublisher().subscribe([&](const CharacterFrame&) { ++frames; });
    // A 30 Hz tick: two sub-steps of 1/60 s.
    constexpr double tick = 1.0 / 30;
    double timestamp = 100;
    for (int i = 0; i < 240; ++i) {
        timestamp += tick;
        ticker->tick(timestamp);
    }
    std::uint64_t n = 0;
    const std::uint64_t framesBefore = frames;
    const std::size_t before = allocations.load();
    for (auto _ : state) {
        ++n;
        const double angle = 0.05 * static_cast<double>(n % 1000);
        screens->pointer = { 1300 + 120 * std::cos(angle), 450 + 120 * std::sin(angle) };
        if (n % 600 == 0)
            controller->fire(AppCore::CharacterTrigger::take("wave"));
        timestamp += tick;
        ticker->tick(timestamp);
    }
    const std::size_t allocs = allocations.load() - before;
    state.counters["allocs/step"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
    state.counters["published"] = static_cast<double>(frames - framesBefore) / static_cast<double>(state.iterations());
    state.counters["frameShare"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * dt, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameLoopTick);

void BM_FloorSpringsAndSines(benchmark::State& state)
{
    const int stepsPerIteration = static_cast<int>(state.range(0));
    BareSpring springs[26];
    double targets[26];
    double stiffness[26];
    double damping[26];
    for (int i = 0; i < 26; ++i) {
        springs[i] = { 0.1 * i, 0 };
        targets[i] = 1 - 0.03 * i;
        stiffness[i] = 90 + 10 * i;
        damping[i] = 2 * 0.55 * std::sqrt(stiffness[i]);
    }
    double phases[8] = {};
    const double rates[8] = { 2 * std::numbers::pi / 2.0, 2 * std::numbers::pi / 4.7, 2 * std::numbers::pi / 2.4,
        11 * std::numbers::pi, 2 * std::numbers::pi / 7, 0.35, 1.7, 2 * std::numbers::pi };
    std::uint64_t n = 0;
    const std::size_t before = allocations.load();
    for (auto _ : state) {
        for (int step = 0; step < stepsPerIteration; ++step) {
            // Retarget now and then so the springs never come to rest.
            if (++n % 240 == 0) {
                for (double& target : targets)
                    target = -target;
            }
            for (int i = 0; i < 26; ++i) {
                auto& s = springs[i];
                if (std::abs(s.value - targets[i]) < 0.0001 && std::abs(s.velocity) < 0.0001) {
                    s.velocity = 0;
                    s.value = targets[i];
                    continue;
                }
                s.velocity += dt * (-stiffness[i] * (s.value - targets[i]) - damping[i] * s.velocity);
                s.value += dt * s.velocity;
            }
            double sum = 0;
            for (int i = 0; i < 8; ++i) {
                phases[i] += dt * rates[i];
                sum += std::sin(phases[i]);
            }
            benchmark::DoNotOptimize(springs);
            benchmark::DoNotOptimize(sum);
        }
    }
    reportPerStep(state, allocations.load() - before);
}
// Arg 1: the floor of one engine step; Arg 2: of a tick's two sub-steps.
BENCHMARK(BM_FloorSpringsAndSines)->Arg(1)->Arg(2);

} // namespace

int main(int argc, char** argv)
{
    return Bench::runSpecifiedBenchmarks(argc, argv);
}
