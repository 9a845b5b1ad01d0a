#include "CorvelleApp/Dictation/AXFocusedFieldReader.h"

#include "DictationCore/AccessibilityTree.h"
#include "DictationCore/FrontmostApplicationSource.h"
#include "Support/SerialQueue.h"
#include "Support/Text.h"

namespace CorvelleApp {

using DictationCore::AccessibilityTree;
using DictationCore::AccessibleElement;

// What the tree's listeners hand to the event queue: the handlers of one observation, dropped
// when it ends.
struct AXFocusedFieldReader::Observation {
    std::shared_ptr<AccessibleElement> element;
    pid_t pid = 0;
    std::function<void()> onValueChanged;
    std::function<void()> onFocusChanged;

    std::mutex mutex;
    bool active = true;

    std::function<void()> handler(std::function<void()> Observation::*which)
    {
        std::lock_guard lock(mutex);
        return active ? this->*which : nullptr;
    }
    void end()
    {
        std::lock_guard lock(mutex);
        active = false;
        onValueChanged = nullptr;
        onFocusChanged = nullptr;
    }
};

AXFocusedFieldReader::AXFocusedFieldReader(std::shared_ptr<AccessibilityTree> tree,
    std::shared_ptr<DictationCore::FrontmostApplicationSource> frontmost, std::shared_ptr<Support::SerialQueue> events)
    : tree_(std::move(tree))
    , frontmost_(std::move(frontmost))
    , events_(std::move(events))
{
}

AXFocusedFieldReader::~AXFocusedFieldReader()
{
    stopObserving();
}

bool AXFocusedFieldReader::captureFocusedField()
{
    releaseField();
    auto focused = tree_->focusedElement();
    if (!focused && frontmost_) {
        const auto application = frontmost_->frontmost();
        if (!application || !application->processId) {
            return false;
        }
        tree_->setApplicationHint(*application->processId, AccessibilityTree::ApplicationHint::manualAccessibility);
        focused = tree_->focusedElement();
    }
    if (!focused) {
        return false;
    }
    const auto pid = focused->processId();
    if (!pid) {
        return false;
    }
    tree_->setApplicationHint(*pid, AccessibilityTree::ApplicationHint::manualAccessibility);
    std::lock_guard lock(mutex_);
    element_ = std::move(focused);
    pid_ = *pid;
    return true;
}

void AXFocusedFieldReader::releaseField()
{
    stopObserving();
    std::lock_guard lock(mutex_);
    element_.reset();
    pid_ = 0;
}

std::shared_ptr<AccessibleElement> AXFocusedFieldReader::captured() const
{
    std::lock_guard lock(mutex_);
    return element_;
}

pid_t AXFocusedFieldReader::processId() const
{
    std::lock_guard lock(mutex_);
    return pid_;
}

std::optional<std::int64_t> AXFocusedFieldReader::selectionLocation()
{
    const auto element = captured();
    if (!element) {
        return std::nullopt;
    }
    const auto range = element->selectedRange();
    if (!range) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(range->location);
}

std::optional<std::int64_t> AXFocusedFieldReader::characterCount()
{
    const auto element = captured();
    if (!element) {
        return std::nullopt;
    }
    if (const auto count = element->characterCount()) {
        return static_cast<std::int64_t>(*count);
    }
    const auto value = element->value();
    if (!value) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(Support::Text::codePoints(*value).size());
}

std::optional<std::string> AXFocusedFieldReader::fullValue()
{
    const auto element = captured();
    return element ? element->value() : std::nullopt;
}

std::optional<std::string> AXFocusedFieldReader::stringInRange(std::int64_t location, std::int64_t length)
{
    const auto element = captured();
    if (!element || location < 0 || length < 0) {
        return std::nullopt;
    }
    if (length == 0) {
        return std::string();
    }
    if (auto read = element->text(static_cast<std::size_t>(location), static_cast<std::size_t>(length))) {
        return read;
    }
    const auto value = element->value();
    if (!value) {
        return std::nullopt;
    }
    const auto points = Support::Text::codePoints(*value);
    if (static_cast<std::uint64_t>(location) + static_cast<std::uint64_t>(length) > points.size()) {
        return std::nullopt;
    }
    return Support::Text::utf8(
        std::u32string_view(points).substr(static_cast<std::size_t>(location), static_cast<std::size_t>(length)));
}

bool AXFocusedFieldReader::startObserving(std::function<void()> onValueChanged, std::function<void()> onFocusChanged)
{
    std::shared_ptr<Observation> observation;
    {
        std::lock_guard lock(mutex_);
        if (!element_ || observation_) {
            return false;
        }
        observation = std::make_shared<Observation>();
        observation->element = element_;
        observation->pid = pid_;
        observation->onValueChanged = std::move(onValueChanged);
        observation->onFocusChanged = std::move(onFocusChanged);
    }
    const std::weak_ptr<Observation> weak = observation;
    auto value = tree_->observeValue(observation->element, [weak, events = events_] {
        events->async([weak] {
            if (const auto alive = weak.lock()) {
                if (const auto handler = alive->handler(&Observation::onValueChanged)) {
                    handler();
                }
            }
        });
    });
    auto focus = tree_->observeFocus([weak, events = events_](const std::shared_ptr<AccessibleElement>& focused) {
        if (!focused) {
            return;
        }
        events->async([weak, focused] {
            const auto alive = weak.lock();
            if (!alive || focused->isSameElement(*alive->element) || focused->processId() != alive->pid) {
                return;
            }
            if (const auto handler = alive->handler(&Observation::onFocusChanged)) {
                handler();
            }
        });
    });
    const bool observesValue = value.isActive();
    if (!observesValue && !focus.isActive()) {
        return false;
    }
    std::lock_guard lock(mutex_);
    observation_ = std::move(observation);
    valueSubscription_ = std::move(value);
    focusSubscription_ = std::move(focus);
    return observesValue;
}

void AXFocusedFieldReader::stopObserving()
{
    std::shared_ptr<Observation> observation;
    Support::Subscription value;
    Support::Subscription focus;
    {
        std::lock_guard lock(mutex_);
        observation = std::move(observation_);
        value = std::move(valueSubscription_);
        focus = std::move(focusSubscription_);
    }
    if (observation) {
        observation->end();
    }
    value.cancel();
    focus.cancel();
}

} // namespace CorvelleApp
