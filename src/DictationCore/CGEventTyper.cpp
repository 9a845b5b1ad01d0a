#include "DictationCore/CGEventTyper.h"

#include <algorithm>
#include <chrono>
#include <iterator>

#include "AppCore/KnownApplications.h"
#include "DictationCore/CaretSpacing.h"
#include "DictationCore/FocusProbe.h"
#include "DictationCore/PasteVerification.h"
#include "DictationCore/TypingTarget.h"
#include "Support/Text.h"

namespace DictationCore {

namespace {

// How long, and how often, a field is read back after the keys while it does not show them yet.
constexpr auto readBackStep = std::chrono::milliseconds(40);
constexpr int readBackTries = 15;
// A field that still shows its old value after this many readings does not show keys to
// accessibility (or not soon enough to judge by).
constexpr int unchangedTries = 5;
// A field holding more characters than this is not searched for what was typed.
constexpr std::size_t readBackLimit = 20000;

// Characters that show nothing, which a field may add of its own (Firefox puts a zero-width
// no-break space after an emoji) or leave out: soft hyphen, zero-width spaces and joiners,
// direction marks and embeddings, word joiners and invisible operators, the byte order mark.
bool isInvisible(char32_t c)
{
    return c == 0x00AD || c == 0x180E || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E)
        || (c >= 0x2060 && c <= 0x2064) || c == 0xFEFF;
}

// The characters of the text that show, white space left out too (a field may show a typed line
// break or space its own way).
std::vector<std::string> visibleCharacters(std::string_view text)
{
    std::vector<std::string> kept;
    for (auto& cluster : Support::Text::graphemes(text)) {
        std::string shown;
        for (const char32_t c : Support::Text::codePoints(cluster)) {
            if (!isInvisible(c)) {
                shown += Support::Text::utf8(c);
            }
        }
        const auto first = Support::Text::firstCodePoint(shown);
        if (first && !Support::Text::isWhitespace(*first, Support::Text::WhitespaceSet::whitespaceAndNewlines)) {
            kept.push_back(std::move(shown));
        }
    }
    return kept;
}

// The longest run of `wanted`, from its first character, that `shown` holds in one piece.
std::size_t shownRun(const std::vector<std::string>& wanted, const std::vector<std::string>& shown)
{
    std::size_t longest = 0;
    for (std::size_t start = 0; start < shown.size() && longest < wanted.size(); ++start) {
        std::size_t length = 0;
        while (length < wanted.size() && start + length < shown.size() && shown[start + length] == wanted[length]) {
            ++length;
        }
        longest = std::max(longest, length);
    }
    return longest;
}

// The character of `wanted` that `shown` lacks when it holds all the others in one piece (every
// place of that character left out); nothing when it holds them all, or when more than one
// character is missing (the field then shows something else than what was typed).
std::optional<std::string> missingFrom(const std::vector<std::string>& wanted, const std::vector<std::string>& shown)
{
    const auto run = shownRun(wanted, shown);
    if (run == wanted.size()) {
        return std::nullopt;
    }
    const auto& lacking = wanted[run];
    std::vector<std::string> rest;
    std::copy_if(wanted.begin(), wanted.end(), std::back_inserter(rest),
        [&](const std::string& character) { return character != lacking; });
    if (rest.empty() || shownRun(rest, shown) != rest.size()) {
        return std::nullopt;
    }
    return lacking;
}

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
    // A password field shows nothing to read, and a terminal's screen is the program's to change.
    valueBefore_ = targetIsPassword_ || terminal ? std::nullopt : element->value();
    sent_.clear();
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
    sent_ += text;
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

std::optional<std::string> CGEventTyper::firstMissing(std::string_view typed, std::string_view value)
{
    return missingFrom(visibleCharacters(typed), visibleCharacters(value));
}

std::optional<std::string> CGEventTyper::missingCharacter()
{
    std::lock_guard lock(lock_);
    const auto wanted = visibleCharacters(sent_);
    if (!target_ || !valueBefore_ || wanted.empty()) {
        return std::nullopt;
    }
    std::optional<std::string> missing;
    for (int attempt = 0; attempt < readBackTries; ++attempt) {
        if (attempt > 0) {
            if (!services_.sleeper) {
                break;
            }
            services_.sleeper->sleep(readBackStep, {});
        }
        const auto value = target_->value();
        const auto shown = value ? visibleCharacters(*value) : std::vector<std::string> {};
        if (!value || shown.size() > readBackLimit) {
            return std::nullopt;
        }
        if (*value == *valueBefore_) {
            // Nothing shown yet: a field that shows nothing for a while is not one to judge by.
            if (attempt + 1 >= unchangedTries) {
                return std::nullopt;
            }
            missing.reset();
            continue;
        }
        if (shownRun(wanted, shown) == wanted.size()) {
            return std::nullopt;
        }
        missing = missingFrom(wanted, shown);
    }
    return missing;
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
    valueBefore_.reset();
    sent_.clear();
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
