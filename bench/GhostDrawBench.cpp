// The ghost's per-frame cost: one tick of the character controller's frame loop on the fake
// desktop (engine sub-steps, the pointer, the publication of the frame) plus drawing the
// published frame into a 150 × 200 raster image, as the ghost's window does on each repaint,
// listening (bubble and sound bars open, the pointer moving) and asleep. "frameShare" is the
// share of a 60 Hz frame's 16.7 ms that one frame takes (CPU time; shown with an SI prefix, so
// 13m is 1.3 %), which at 60 frames a second is also the share of one core the ghost costs. The
// floor is the same image cleared and painted with nothing drawn, at the same size. Goal, for
// the user: a listening frame, ticked and drawn, under 5 % of a frame (50m), and an asleep one
// under 1 % (10m), so that the ghost never costs a twentieth of a core.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "CharacterKit/CharacterController.h"
#include "CharacterKit/FakeGhostDesktop.h"
#include "CharacterUI/GhostCharacterView.h"
#include "FailingRuns.h"

namespace {

using namespace CharacterKit;

constexpr double frame60 = 1.0 / 60;

void ensureApplication()
{
    static QGuiApplication* application = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "GhostDrawBench";
        static char* argv[] = { name, nullptr };
        return new QGuiApplication(argc, argv);
    }();
    (void)application;
}

void reportFrameShare(benchmark::State& state)
{
    // Seconds of work per frame over a 60 Hz frame's length (shown with an SI prefix: 30m is 3 %).
    state.counters["frameShare"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * frame60, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

struct Ghost {
    std::shared_ptr<FakeScreens> screens = std::make_shared<FakeScreens>();
    std::shared_ptr<FakeFrameTicker> ticker = std::make_shared<FakeFrameTicker>();
    double mediaClock = 0;
    double timestamp = 100;
    std::shared_ptr<CharacterController> controller;
    CharacterUI::GhostCharacterView view;
    Support::Subscription subscription;
    QImage image { 150, 200, QImage::Format_ARGB32_Premultiplied };
    bool repaint = false;

    explicit Ghost(const AppCore::CharacterState& state)
    {
        screens->list = { Screen { Rect(0, 0, 1440, 900), Rect(0, 25, 1440, 850) } };
        GhostDesktop desktop { std::make_shared<FakeGhostPanelFactory>(screens), screens, ticker,
            std::make_shared<FakeMainThreadTimers>(), std::make_shared<FakeReducedMotionSetting>(false),
            std::make_shared<Support::ManualMainQueue>() };
        controller = CharacterController::create(desktop, [this] { return mediaClock; });
        controller->deliveredLabel = std::string("Text Editor");
        controller->show({ 150, 200 });
        controller->render(state);
        view.onNeedsRepaint = [this] { repaint = true; };
        subscription = view.follow(controller->framePublisher());
    }

    void tick(double seconds)
    {
        timestamp += seconds;
        ticker->tick(timestamp);
    }

    // What the window does on a repaint: clear its backing image and draw the frame.
    void draw()
    {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        view.paint(painter, QSizeF(150, 200), 1);
    }
};

void BM_TickAndDrawListening(benchmark::State& state)
{
    ensureApplication();
    Ghost ghost(AppCore::CharacterState(AppCore::Activity::listening, AppCore::Mood::up, 0.6, 0.4));
    for (int i = 0; i < 240; ++i)
        ghost.tick(frame60);
    std::uint64_t n = 0;
    std::uint64_t drawn = 0;
    for (auto _ : state) {
        ++n;
        const double angle = 0.05 * static_cast<double>(n % 1000);
        ghost.screens->pointer = { 1300 + 120 * std::cos(angle), 450 + 120 * std::sin(angle) };
        ghost.tick(frame60);
        if (ghost.repaint) {
            ghost.repaint = false;
            ghost.draw();
            ++drawn;
        }
        benchmark::DoNotOptimize(ghost.image.constBits());
    }
    state.counters["drawn"] = static_cast<double>(drawn) / static_cast<double>(state.iterations());
    state.counters["cachedLayers"] = static_cast<double>(ghost.view.renderer().cachedLayerCount());
    reportFrameShare(state);
}
BENCHMARK(BM_TickAndDrawListening);

// Asleep the loop ticks 12 times a second; the cost is still given per 60 Hz frame's length,
// the unit of the goal.
void BM_TickAndDrawAsleep(benchmark::State& state)
{
    ensureApplication();
    Ghost ghost(AppCore::CharacterState(AppCore::Activity::sleeping, AppCore::Mood::neutral, 0, 0));
    for (int i = 0; i < 120; ++i)
        ghost.tick(1.0 / 12);
    std::uint64_t drawn = 0;
    for (auto _ : state) {
        ghost.tick(1.0 / 12);
        if (ghost.repaint) {
            ghost.repaint = false;
            ghost.draw();
            ++drawn;
        }
        benchmark::DoNotOptimize(ghost.image.constBits());
    }
    state.counters["drawn"] = static_cast<double>(drawn) / static_cast<double>(state.iterations());
    reportFrameShare(state);
}
BENCHMARK(BM_TickAndDrawAsleep);

// The drawing alone of one frame, every iteration, without the tick (listening and asleep).
void BM_DrawOnly(benchmark::State& state)
{
    ensureApplication();
    const bool asleep = state.range(0) != 0;
    Ghost ghost(asleep ? AppCore::CharacterState(AppCore::Activity::sleeping, AppCore::Mood::neutral, 0, 0)
                       : AppCore::CharacterState(AppCore::Activity::listening, AppCore::Mood::up, 0.6, 0.4));
    for (int i = 0; i < 240; ++i)
        ghost.tick(frame60);
    for (auto _ : state) {
        ghost.draw();
        benchmark::DoNotOptimize(ghost.image.constBits());
    }
    state.SetLabel(asleep ? "asleep" : "listening");
    reportFrameShare(state);
}
BENCHMARK(BM_DrawOnly)->Arg(0)->Arg(1);

// The floor: the same image cleared and a painter opened and closed on it, nothing drawn.
void BM_FloorClearedImage(benchmark::State& state)
{
    ensureApplication();
    QImage image(150, 200, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    reportFrameShare(state);
}
BENCHMARK(BM_FloorClearedImage);

} // namespace

int main(int argc, char** argv)
{
    return Bench::runSpecifiedBenchmarks(argc, argv);
}
