#include "DictationCore/CGEventTyper.h"

#include "DictationCore/DeliveryText.h"
#include "DictationCore/FocusProbe.h"
#include "DictationCore/PasteVerification.h"
#include "DictationCore/TypingTarget.h"
#include "Support/Text.h"

namespace DictationCore {

namespace {

std::u16string utf16(std::string_view text)
{
    std::u16string units;
    for (char32_t c : Support::Text::codePoints(text)) {
        if (c >= 0x10000) {
            c -= 0x10000;
            units += static_cast<char16_t>(0xD800 + (c >> 10));
            units += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            units += static_cast<char16_t>(c);
        }
    }
    return units;
}

} // namespace

CGEventTyper::CGEventTyper(Services services)
    : services_(std::move(services))
{
}

std::vector<std::u16string> CGEventTyper::chunks(std::string_view text)
{
    const auto units = utf16(text);
    std::vector<std::u16string> out;
    std::size_t start = 0;
    while (start < units.size()) {
        std::size_t length = std::min(chunkUnits, units.size() - start);
        const bool endsEarly = start + length < units.size();
        if (endsEarly && (units[start + length - 1] & 0xFC00) == 0xD800) {
            --length;
        }
        out.push_back(units.substr(start, length));
        start += length;
    }
    return out;
}

bool CGEventTyper::beginSession(const std::optional<std::string>& expectedBundleID)
{
    std::lock_guard lock(lock_);
    auto app = services_.frontmost->frontmost();
    if (!app || !app->windowId) {
        return false;
    }
    if (expectedBundleID && (!app->identifier || *app->identifier != *expectedBundleID)) {
        return false;
    }
    auto element = services_.accessibility->focusedElement();
    if (!element) {
        return false;
    }
    const auto read = element->attributes();
    const bool accepted = FocusProbe::isTypable(read.role, read.subrole, read.settable)
        || (read.role == FocusProbe::webAreaRole && read.settable);
    if (!accepted || !TypingTarget::belongs(element->processId(), app->processId)) {
        return false;
    }
    target_ = std::move(element);
    targetWindow_ = app->windowId;
    // A terminal not on the list is still known by its screen.
    targetIsTerminal_ = PasteConfirmabilityRule::isTerminal(app->identifier) || read.terminal;
    targetSingleLine_ = read.singleLine;
    return true;
}

bool CGEventTyper::targetStillFocusedLocked()
{
    if (!target_) {
        return false;
    }
    const auto app = services_.frontmost->frontmost();
    if (!app || app->windowId != targetWindow_) {
        return false;
    }
    auto focused = services_.accessibility->focusedElement();
    return focused && focused->isSameElement(*target_) && TypingTarget::belongs(focused->processId(), app->processId);
}

bool CGEventTyper::targetStillFocused()
{
    std::lock_guard lock(lock_);
    return targetStillFocusedLocked();
}

bool CGEventTyper::typeText(std::string_view rawText)
{
    std::lock_guard lock(lock_);
    if (!targetStillFocusedLocked()) {
        return false;
    }
    auto text = DeliveryText::withoutControlCharacters(rawText);
    if (text.empty()) {
        return true;
    }
    if (targetSingleLine_) {
        text = DeliveryText::lineBreaksAsSpaces(text);
    }
    if (targetIsTerminal_ && DeliveryText::containsLineBreak(text)) {
        return false;
    }
    for (const auto& chunk : chunks(text)) {
        if (!services_.keys->postUnicodeString(chunk)) {
            return false;
        }
    }
    return true;
}

void CGEventTyper::endSession()
{
    std::lock_guard lock(lock_);
    target_.reset();
    targetWindow_.reset();
    targetIsTerminal_ = false;
    targetSingleLine_ = false;
}

bool CGEventTyper::typesLineBreaks()
{
    std::lock_guard lock(lock_);
    return !targetIsTerminal_;
}

} // namespace DictationCore
