#pragma once

#include <mutex>

#include "DictationCore/FrontmostApplicationSource.h"
#include "Support/CallbackList.h"

namespace DictationCore {

// A frontmost application set by tests and the smoke harness. Thread-safe; `activate` calls the
// listeners on the calling thread, which plays the UI thread.
class FakeFrontmostApplicationSource final : public FrontmostApplicationSource {
public:
    std::optional<FrontmostApplication> frontmost() override;
    Support::Subscription observeActivation(std::function<void(const FrontmostApplication&)> listener) override;

    // Changes what `frontmost` answers without telling the listeners.
    void setFrontmost(std::optional<FrontmostApplication> application);
    // Brings the application to the front and tells the listeners.
    void activate(const FrontmostApplication& application);
    std::size_t frontmostReads() const;

private:
    mutable std::mutex mutex_;
    std::optional<FrontmostApplication> frontmost_;
    std::size_t reads_ = 0;
    Support::CallbackList<FrontmostApplication> listeners_;
};

} // namespace DictationCore
