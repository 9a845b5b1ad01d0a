#include "DictationCore/CGEventTyper.h"

#include "AppCore/KnownApplications.h"
#include "DictationCore/CaretSpacing.h"
#include "DictationCore/FocusProbe.h"
#include "DictationCore/PasteVerification.h"
#include "DictationCore/TypingTarget.h"
#include "Support/Text.h"

namespace DictationCore {

namespace {

// How far up a field's ancestors a web page is looked for.
constexpr int webAreaAncestorLimit = 12;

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
    // A terminal not on the list is still known by its screen.
    const bool terminal = PasteConfirmabilityRule::isTerminal(app->identifier) || read.terminal;
    const bool browser = app->identifier
        && AppCore::KnownApplications::has(*app->identifier, AppCore::KnownApplication::Trait::browser);
    if (terminal || read.singleLine) {
        lineBreaks_ = LineBreaks::spaces;
    } else if (browser || insideWebArea(element)) {
        lineBreaks_ = LineBreaks::shiftReturn;
    } else {
        lineBreaks_ = LineBreaks::returnKey;
    }
    // A password is typed as spoken: its field shows no text to join the words to.
    targetIsPassword_ = FocusProbe::isPasswordField(read.role, read.subrole);
    beforeCaret_ = targetIsPassword_ ? std::nullopt : CaretSpacing::textBeforeCaret(*element);
    joined_ = false;
    target_ = std::move(element);
    targetWindow_ = app->windowId;
    targetIsTerminal_ = terminal;
    typed_ = {};
    return true;
}

bool CGEventTyper::insideWebArea(const std::shared_ptr<AccessibleElement>& element)
{
    auto current = element;
    for (int i = 0; current && i <= webAreaAncestorLimit; ++i) {
        if (current->role() == FocusProbe::webAreaRole) {
            return true;
        }
        current = current->parent();
    }
    return false;
}

bool CGEventTyper::typeAsKeys(KeyEventSynthesizer& keys, std::string_view rawText, LineBreaks lineBreaks,
    std::optional<std::uint32_t> window, const std::function<bool()>& stillThere)
{
    std::string text = DeliveryText::tabsAsSpaces(rawText);
    if (lineBreaks == LineBreaks::spaces) {
        text = DeliveryText::lineBreaksAsSpaces(text);
    }
    std::string_view rest(text);
    while (true) {
        const auto at = DeliveryText::firstLineBreak(rest);
        for (const auto& chunk : chunks(rest.substr(0, at))) {
            if (!stillThere() || !keys.postUnicodeString(chunk, window)) {
                return false;
            }
        }
        if (at == std::string_view::npos) {
            return true;
        }
        const auto key = lineBreaks == LineBreaks::shiftReturn ? KeyEventSynthesizer::LineBreak::shiftReturn
                                                               : KeyEventSynthesizer::LineBreak::returnKey;
        if (!stillThere() || !keys.postLineBreak(key, window)) {
            return false;
        }
        const bool pair = rest[at] == '\r' && at + 1 < rest.size() && rest[at + 1] == '\n';
        rest.remove_prefix(at + (pair ? 2 : 1));
    }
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
    lastStop_ = {};
    auto text = DeliveryText::withoutControlCharacters(rawText);
    if (text.empty()) {
        return targetStillFocusedLocked();
    }
    // The session's first words meet the text that was before the caret.
    if (!joined_) {
        text = CaretSpacing::spacedAtCaret(beforeCaret_, text);
        joined_ = true;
    }
    // More than a screenful is never typed as keys: the caller keeps what is refused.
    const auto after = typed_ + DeliveryText::extent(text);
    if (after.isLongerThanAScreenful()) {
        lastStop_.reason = TypingStop::Reason::screenful;
        return false;
    }
    typed_ = after;
    // The target is checked right before each chunk, the first one included: a check here as well
    // would ask the application the same question twice in a row.
    bool moved = false;
    const bool all = typeAsKeys(*services_.keys, text, lineBreaks_, targetWindow_, [this, &moved] {
        moved = !targetStillFocusedLocked();
        return !moved;
    });
    if (!all && !moved) {
        if (const auto refused = services_.keys->lastRefusedCharacter()) {
            lastStop_ = { TypingStop::Reason::untypableCharacter, Support::Text::utf8(*refused) };
        }
    }
    return all;
}

TypingStop CGEventTyper::lastStop()
{
    std::lock_guard lock(lock_);
    return lastStop_;
}

void CGEventTyper::endSession()
{
    std::lock_guard lock(lock_);
    target_.reset();
    targetWindow_.reset();
    targetIsTerminal_ = false;
    targetIsPassword_ = false;
    lastStop_ = {};
    lineBreaks_ = LineBreaks::returnKey;
    typed_ = {};
    beforeCaret_.reset();
    joined_ = false;
}

bool CGEventTyper::sessionFieldIsPrivate()
{
    std::lock_guard lock(lock_);
    return target_ && targetIsPassword_;
}

bool CGEventTyper::typesLineBreaks()
{
    std::lock_guard lock(lock_);
    return !targetIsTerminal_;
}

} // namespace DictationCore
