// Cost of one `CharacterEngine::step` at the ghost's 120 frames a second, with the heap
// allocations it makes counted through the global allocator ("allocs/step", the goal is 0).
// The floor is the bare arithmetic of a step: 26 damped springs stepped by semi-implicit Euler
// and the eight sines of the ambient motion, in one flat loop.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <numbers>

#include "CharacterKit/CharacterEngine.h"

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

void BM_FloorSpringsAndSines(benchmark::State& state)
{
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
    reportPerStep(state, allocations.load() - before);
}
BENCHMARK(BM_FloorSpringsAndSines);

} // namespace
