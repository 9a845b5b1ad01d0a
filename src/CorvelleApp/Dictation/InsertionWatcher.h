#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AppCore/CorrectionPairExtractor.h"
#include "Support/SerialQueue.h"

namespace Support {
class MainQueue;
}

namespace CorvelleApp {

class FocusedFieldReading;

// Watches the focused field for a while after each dictated insert, to learn what the user
// corrects there: once the edits settle (or the window closes), the dictated text is compared
// with what the field holds around it and the corrections go to `onPairs`. It reads the field
// only through the reader and never writes to it.
//
// The state machine runs on `queue` (a serial queue of its own, which is also the reader's event
// queue), and so do every reader call and the four timers, as delayed work on the queue's clock.
// `watchInsert` may be called from any thread and hands over to the queue; `onPairs` is called on
// the UI thread through `mainQueue`. Lengths count code points, the unit of the reader.
class InsertionWatcher : public std::enable_shared_from_this<InsertionWatcher> {
public:
    struct Config {
        double settleSeconds = 1.0;
        double editSettleSeconds = 4.0;
        double pollSeconds = 1.5;
        double windowSeconds = 120.0;
        std::int64_t padChars = 80;
        std::int64_t fallbackValueCap = 20000;
    };
    enum class State { idle, settling, watching };
    using PairsHandler = std::function<void(const std::vector<AppCore::CorrectionPair>&)>;

    static std::shared_ptr<InsertionWatcher> create(std::shared_ptr<FocusedFieldReading> reader, Config config,
        std::shared_ptr<Support::SerialQueue> queue, std::shared_ptr<Support::MainQueue> mainQueue);
    ~InsertionWatcher();
    InsertionWatcher(const InsertionWatcher&) = delete;
    InsertionWatcher& operator=(const InsertionWatcher&) = delete;

    // Starts watching a new insert (closing the window of the previous one first).
    void watchInsert(std::string text);
    // On the UI thread: receives the non-empty pairs of each closed window.
    void setOnPairs(PairsHandler onPairs);

    // On the watcher's queue only (tests reach it through `queue()->sync`).
    State state() const { return state_; }
    const std::shared_ptr<Support::SerialQueue>& queue() const { return queue_; }

private:
    struct Range {
        std::int64_t location = 0;
        std::int64_t length = 0;
    };
    InsertionWatcher(std::shared_ptr<FocusedFieldReading> reader, Config config,
        std::shared_ptr<Support::SerialQueue> queue, std::shared_ptr<Support::MainQueue> mainQueue);

    // On the queue from here on.
    void begin(const std::string& text);
    void arm();
    std::optional<Range> locate(std::int64_t caret, std::int64_t count);
    void valueChanged();
    void focusChanged();
    void pollTick();
    void windowOver();
    void editSettled();
    void closeWindow();
    void reset();
    std::optional<std::vector<AppCore::CorrectionPair>> extractPairs();
    void emit(std::vector<AppCore::CorrectionPair> pairs);

    // Runs `reaction` on the queue for the window that is open now, and for no later one.
    std::function<void()> forThisWindow(void (InsertionWatcher::*reaction)());
    Support::ScheduledWork after(double seconds, void (InsertionWatcher::*reaction)());
    static void stop(std::optional<Support::ScheduledWork>& timer);

    const std::shared_ptr<FocusedFieldReading> reader_;
    const Config config_;
    const std::shared_ptr<Support::SerialQueue> queue_;
    const std::shared_ptr<Support::MainQueue> mainQueue_;

    State state_ = State::idle;
    std::optional<Support::ScheduledWork> settleTimer_;
    std::optional<Support::ScheduledWork> editSettleTimer_;
    std::optional<Support::ScheduledWork> pollTimer_;
    std::optional<Support::ScheduledWork> windowTimer_;
    bool sawChange_ = false;
    std::string dictated_;
    std::int64_t dictatedLength_ = 0;
    Range anchor_;
    // Counts the windows, so that a reaction of a closed one (an edit reported late) is dropped.
    std::uint64_t window_ = 0;

    // UI thread only.
    PairsHandler onPairs_;
};

} // namespace CorvelleApp
