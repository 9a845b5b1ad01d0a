#pragma once

#include <memory>
#include <mutex>

#include "DictationCore/Pasteboard.h"

namespace DictationCore {

// An in-memory clipboard (and primary selection) for tests and the smoke harness. Thread-safe.
class FakePasteboard final : public Pasteboard {
public:
    static constexpr const char* plainTextType = "text/plain;charset=utf-8";

    std::vector<Item> items() override;
    std::optional<std::string> string() override;
    void clear() override;
    bool setString(std::string_view text) override;
    void writeItems(const std::vector<Item>& items) override;
    std::int64_t changeCount() override;
    // A fake primary selection of its own, made on first use (none for the primary itself).
    std::shared_ptr<Pasteboard> primarySelection() override;
    std::shared_ptr<FakePasteboard> primary();

    // --- Test controls ------------------------------------------------------------------------
    // Another program copies something (the count moves on).
    void copyFromElsewhere(std::vector<Item> items);
    void setRefusesStrings(bool refuses);
    // With a clipboard manager, every write of ours is followed at once by the manager taking
    // the selection over with the same contents: one more change that is not a new content.
    void setClipboardManager(bool present);
    // Whether another program asks what a string we set offers (a terminal enabling its paste).
    void setAskedForTargets(bool asked);
    bool waitUntilAskedForTargets(std::chrono::milliseconds limit) override;

private:
    mutable std::mutex mutex_;
    std::vector<Item> items_;
    std::int64_t changeCount_ = 0;
    bool refusesStrings_ = false;
    bool clipboardManager_ = false;
    bool askedForTargets_ = false;
    bool isPrimary_ = false;
    std::shared_ptr<FakePasteboard> primary_;
    void changed();
};

} // namespace DictationCore
