#include "CorvelleApp/Dictation/FakeFocusedFieldReader.h"

#include "Support/Text.h"

namespace CorvelleApp {

FakeFocusedFieldReader::FakeFocusedFieldReader()
    : FakeFocusedFieldReader(Setup {})
{
}

FakeFocusedFieldReader::FakeFocusedFieldReader(Setup setup)
    : setup_(std::move(setup))
{
}

void FakeFocusedFieldReader::record(std::string call)
{
    calls_.push_back(std::move(call));
}

bool FakeFocusedFieldReader::captureFocusedField()
{
    releaseField();
    std::lock_guard lock(mutex_);
    record("capture");
    captured_ = setup_.focused;
    return captured_;
}

void FakeFocusedFieldReader::releaseField()
{
    stopObserving();
    std::lock_guard lock(mutex_);
    record("release");
    captured_ = false;
}

std::optional<std::int64_t> FakeFocusedFieldReader::selectionLocation()
{
    std::lock_guard lock(mutex_);
    record("caret");
    if (!captured_ || !setup_.caretReadable) {
        return std::nullopt;
    }
    return setup_.caret.value_or(static_cast<std::int64_t>(Support::Text::codePoints(setup_.value).size()));
}

std::optional<std::int64_t> FakeFocusedFieldReader::characterCount()
{
    std::lock_guard lock(mutex_);
    record("count");
    if (!captured_ || !setup_.countReadable) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(Support::Text::codePoints(setup_.value).size());
}

std::optional<std::string> FakeFocusedFieldReader::fullValue()
{
    std::lock_guard lock(mutex_);
    record("value");
    if (!captured_ || !setup_.valueReadable) {
        return std::nullopt;
    }
    return setup_.value;
}

std::optional<std::string> FakeFocusedFieldReader::stringInRange(std::int64_t location, std::int64_t length)
{
    std::lock_guard lock(mutex_);
    record("range " + std::to_string(location) + "+" + std::to_string(length));
    ++rangeReads_;
    if (!captured_ || !setup_.rangesReadable || location < 0 || length < 0) {
        return std::nullopt;
    }
    const auto points = Support::Text::codePoints(setup_.value);
    if (static_cast<std::size_t>(location + length) > points.size()) {
        return std::nullopt;
    }
    return Support::Text::utf8(
        std::u32string_view(points).substr(static_cast<std::size_t>(location), static_cast<std::size_t>(length)));
}

bool FakeFocusedFieldReader::startObserving(std::function<void()> onValueChanged, std::function<void()> onFocusChanged)
{
    std::lock_guard lock(mutex_);
    record("startObserving");
    if (!captured_ || onValueChanged_ || onFocusChanged_) {
        return false;
    }
    onFocusChanged_ = std::move(onFocusChanged);
    if (setup_.valueObservable) {
        onValueChanged_ = std::move(onValueChanged);
    }
    return setup_.valueObservable;
}

void FakeFocusedFieldReader::stopObserving()
{
    std::lock_guard lock(mutex_);
    record("stopObserving");
    onValueChanged_ = nullptr;
    onFocusChanged_ = nullptr;
}

void FakeFocusedFieldReader::change(std::function<void(Setup&)> edit)
{
    std::lock_guard lock(mutex_);
    edit(setup_);
}

void FakeFocusedFieldReader::userEdits(std::string value)
{
    std::function<void()> handler;
    {
        std::lock_guard lock(mutex_);
        setup_.value = std::move(value);
        setup_.caret.reset();
        handler = onValueChanged_;
    }
    if (handler) {
        handler();
    }
}

void FakeFocusedFieldReader::moveFocus()
{
    std::function<void()> handler;
    {
        std::lock_guard lock(mutex_);
        handler = onFocusChanged_;
    }
    if (handler) {
        handler();
    }
}

bool FakeFocusedFieldReader::captured() const
{
    std::lock_guard lock(mutex_);
    return captured_;
}

bool FakeFocusedFieldReader::observing() const
{
    std::lock_guard lock(mutex_);
    return onValueChanged_ || onFocusChanged_;
}

std::vector<std::string> FakeFocusedFieldReader::calls() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

std::size_t FakeFocusedFieldReader::rangeReads() const
{
    std::lock_guard lock(mutex_);
    return rangeReads_;
}

} // namespace CorvelleApp
