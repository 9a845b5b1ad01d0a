#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DictationCore/AXTextInserter.h"
#include "DictationCore/DiagnosticLog.h"
#include "DictationCore/FakeAccessibilityTree.h"
#include "DictationCore/FakeFrontmostApplicationSource.h"
#include "DictationCore/FakeGlobalKeySource.h"
#include "DictationCore/FakeKeyEventSynthesizer.h"
#include "DictationCore/FakePasteboard.h"
#include "Support/Executor.h"

namespace DictationCoreTests {

// A sleeper that lets the manual clock's time pass at once: the code under test sees its waits
// pass without the test waiting.
class AdvancingSleeper final : public Support::Sleeper {
public:
    explicit AdvancingSleeper(std::shared_ptr<Support::ManualClock> clock)
        : clock_(std::move(clock))
    {
    }
    bool sleep(Support::Clock::Duration duration, std::stop_token stop) override
    {
        if (stop.stop_requested()) {
            return false;
        }
        clock_->advance(duration);
        return true;
    }

private:
    std::shared_ptr<Support::ManualClock> clock_;
};

struct RecordingDiagnosticLog final : DictationCore::DiagnosticLog {
    void log(std::string event, Fields fields) override
    {
        std::lock_guard lock(mutex);
        records.emplace_back(std::move(event), std::move(fields));
    }
    std::vector<std::pair<std::string, Fields>> all()
    {
        std::lock_guard lock(mutex);
        return records;
    }
    std::mutex mutex;
    std::vector<std::pair<std::string, Fields>> records;
};

// The fake desktop with one inserter on it; the test thread plays the UI thread.
struct DictationDesktop {
    DictationDesktop()
    {
        keys->connect(tree, pasteboard);
        inserter = std::make_shared<DictationCore::AXTextInserter>(DictationCore::AXTextInserter::Services { tree, keys,
            pasteboard, frontmost, globalKeys, diagnostics, clock, sleeper, mainQueue, background, executor });
    }

    // The active window: an application's identifier, its process (the one fake elements belong
    // to unless told otherwise) and the window.
    static constexpr std::uint32_t editorWindow = 0x400001;
    void front(std::optional<std::string> identifier,
        pid_t pid = DictationCore::FakeAccessibleElement::defaultProcessId, std::uint32_t window = editorWindow)
    {
        frontmost->setFrontmost(DictationCore::FrontmostApplication { std::move(identifier), pid, "app", window });
    }

    // The talk key goes down in the active window: the take starts there.
    void startTake() { inserter->primeFrontmostApp(); }
    // A take that starts in the application's window with `focused` (none: no element) focused.
    void startTakeIn(std::optional<std::string> identifier, std::shared_ptr<DictationCore::FakeAccessibleElement> focused)
    {
        front(std::move(identifier));
        startTake();
        tree->focus(std::move(focused));
    }

    // Lets `seconds` pass and runs whatever became due, on the background queue and then on the
    // main queue.
    void settle(double seconds)
    {
        clock->advance(std::chrono::round<Support::Clock::Duration>(std::chrono::duration<double>(seconds)));
        background->sync([] {});
        mainQueue->drain();
    }

    std::string lastPath()
    {
        auto records = diagnostics->all();
        for (auto it = records.rbegin(); it != records.rend(); ++it) {
            if (it->first == "insert") {
                return it->second.back().second;
            }
        }
        return "";
    }

    std::shared_ptr<Support::ManualClock> clock = std::make_shared<Support::ManualClock>();
    std::shared_ptr<AdvancingSleeper> sleeper = std::make_shared<AdvancingSleeper>(clock);
    std::shared_ptr<DictationCore::FakeAccessibilityTree> tree
        = std::make_shared<DictationCore::FakeAccessibilityTree>();
    std::shared_ptr<DictationCore::FakeKeyEventSynthesizer> keys
        = std::make_shared<DictationCore::FakeKeyEventSynthesizer>();
    std::shared_ptr<DictationCore::FakePasteboard> pasteboard = std::make_shared<DictationCore::FakePasteboard>();
    std::shared_ptr<DictationCore::FakeFrontmostApplicationSource> frontmost
        = std::make_shared<DictationCore::FakeFrontmostApplicationSource>();
    std::shared_ptr<DictationCore::FakeGlobalKeySource> globalKeys
        = std::make_shared<DictationCore::FakeGlobalKeySource>();
    std::shared_ptr<RecordingDiagnosticLog> diagnostics = std::make_shared<RecordingDiagnosticLog>();
    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::shared_ptr<Support::SerialQueue> background = std::make_shared<Support::SerialQueue>("test.dictation", clock);
    std::shared_ptr<Support::InlineExecutor> executor = std::make_shared<Support::InlineExecutor>();
    std::shared_ptr<DictationCore::AXTextInserter> inserter;
};

} // namespace DictationCoreTests
