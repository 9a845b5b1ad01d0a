// The insertion watcher's reads of a 20 000-character GTK field on a private desktop (Xvfb with
// the accessibility bus): the arming reads (caret, count, the exact read that locates the
// inserted text, the padded read around it) and one extraction, each through the focused-field
// reader from the watcher's own thread, beside the same bare libatspi calls on the same field in
// the same run (the floor).
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include <atspi/atspi.h>

#include "AppCore/CorrectionPairExtractor.h"
#include "CorvelleApp/Dictation/AXFocusedFieldReader.h"
#include "FailingRuns.h"
#include "Platform/AtspiAccessibilityTree.h"
#include "Platform/AtspiElement.h"
#include "Platform/AtspiThread.h"
#include "Platform/DesktopTestTools.h"
#include "Platform/X11FrontmostApplicationSource.h"
#include "PrivateServices.h"
#include "Support/SerialQueue.h"

// libatspi's own handle for an element named by its application's bus name and object path.
// Exported by the library, not declared in its headers.
extern "C" AtspiAccessible* _atspi_ref_accessible(const char* app, const char* path);

namespace {

using Clock = std::chrono::steady_clock;

const std::string sentence = "send the update to quorrela by friday";
constexpr long fieldLength = 20000;
constexpr long sentenceLength = 37;
constexpr long pad = 80;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Field {
    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::shared_ptr<Platform::X11FrontmostApplicationSource> frontmost
        = std::make_shared<Platform::X11FrontmostApplicationSource>(mainQueue);
    std::shared_ptr<Platform::AtspiAccessibilityTree> tree
        = std::make_shared<Platform::AtspiAccessibilityTree>(mainQueue, frontmost);
    std::shared_ptr<Support::SerialQueue> queue = std::make_shared<Support::SerialQueue>("bench.dictwatch");
    std::shared_ptr<CorvelleApp::AXFocusedFieldReader> reader
        = std::make_shared<CorvelleApp::AXFocusedFieldReader>(tree, frontmost, queue);
    PlatformTests::TestTextWindow window { PlatformTests::TestTextWindow::Toolkit::gtk };
    std::shared_ptr<Platform::AtspiElement> element;
    std::string value = std::string(fieldLength - sentenceLength - 1, 'x') + " " + sentence;
    bool ready = false;

    Field()
    {
        if (!window.waitUntilFocused()) {
            return;
        }
        PlatformTests::waitUntil(
            [&] {
                element = std::dynamic_pointer_cast<Platform::AtspiElement>(tree->focusedElement());
                return element != nullptr;
            },
            std::chrono::seconds(10), [this] { mainQueue->drain(); });
        if (!element) {
            return;
        }
        element->setMessagingTimeout(5);
        ready = element->setValue(value) && window.waitForText(value) == value
            && queue->sync([this] { return reader->captureFocusedField(); })
            // The caret at the end, where an insert leaves it.
            && PlatformTests::waitUntil([&] {
                   PlatformTests::pressKey("End");
                   PlatformTests::releaseKey("End");
                   return queue->sync([this] { return reader->selectionLocation(); }) == fieldLength;
               });
    }

    // Runs `work` on the watcher's queue, timed there.
    template <class Work> double onQueue(Work work)
    {
        return queue->sync([&] {
            const auto start = Clock::now();
            benchmark::DoNotOptimize(work());
            return secondsSince(start);
        });
    }
    // Runs `work` with libatspi's text interface of the same field, on this thread, timed here.
    template <class Work> double bare(Work work)
    {
        static const bool initialised = atspi_init() <= 1; // 1: already initialised
        if (!initialised) {
            return 0;
        }
        atspi_set_timeout(5000, 5000);
        const auto& reference = element->reference();
        AtspiAccessible* accessible = _atspi_ref_accessible(reference.busName.c_str(), reference.path.c_str());
        AtspiText* text = accessible != nullptr ? atspi_accessible_get_text_iface(accessible) : nullptr;
        if (text == nullptr) {
            if (accessible != nullptr) {
                g_object_unref(accessible);
            }
            return 0;
        }
        const auto start = Clock::now();
        benchmark::DoNotOptimize(work(text));
        const double seconds = secondsSince(start);
        g_object_unref(text);
        g_object_unref(accessible);
        return seconds;
    }
};

std::unique_ptr<Field> theField;

Field& field()
{
    if (!theField) {
        theField = std::make_unique<Field>();
    }
    return *theField;
}

gint bareCaret(AtspiText* text)
{
    return atspi_text_get_caret_offset(text, nullptr);
}
gint bareCount(AtspiText* text)
{
    return atspi_text_get_character_count(text, nullptr);
}
std::string bareRange(AtspiText* text, long start, long end)
{
    gchar* read = atspi_text_get_text(text, static_cast<gint>(start), static_cast<gint>(end), nullptr);
    std::string copy = read != nullptr ? read : "";
    g_free(read);
    return copy;
}

template <class Measure> void measure(benchmark::State& state, Measure once)
{
    auto& f = field();
    if (!f.ready) {
        state.SkipWithError("no 20 000-character GTK field");
        return;
    }
    for (auto _ : state) {
        state.SetIterationTime(once(f));
    }
}

// Caret, count and the exact read at caret − length: what arming reads to place the text.
void BM_ArmingReads_Reader(benchmark::State& state)
{
    measure(state, [](Field& f) {
        return f.onQueue([&] {
            const auto caret = f.reader->selectionLocation();
            const auto count = f.reader->characterCount();
            return caret && count && f.reader->stringInRange(*caret - sentenceLength, sentenceLength) == sentence;
        });
    });
}
void BM_ArmingReads_Floor(benchmark::State& state)
{
    measure(state, [](Field& f) {
        return f.bare([](AtspiText* text) {
            const long caret = bareCaret(text);
            const long count = bareCount(text);
            return count > 0 && bareRange(text, caret - sentenceLength, caret) == sentence;
        });
    });
}

// The padded read: 80 characters on each side of where the text was expected.
void BM_PaddedRead_Reader(benchmark::State& state)
{
    measure(state, [](Field& f) {
        return f.onQueue([&] {
            const long lo = fieldLength - sentenceLength - pad;
            return f.reader->stringInRange(lo, fieldLength - lo).has_value();
        });
    });
}
void BM_PaddedRead_Floor(benchmark::State& state)
{
    measure(state, [](Field& f) {
        return f.bare([](AtspiText* text) { return bareRange(text, fieldLength - sentenceLength - pad, fieldLength); });
    });
}

// One extraction: the count, the region around the anchor, and the comparison.
void BM_Extraction_Reader(benchmark::State& state)
{
    measure(state, [](Field& f) {
        return f.onQueue([&] {
            const auto count = f.reader->characterCount();
            const long lo = fieldLength - sentenceLength - pad;
            const auto region = count ? f.reader->stringInRange(lo, *count - lo) : std::nullopt;
            return region && AppCore::CorrectionPairExtractor::extractAnchored(sentence, *region).located;
        });
    });
}
void BM_Extraction_Floor(benchmark::State& state)
{
    measure(state, [](Field& f) {
        return f.bare([](AtspiText* text) {
            const long count = bareCount(text);
            const long lo = fieldLength - sentenceLength - pad;
            return AppCore::CorrectionPairExtractor::extractAnchored(sentence, bareRange(text, lo, count)).located;
        });
    });
}

#define WATCHER_BENCHMARK(name)                                                                                        \
    BENCHMARK(name)                                                                                                    \
        ->UseManualTime()                                                                                              \
        ->Unit(benchmark::kMicrosecond)                                                                                \
        ->Iterations(100)                                                                                              \
        ->Repetitions(5)                                                                                               \
        ->ReportAggregatesOnly(true)

WATCHER_BENCHMARK(BM_ArmingReads_Floor);
WATCHER_BENCHMARK(BM_ArmingReads_Reader);
WATCHER_BENCHMARK(BM_PaddedRead_Floor);
WATCHER_BENCHMARK(BM_PaddedRead_Reader);
WATCHER_BENCHMARK(BM_Extraction_Floor);
WATCHER_BENCHMARK(BM_Extraction_Reader);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    const auto folder = startPrivateServices(CORVELLE_TEST_SERVICES_SCRIPT, "desktop");
    Bench::FailureNotingReporter reporter;
    const auto ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    theField.reset();
    stopPrivateServices(CORVELLE_TEST_SERVICES_SCRIPT, folder);
    return Bench::exitStatus(ran, reporter.failed());
}
