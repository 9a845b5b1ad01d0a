#include "DictationCore/FakeAccessibilityTree.h"

#include <algorithm>
#include <utility>

#include "Support/Text.h"

namespace DictationCore {

std::shared_ptr<FakeAccessibleElement> FakeAccessibleElement::make(Setup setup)
{
    return std::make_shared<FakeAccessibleElement>(std::move(setup));
}

std::shared_ptr<FakeAccessibleElement> FakeAccessibleElement::textField(std::string value)
{
    return make({ .role = "AXTextField", .value = std::move(value), .settable = true, .singleLine = true });
}

std::shared_ptr<FakeAccessibleElement> FakeAccessibleElement::textArea(std::string value)
{
    return make({ .role = "AXTextArea", .value = std::move(value), .settable = true });
}

std::shared_ptr<FakeAccessibleElement> FakeAccessibleElement::terminalScreen(std::string value)
{
    return make({ .role = "AXTextArea", .value = std::move(value), .settable = true, .terminal = true });
}

std::shared_ptr<FakeAccessibleElement> FakeAccessibleElement::secureField()
{
    // Password fields hide their text from readers.
    return make(
        { .role = "AXTextField", .subrole = "AXSecureTextField", .value = "", .settable = true, .valueHidden = true });
}

std::shared_ptr<FakeAccessibleElement> FakeAccessibleElement::webArea(bool settable)
{
    return make({ .role = "AXWebArea",
        .value = settable ? std::optional<std::string>("") : std::nullopt,
        .settable = settable });
}

std::shared_ptr<FakeAccessibleElement> FakeAccessibleElement::widget(std::string role, bool settable)
{
    return make({ .role = std::move(role), .value = std::nullopt, .settable = settable });
}

FakeAccessibleElement::FakeAccessibleElement(Setup setup)
    : setup_(std::move(setup))
{
}

void FakeAccessibleElement::setMessagingTimeout(double seconds)
{
    std::lock_guard lock(mutex_);
    ++calls_;
    timeout_ = seconds;
}

std::optional<std::string> FakeAccessibleElement::role()
{
    std::lock_guard lock(mutex_);
    ++calls_;
    return setup_.role;
}

std::optional<std::string> FakeAccessibleElement::subrole()
{
    std::lock_guard lock(mutex_);
    ++calls_;
    return setup_.subrole;
}

std::optional<std::string> FakeAccessibleElement::value()
{
    std::lock_guard lock(mutex_);
    ++calls_;
    ++valueReads_;
    if (setup_.valueHidden || (setup_.readableOnlyAfterWrite && !written_)
        || (setup_.unreadableAfterWrite && written_)) {
        return std::nullopt;
    }
    if (staleLeft_ > 0) {
        --staleLeft_;
        return staleValue_;
    }
    return setup_.value;
}

bool FakeAccessibleElement::isValueSettable()
{
    std::lock_guard lock(mutex_);
    ++calls_;
    return setup_.settable;
}

AccessibleElement::Attributes FakeAccessibleElement::attributes()
{
    auto read = AccessibleElement::attributes();
    std::lock_guard lock(mutex_);
    read.terminal = setup_.terminal;
    read.singleLine = setup_.singleLine;
    return read;
}

std::optional<pid_t> FakeAccessibleElement::processId()
{
    std::lock_guard lock(mutex_);
    ++calls_;
    return setup_.processId;
}

std::optional<AccessibleElement::Range> FakeAccessibleElement::selectedRange()
{
    std::lock_guard lock(mutex_);
    ++calls_;
    if (!setup_.value || setup_.valueHidden) {
        return std::nullopt;
    }
    return Range { caretLocked(), 0 };
}

std::size_t FakeAccessibleElement::caretLocked() const
{
    const auto length = Support::Text::codePoints(setup_.value.value_or("")).size();
    return std::min(caret_.value_or(length), length);
}

std::optional<std::size_t> FakeAccessibleElement::characterCount()
{
    std::lock_guard lock(mutex_);
    ++calls_;
    if (!setup_.value) {
        return std::nullopt;
    }
    return Support::Text::codePoints(*setup_.value).size();
}

bool FakeAccessibleElement::setValue(std::string_view text)
{
    {
        std::lock_guard lock(mutex_);
        ++calls_;
        if (!setup_.acceptsWrites) {
            return false;
        }
        written_ = true;
        if (!setup_.writesLand) {
            return true;
        }
        staleValue_ = setup_.value;
        staleLeft_ = setup_.staleReadsAfterWrite;
        setup_.value = std::string(text);
        caret_.reset();
    }
    valueListeners_.invokeAll();
    return true;
}

bool FakeAccessibleElement::setSelectedText(std::string_view text)
{
    return insertAt(text, std::nullopt);
}

AccessibleElement::SelectedTextWrite FakeAccessibleElement::writeSelectedText(std::string_view text)
{
    return writeAt(text, std::nullopt);
}

AccessibleElement::SelectedTextWrite FakeAccessibleElement::writeText(
    std::string_view text, const InsertionPoint& point)
{
    return writeAt(text, point);
}

AccessibleElement::SelectedTextWrite FakeAccessibleElement::writeAt(
    std::string_view text, const std::optional<InsertionPoint>& point)
{
    SelectedTextWrite write;
    write.before = value();
    std::optional<std::size_t> offset;
    if (point && write.before == point->expectedValue) {
        offset = point->offset;
    }
    {
        std::lock_guard lock(mutex_);
        write.insertedAt = offset.value_or(caretLocked());
    }
    write.accepted = insertAt(text, offset);
    if (write.accepted && setup_.writeAnswerLost) {
        write.accepted = false;
        write.answered = false;
    }
    if (write.accepted) {
        write.after = value();
    }
    return write;
}

bool FakeAccessibleElement::insertAt(std::string_view text, std::optional<std::size_t> offset)
{
    {
        std::lock_guard lock(mutex_);
        ++calls_;
        writes_.emplace_back(text);
        if (!setup_.acceptsWrites) {
            return false;
        }
        written_ = true;
        if (!setup_.writesLand) {
            return true;
        }
        staleValue_ = setup_.value;
        staleLeft_ = setup_.staleReadsAfterWrite;
        insertLocked(text, offset.value_or(caretLocked()));
    }
    valueListeners_.invokeAll();
    return true;
}

void FakeAccessibleElement::insertLocked(std::string_view text, std::size_t offset)
{
    auto points = Support::Text::codePoints(setup_.value.value_or(""));
    const auto inserted = Support::Text::codePoints(text);
    offset = std::min(offset, points.size());
    const bool caretAtEnd = !caret_;
    points.insert(points.begin() + static_cast<std::ptrdiff_t>(offset), inserted.begin(), inserted.end());
    setup_.value = Support::Text::utf8(points);
    // A caret at the end stays at the end; one placed in the text moves past the insert.
    if (!caretAtEnd) {
        caret_ = offset + inserted.size();
    }
}

std::shared_ptr<AccessibleElement> FakeAccessibleElement::parent()
{
    std::lock_guard lock(mutex_);
    ++calls_;
    return parent_.lock();
}

std::vector<std::shared_ptr<AccessibleElement>> FakeAccessibleElement::children()
{
    std::lock_guard lock(mutex_);
    ++calls_;
    return { children_.begin(), children_.end() };
}

bool FakeAccessibleElement::isSameElement(const AccessibleElement& other) const
{
    return this == &other;
}

void FakeAccessibleElement::addChild(const std::shared_ptr<FakeAccessibleElement>& child)
{
    {
        std::lock_guard lock(child->mutex_);
        child->parent_ = weak_from_this();
    }
    std::lock_guard lock(mutex_);
    children_.push_back(child);
}

void FakeAccessibleElement::receiveText(std::string_view text)
{
    {
        std::lock_guard lock(mutex_);
        written_ = true;
        insertLocked(text, caretLocked());
    }
    valueListeners_.invokeAll();
}

void FakeAccessibleElement::placeCaret(std::optional<std::size_t> offset)
{
    std::lock_guard lock(mutex_);
    caret_ = offset;
}

void FakeAccessibleElement::setTrueValue(std::optional<std::string> value)
{
    {
        std::lock_guard lock(mutex_);
        setup_.value = std::move(value);
        caret_.reset();
    }
    valueListeners_.invokeAll();
}

std::optional<std::string> FakeAccessibleElement::trueValue() const
{
    std::lock_guard lock(mutex_);
    return setup_.value;
}

std::vector<std::string> FakeAccessibleElement::selectedTextWrites() const
{
    std::lock_guard lock(mutex_);
    return writes_;
}

std::size_t FakeAccessibleElement::valueReads() const
{
    std::lock_guard lock(mutex_);
    return valueReads_;
}

std::size_t FakeAccessibleElement::callCount() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

double FakeAccessibleElement::lastMessagingTimeout() const
{
    std::lock_guard lock(mutex_);
    return timeout_;
}

Support::Subscription FakeAccessibleElement::observeValueChanges(std::function<void()> listener)
{
    return valueListeners_.add([listener = std::move(listener)] { listener(); }).subscription;
}

bool FakeAccessibilityTree::isTrusted()
{
    std::lock_guard lock(mutex_);
    return trusted_;
}

std::shared_ptr<AccessibleElement> FakeAccessibilityTree::focusedElement()
{
    std::shared_ptr<FakeAccessibleElement> moved;
    std::shared_ptr<FakeAccessibleElement> answer;
    {
        std::lock_guard lock(mutex_);
        ++focusReads_;
        if (!trusted_) {
            return nullptr;
        }
        answer = focused_;
        if (pendingMove_) {
            if (pendingMove_->first == 0) {
                focused_ = pendingMove_->second;
                answer = focused_;
                moved = focused_;
                pendingMove_.reset();
            } else {
                --pendingMove_->first;
            }
        }
    }
    if (moved) {
        focusListeners_.invokeAll(moved);
    }
    return answer;
}

bool FakeAccessibilityTree::exposesApplication(pid_t processId)
{
    std::lock_guard lock(mutex_);
    return trusted_ && std::find(applications_.begin(), applications_.end(), processId) != applications_.end();
}

void FakeAccessibilityTree::exposeApplication(pid_t processId)
{
    std::lock_guard lock(mutex_);
    applications_.push_back(processId);
}

void FakeAccessibilityTree::setApplicationHint(pid_t processId, ApplicationHint hint)
{
    std::lock_guard lock(mutex_);
    hints_.push_back({ processId, hint });
}

Support::Subscription FakeAccessibilityTree::observeFocus(
    std::function<void(const std::shared_ptr<AccessibleElement>&)> listener)
{
    return focusListeners_.add(std::move(listener)).subscription;
}

Support::Subscription FakeAccessibilityTree::observeValue(
    const std::shared_ptr<AccessibleElement>& element, std::function<void()> listener)
{
    auto fake = std::dynamic_pointer_cast<FakeAccessibleElement>(element);
    return fake ? fake->observeValueChanges(std::move(listener)) : Support::Subscription();
}

void FakeAccessibilityTree::setTrusted(bool trusted)
{
    std::lock_guard lock(mutex_);
    trusted_ = trusted;
}

void FakeAccessibilityTree::focus(std::shared_ptr<FakeAccessibleElement> element)
{
    {
        std::lock_guard lock(mutex_);
        focused_ = element;
        pendingMove_.reset();
    }
    focusListeners_.invokeAll(element);
}

std::shared_ptr<FakeAccessibleElement> FakeAccessibilityTree::focused() const
{
    std::lock_guard lock(mutex_);
    return focused_;
}

void FakeAccessibilityTree::moveFocusAfterReads(std::size_t reads, std::shared_ptr<FakeAccessibleElement> element)
{
    std::lock_guard lock(mutex_);
    pendingMove_ = std::make_pair(reads, std::move(element));
}

std::size_t FakeAccessibilityTree::focusReads() const
{
    std::lock_guard lock(mutex_);
    return focusReads_;
}

std::vector<FakeAccessibilityTree::Hint> FakeAccessibilityTree::hints() const
{
    std::lock_guard lock(mutex_);
    return hints_;
}

} // namespace DictationCore
