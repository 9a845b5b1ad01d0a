// The notepads on a desktop of their own (Xvfb, OpenGL on llvmpipe): the time from dictation
// routed to the floating notepad to the notepad's first frame on screen, beside the first frame of
// an empty Qt Quick window of the panels' kind shown again; the memory an open notepad and an open
// call notepad add, beside such an empty window; and what 100 opens and closes of the notepad
// leave behind.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include "CharacterKit/FakeGhostDesktop.h"
#include "CorvelleApp/PanelWindows.h"
#include "CorvelleUI/PanelViews.h"
#include "CorvelleUI/Panels/CallNotepadPanel.h"
#include "CorvelleUI/Panels/NotepadPanel.h"
#include "CorvelleUI/QuickPanelHost.h"
#include "PanelsDesktop.h"
#include "Platform/CompositorMonitor.h"
#include "Platform/QtScreenList.h"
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

Run& run()
{
    static Run instance;
    return instance;
}

// Dictation routed to the closed notepad, whose window was made by an earlier note: the note is
// saved, the panel built and shown.
void BM_RoutedTextToNotepadFirstFrame(benchmark::State& state)
{
    auto& r = run();
    auto host = r.host();
    const auto notepad = r.notepad(host);
    notepad->appendDictation("warming the window");
    pumpFor(300);
    notepad->close();
    int take = 0;
    for (auto _ : state) {
        const double ms = toFirstFrame(*host,
            [&] { notepad->appendDictation("Take " + std::to_string(++take) + ": send the numbers to the team."); });
        state.SetIterationTime(ms / 1000);
        state.PauseTiming();
        notepad->close();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// The floor: a new empty Qt Quick window of the notepad's size, shown.
void BM_EmptyQuickWindowFloor(benchmark::State& state)
{
    timeEmptyQuickWindows(state, QRect(400, 300, 420, 360));
}

// Memory of `count` windows opened by `open`, per window, after they settled.
template <class Open> double perWindowMB(int count, Open open)
{
    const double before = residentMB();
    open();
    pumpFor(1000);
    return (residentMB() - before) / count;
}

// Memory: eight empty Qt Quick windows, eight notepads and eight call notepads open at once;
// then 100 opens and closes of one notepad, against what its first cycle added.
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
        state.SetIterationTime(1);
    }
}

} // namespace

BENCHMARK(BM_RoutedTextToNotepadFirstFrame)->Apply(timedPanelRuns);
BENCHMARK(BM_EmptyQuickWindowFloor)->Apply(timedPanelRuns);
BENCHMARK(BM_MemoryPerOpenNotepad)->UseManualTime()->Iterations(1);
