// The notepads on a desktop of their own (Xvfb, OpenGL on llvmpipe): the time from dictation
// routed to the floating notepad to the notepad's first frame on screen, beside the first frame of
// an empty Qt Quick window of the panels' kind shown again, and the 60 Hz frames it spans
// ("frames_60Hz", goal: within 6); the share of a core an open notepad takes while left alone,
// beside an empty window's (goal: under 1 %); the memory an open notepad and an open
// call notepad add, beside such an empty window; and what 100 opens and closes of the notepad
// leave behind.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include "CharacterKit/FakeGhostDesktop.h"
#include "CorvelleApp/PanelWindows.h"
#include "CorvelleUI/PanelViews.h"
#include "CorvelleUI/Panels/CallNotepadPanel.h"
#include "CorvelleUI/Panels/NotepadNoteModel.h"
#include "CorvelleUI/Panels/NotepadPanel.h"
#include "CorvelleUI/QuickPanelHost.h"
#include "PanelsDesktop.h"
#include "Platform/CompositorMonitor.h"
#include "Platform/QtScreenList.h"
#include "ProcessRun.h"
#include "ResidentMemory.h"
#include "Store/MemoryStore.h"
#include "Support/Clock.h"
#include "Support/Executor.h"

namespace {

struct Run : PanelsApplication {
    std::shared_ptr<Store::MemoryStore> store = std::make_shared<Store::MemoryStore>();
    std::shared_ptr<Support::SystemClock> clock = std::make_shared<Support::SystemClock>();
    std::shared_ptr<Support::ThreadPoolExecutor> executor = std::make_shared<Support::ThreadPoolExecutor>(1);

    std::shared_ptr<CorvelleUI::NotepadPanel> notepad(std::shared_ptr<CorvelleUI::PanelHost> on)
    {
        return CorvelleUI::NotepadPanel::create({
            .host = std::move(on),
            .store = store,
            .requestTitle = nullptr,
            .insert = nullptr,
            .pasteboard = nullptr,
            .palette = [] { return CorvelleUI::HubPalette::day(); },
            .notice = nullptr,
            .onEditorPressed = nullptr,
            .screens = screens,
            .executor = executor,
            .clock = clock,
        });
    }
};

constexpr int idleBetweenShowsMs = 100;

ProcessRun<Run> processRun;

Run& run()
{
    return processRun.get();
}

enum class NextView { madeAhead, madeAtShow };

// Dictation routed to the closed notepad, whose window was made by an earlier note: the note is
// saved, the panel built and shown. A user's next take comes well after a close, so the event
// loop runs idle for 100 ms between a close and the next note, and the notepad's view for it is
// made then. With NextView::madeAtShow another view is made ahead instead, so the notepad's is
// made at its show, as it was before views were made ahead: the change's effect in the same run.
void routedTextToFirstFrame(benchmark::State& state, NextView next)
{
    auto& r = run();
    auto host = r.host();
    const auto notepad = r.notepad(host);
    notepad->appendDictation("warming the window");
    pumpFor(300);
    notepad->close();
    int take = 0;
    double callsMs = 0;
    double summedMs = 0;
    for (auto _ : state) {
        const double ms = toFirstFrame(*host, [&] {
            const auto start = std::chrono::steady_clock::now();
            notepad->appendDictation("Take " + std::to_string(++take) + ": send the numbers to the team.");
            callsMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        });
        summedMs += ms;
        state.SetIterationTime(ms / 1000);
        state.PauseTiming();
        notepad->close();
        if (next == NextView::madeAtShow) {
            host->prepare(QStringLiteral("CallNotepadView"));
        }
        QCoreApplication::processEvents();
        pumpFor(idleBetweenShowsMs);
        state.ResumeTiming();
    }
    // Of the first frame, what the routing and the show take on the UI thread before the event
    // loop runs again; the rest is the window system's mapping and the frame itself.
    state.counters["routing_and_show_ms"] = callsMs / static_cast<double>(state.iterations());
    countFrames(state, summedMs);
}

constexpr int idleNotepadMs = 3000;

// An open notepad holding a note, left alone for 3 s: the share of one core the process uses, as
// "core_pct". Goal: under 1 % of a core, as the ghost at rest.
void BM_OpenNotepadIdle(benchmark::State& state)
{
    auto& r = run();
    auto host = r.host();
    const auto notepad = r.notepad(host);
    notepad->appendDictation("Send the numbers to the team before Friday.");
    pumpFor(500);
    for (auto _ : state) {
        state.counters["core_pct"] = coreShareWhileIdle(idleNotepadMs);
        state.SetIterationTime(idleNotepadMs / 1000.0);
    }
    notepad->close();
    pumpFor(200);
}

// The floor: an empty window of the notepad's kind and size, open as long.
void BM_OpenEmptyWindowIdleFloor(benchmark::State& state)
{
    run();
    idleEmptyQuickWindow(state, QRect(400, 300, 420, 360), idleNotepadMs);
}

void BM_RoutedTextToNotepadFirstFrame(benchmark::State& state)
{
    routedTextToFirstFrame(state, NextView::madeAhead);
}

void BM_RoutedTextToNotepadFirstFrameViewMadeAtShow(benchmark::State& state)
{
    routedTextToFirstFrame(state, NextView::madeAtShow);
}

// The floor: an empty Qt Quick window of the notepad's kind and size, shown again.
void BM_EmptyQuickWindowFloor(benchmark::State& state)
{
    timeEmptyQuickWindows(state, QRect(400, 300, 420, 360), idleBetweenShowsMs);
}

// Memory of `count` windows opened by `open`, per window, after they settled.
template <class Open> double perWindowMB(int count, Open open)
{
    const double before = residentMB();
    open();
    pumpFor(1000);
    return (residentMB() - before) / count;
}

// Memory: eight empty panel-kind windows of the notepad's size and eight of the call notepad's,
// eight notepads and eight call notepads open at once; then 100 opens and closes of one notepad,
// against what its first cycle added.
void BM_MemoryPerOpenNotepad(benchmark::State& state)
{
    auto& r = run();
    constexpr int count = 8;
    for (auto _ : state) {
        std::vector<std::unique_ptr<QQuickWindow>> windows;
        const double floorMB = perWindowMB(count, [&] {
            for (int i = 0; i < count; ++i) {
                windows.push_back(emptyPanelKindWindow(QRect(20 + 30 * i, 20 + 30 * i, 420, 360)));
                windows.back()->show();
            }
        });
        // The call notepad's own floor: its plate is 300 × 200, not the notepad's 420 × 360.
        std::vector<std::unique_ptr<QQuickWindow>> smallWindows;
        const double callFloorMB = perWindowMB(count, [&] {
            for (int i = 0; i < count; ++i) {
                smallWindows.push_back(emptyPanelKindWindow(QRect(700 + 30 * i, 20 + 30 * i, 300, 200)));
                smallWindows.back()->show();
            }
        });
        std::vector<std::shared_ptr<CorvelleUI::NotepadPanel>> notepads;
        const double notepadMB = perWindowMB(count, [&] {
            for (int i = 0; i < count; ++i) {
                notepads.push_back(r.notepad(r.host()));
                notepads.back()->appendDictation("Open notepad " + std::to_string(i));
            }
        });
        std::vector<std::shared_ptr<CorvelleUI::CallNotepadPanel>> callNotes;
        const double callNotesMB = perWindowMB(count, [&] {
            for (int i = 0; i < count; ++i) {
                callNotes.push_back(CorvelleUI::CallNotepadPanel::create({ r.host(), r.timers, r.screens }));
                callNotes.back()->setText("Call notes " + std::to_string(i));
                callNotes.back()->show(CharacterKit::Rect(900, 100 + 40 * i, 150, 200));
            }
        });
        for (auto& notepad : notepads) {
            notepad->close();
        }
        for (auto& notes : callNotes) {
            notes->close();
        }
        notepads.clear();
        callNotes.clear();
        windows.clear();
        smallWindows.clear();
        pumpFor(500);

        const auto cycled = r.notepad(r.host());
        countCycleGrowth(state, [&](int i) {
            cycled->appendDictation("Cycle " + std::to_string(i));
            pumpFor(40);
            cycled->close();
            pumpFor(10);
        });
        state.counters["notepad_MB"] = notepadMB;
        state.counters["call_notepad_MB"] = callNotesMB;
        state.counters["floor_empty_window_MB"] = floorMB;
        state.counters["floor_call_notepad_size_MB"] = callFloorMB;
        state.counters["notepad_ratio"] = floorMB > 0 ? notepadMB / floorMB : 0;
        state.counters["call_notepad_ratio"] = callFloorMB > 0 ? callNotesMB / callFloorMB : 0;
        state.SetIterationTime(1);
    }
}

// What `open` adds per window, part by part, as counters named "<prefix>_<part>_MB".
template <class Open> void countBreakdown(benchmark::State& state, const std::string& prefix, int count, Open open)
{
    const MemorySnapshot before = memorySnapshot();
    open();
    pumpFor(1000);
    const MemorySnapshot after = memorySnapshot();
    const auto per = [&](double MemorySnapshot::*part) { return (after.*part - before.*part) / count; };
    state.counters[prefix + "_anonymous_MB"] = per(&MemorySnapshot::anonymousMB);
    state.counters[prefix + "_malloc_in_use_MB"] = per(&MemorySnapshot::heapInUseMB);
    state.counters[prefix + "_malloc_mapped_MB"] = per(&MemorySnapshot::heapMappedMB);
    state.counters[prefix + "_malloc_free_MB"] = per(&MemorySnapshot::heapFreeMB);
    state.counters[prefix + "_anonymous_outside_malloc_MB"]
        = (after.anonymousOutsideMallocMB() - before.anonymousOutsideMallocMB()) / count;
    state.counters[prefix + "_file_MB"] = per(&MemorySnapshot::fileMB);
    state.counters[prefix + "_shared_MB"] = per(&MemorySnapshot::sharedMB);
    state.counters[prefix + "_threads"] = static_cast<double>(after.threads - before.threads) / count;
}

// Where an open notepad's memory goes: eight empty panel-kind windows of the notepad's size;
// eight notepad views made without a window (the QML objects alone); eight notepads open. After
// one empty window and one notepad were shown and closed, so that what only the process's first
// Qt Quick window and first notepad cost is left out.
void BM_WhereAnOpenNotepadsMemoryGoes(benchmark::State& state)
{
    auto& r = run();
    constexpr int count = 8;
    {
        const auto window = emptyPanelKindWindow(QRect(20, 20, 420, 360));
        window->show();
        const auto notepad = r.notepad(r.host());
        notepad->appendDictation("Warm-up");
        pumpFor(500);
        notepad->close();
    }
    pumpFor(500);
    for (auto _ : state) {
        std::vector<std::unique_ptr<QQuickWindow>> windows;
        countBreakdown(state, "floor", count, [&] {
            for (int i = 0; i < count; ++i) {
                windows.push_back(emptyPanelKindWindow(QRect(20 + 30 * i, 20 + 30 * i, 420, 360)));
                windows.back()->show();
            }
        });

        QQmlComponent* view = r.views->component(QStringLiteral("NotepadPanelView"));
        std::vector<std::unique_ptr<QObject>> objects;
        std::vector<std::unique_ptr<CorvelleUI::NotepadNoteModel>> models;
        double makingMs = 0;
        countBreakdown(state, "view_objects", count, [&] {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < count; ++i) {
                models.push_back(std::make_unique<CorvelleUI::NotepadNoteModel>(
                    [i] { return "Open notepad " + std::to_string(i); }, [](std::string) {}));
                auto actions = std::make_unique<QObject>();
                QObject* made = view->createWithInitialProperties({
                    { QStringLiteral("actions"), QVariant::fromValue(actions.get()) },
                    { QStringLiteral("model"), QVariant::fromValue(models.back().get()) },
                    { QStringLiteral("title"), QStringLiteral("Open notepad") },
                });
                actions->setParent(made);
                actions.release();
                objects.emplace_back(made);
            }
            makingMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        });
        // What making one view costs the UI thread, a part of the notepad's first frame.
        state.counters["view_objects_make_ms"] = makingMs / count;
        objects.clear();
        models.clear();
        pumpFor(300);

        std::vector<std::shared_ptr<CorvelleUI::NotepadPanel>> notepads;
        countBreakdown(state, "notepad", count, [&] {
            for (int i = 0; i < count; ++i) {
                notepads.push_back(r.notepad(r.host()));
                notepads.back()->appendDictation("Open notepad " + std::to_string(i));
            }
        });
        for (auto& notepad : notepads) {
            notepad->close();
        }
        notepads.clear();
        windows.clear();
        pumpFor(500);
        state.SetIterationTime(1);
    }
}

} // namespace

BENCHMARK(BM_RoutedTextToNotepadFirstFrame)->Apply(timedPanelRuns);
BENCHMARK(BM_RoutedTextToNotepadFirstFrameViewMadeAtShow)->Apply(timedPanelRuns);
BENCHMARK(BM_EmptyQuickWindowFloor)->Apply(timedPanelRuns);
BENCHMARK(BM_OpenNotepadIdle)->UseManualTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_OpenEmptyWindowIdleFloor)->UseManualTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_MemoryPerOpenNotepad)->UseManualTime()->Iterations(1);
BENCHMARK(BM_WhereAnOpenNotepadsMemoryGoes)->UseManualTime()->Iterations(1);

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, processRun);
}
