#include "DictationCore/FakeFrontmostApplicationSource.h"

namespace DictationCore {

std::optional<FrontmostApplication> FakeFrontmostApplicationSource::frontmost()
{
    std::lock_guard lock(mutex_);
    ++reads_;
    return frontmost_;
}

Support::Subscription FakeFrontmostApplicationSource::observeActivation(
    std::function<void(const FrontmostApplication&)> listener)
{
    return listeners_.add(std::move(listener)).subscription;
}

void FakeFrontmostApplicationSource::setFrontmost(std::optional<FrontmostApplication> application)
{
    std::lock_guard lock(mutex_);
    frontmost_ = std::move(application);
}

void FakeFrontmostApplicationSource::activate(const FrontmostApplication& application)
{
    setFrontmost(application);
    listeners_.invokeAll(application);
}

std::size_t FakeFrontmostApplicationSource::frontmostReads() const
{
    std::lock_guard lock(mutex_);
    return reads_;
}

} // namespace DictationCore
