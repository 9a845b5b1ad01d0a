#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "CorvelleApp/Dictation/FocusedFieldReading.h"

namespace CorvelleApp {

// A focused field in memory, for the insertion watcher's tests: its value and caret, which reads
// fail, whether edits can be observed, and the user's edits and focus moves. Thread-safe; the
// handlers are called on the thread of the test control that triggers them.
class FakeFocusedFieldReader final : public FocusedFieldReading {
public:
    struct Setup {
        std::string value;
        // Absent: at the end of the value.
        std::optional<std::int64_t> caret;
        bool focused = true;
        bool caretReadable = true;
        bool countReadable = true;
        bool rangesReadable = true;
        bool valueReadable = true;
        bool valueObservable = true;
    };

    FakeFocusedFieldReader();
    explicit FakeFocusedFieldReader(Setup setup);

    bool captureFocusedField() override;
    void releaseField() override;
    std::optional<std::int64_t> selectionLocation() override;
    std::optional<std::int64_t> characterCount() override;
    std::optional<std::string> fullValue() override;
    std::optional<std::string> stringInRange(std::int64_t location, std::int64_t length) override;
    bool startObserving(std::function<void()> onValueChanged, std::function<void()> onFocusChanged) override;
    void stopObserving() override;

    // --- Test controls ------------------------------------------------------------------------
    void change(std::function<void(Setup&)> edit);
    // The user edits the value (the caret goes to its end); observers hear of it.
    void userEdits(std::string value);
    // Another element of the field's application takes the focus.
    void moveFocus();
    bool captured() const;
    bool observing() const;
    // Every operation called, by name ("capture", "range 5+3", "stopObserving"…), in order.
    std::vector<std::string> calls() const;
    std::size_t rangeReads() const;

private:
    void record(std::string call);

    mutable std::mutex mutex_;
    Setup setup_;
    bool captured_ = false;
    std::function<void()> onValueChanged_;
    std::function<void()> onFocusChanged_;
    std::vector<std::string> calls_;
    std::size_t rangeReads_ = 0;
};

} // namespace CorvelleApp
