#include "DictationCore/FakePasteboard.h"

namespace DictationCore {

std::vector<Pasteboard::Item> FakePasteboard::items()
{
    std::lock_guard lock(mutex_);
    return items_;
}

std::optional<std::string> FakePasteboard::string()
{
    std::lock_guard lock(mutex_);
    for (const auto& item : items_) {
        for (const auto& representation : item) {
            if (representation.type == plainTextType || representation.type == "text/plain") {
                return representation.data;
            }
        }
    }
    return std::nullopt;
}

void FakePasteboard::clear()
{
    std::lock_guard lock(mutex_);
    items_.clear();
    changed();
}

bool FakePasteboard::setString(std::string_view text)
{
    std::lock_guard lock(mutex_);
    if (refusesStrings_) {
        return false;
    }
    items_ = { { { plainTextType, std::string(text) } } };
    changed();
    return true;
}

void FakePasteboard::writeItems(const std::vector<Item>& items)
{
    std::lock_guard lock(mutex_);
    items_ = items;
    changed();
}

std::int64_t FakePasteboard::changeCount()
{
    std::lock_guard lock(mutex_);
    return changeCount_;
}

std::shared_ptr<Pasteboard> FakePasteboard::primarySelection()
{
    return primary();
}

std::shared_ptr<FakePasteboard> FakePasteboard::primary()
{
    std::lock_guard lock(mutex_);
    if (isPrimary_) {
        return nullptr;
    }
    if (!primary_) {
        primary_ = std::make_shared<FakePasteboard>();
        primary_->isPrimary_ = true;
    }
    return primary_;
}

void FakePasteboard::copyFromElsewhere(std::vector<Item> items)
{
    std::lock_guard lock(mutex_);
    items_ = std::move(items);
    ++changeCount_;
}

void FakePasteboard::setRefusesStrings(bool refuses)
{
    std::lock_guard lock(mutex_);
    refusesStrings_ = refuses;
}

void FakePasteboard::setClipboardManager(bool present)
{
    std::lock_guard lock(mutex_);
    clipboardManager_ = present;
}

void FakePasteboard::setAskedForTargets(bool asked)
{
    std::lock_guard lock(mutex_);
    askedForTargets_ = asked;
}

bool FakePasteboard::waitUntilAskedForTargets(std::chrono::milliseconds)
{
    std::lock_guard lock(mutex_);
    return askedForTargets_;
}

void FakePasteboard::changed()
{
    ++changeCount_;
    if (clipboardManager_ && !items_.empty()) {
        ++changeCount_;
    }
}

} // namespace DictationCore
