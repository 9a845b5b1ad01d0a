#include "DictationCore/ProgressiveInsertEngine.h"

#include <algorithm>
#include <vector>

#include "DictationCore/DeliveryText.h"
#include "Support/Text.h"

namespace DictationCore {

namespace Text = Support::Text;

namespace {

bool isWhitespaceCluster(std::string_view cluster)
{
    auto first = Text::firstCodePoint(cluster);
    return first && Text::isWhitespace(*first, Text::WhitespaceSet::whiteSpace);
}

std::string withoutLeadingWhitespace(const std::string& text)
{
    const auto bounds = Text::graphemeBoundaries(text);
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        if (!isWhitespaceCluster(std::string_view(text).substr(bounds[i], bounds[i + 1] - bounds[i]))) {
            return text.substr(bounds[i]);
        }
    }
    return {};
}

std::string withoutTrailingWhitespace(const std::string& text)
{
    const auto bounds = Text::graphemeBoundaries(text);
    for (std::size_t i = bounds.size() - 1; i > 0; --i) {
        if (!isWhitespaceCluster(std::string_view(text).substr(bounds[i - 1], bounds[i] - bounds[i - 1]))) {
            return text.substr(0, bounds[i]);
        }
    }
    return {};
}

} // namespace

ProgressiveInsertEngine::ProgressiveInsertEngine(std::shared_ptr<IncrementalTextTyping> typer, std::string raw,
    std::optional<std::string> expectedBundleID, std::size_t minFlush)
    : typer_(std::move(typer))
    , raw_(std::move(raw))
    , expectedBundleID_(std::move(expectedBundleID))
    , minFlush_(minFlush)
{
}

void ProgressiveInsertEngine::feed(std::string_view piece)
{
    std::lock_guard typing(typingLock_);
    std::unique_lock lock(lock_);
    if (stop_ || finished_) {
        return;
    }
    buffer_ += piece;
    while (!stop_ && Text::graphemeCount(buffer_) >= minFlush_) {
        const auto bounds = Text::graphemeBoundaries(buffer_);
        const std::string_view view(buffer_);
        auto cluster = [&](std::size_t i) { return view.substr(bounds[i], bounds[i + 1] - bounds[i]); };
        std::size_t last = bounds.size() - 1; // clusters are 0 ..< last
        std::optional<std::size_t> lastSpace;
        for (std::size_t i = last; i > 0; --i) {
            if (isWhitespaceCluster(cluster(i - 1))) {
                lastSpace = i - 1;
                break;
            }
        }
        if (!lastSpace) {
            break;
        }
        std::size_t runStart = *lastSpace;
        while (runStart > 0 && isWhitespaceCluster(cluster(runStart - 1))) {
            --runStart;
        }
        if (runStart == 0) {
            break;
        }
        std::string chunk = buffer_.substr(0, bounds[runStart]);
        buffer_.erase(0, bounds[runStart]);
        lock.unlock();
        flushChunk(std::move(chunk));
        lock.lock();
    }
}

void ProgressiveInsertEngine::flushChunk(std::string chunk)
{
    std::unique_lock lock(lock_);
    if (stop_) {
        return;
    }
    if (!committed_) {
        chunk = withoutLeadingWhitespace(chunk);
        if (chunk.empty()) {
            return;
        }
        lock.unlock();
        const bool opened = typer_->beginSession(expectedBundleID_);
        const bool privateField = opened && typer_->sessionFieldIsPrivate();
        lock.lock();
        if (!opened) {
            stop_ = Stop::refused;
            return;
        }
        committed_ = true;
        privateField_ = privateField_ || privateField;
        if (stop_) {
            return;
        }
    }
    const bool sent = type(chunk, lock);
    if (!sent) {
        if (!stop_) {
            stop_ = Stop::focusLost;
        }
        return;
    }
    typed_ += chunk;
}

bool ProgressiveInsertEngine::type(const std::string& text, std::unique_lock<std::mutex>& lock)
{
    lock.unlock();
    bool flattened = false;
    bool sent = false;
    if (DeliveryText::containsLineBreak(text) && !typer_->typesLineBreaks()) {
        // A terminal: a typed Return would run the line.
        flattened = true;
        sent = typer_->typeText(DeliveryText::lineBreaksAsSpaces(text));
    } else {
        sent = typer_->typeText(text);
    }
    // A typer that changed its route part-way may have opened on another element.
    const bool privateField = typer_->sessionFieldIsPrivate();
    const auto stopped = sent ? TypingStop {} : typer_->lastStop();
    lock.lock();
    if (!sent) {
        typingStop_ = stopped;
    }
    if (sent && flattened) {
        lineBreaksAsSpaces_ = true;
    }
    privateField_ = privateField_ || privateField;
    return sent;
}

ProgressiveInsertEngine::Outcome ProgressiveInsertEngine::finish()
{
    std::lock_guard typing(typingLock_);
    std::unique_lock lock(lock_);
    if (result_) {
        return *result_;
    }
    if (!finished_) {
        finished_ = true;
        if (!stop_) {
            std::string rest = withoutTrailingWhitespace(buffer_);
            buffer_.clear();
            if (!rest.empty()) {
                lock.unlock();
                flushChunk(std::move(rest));
                lock.lock();
            }
        }
        const bool readBack = committed_ && !stop_;
        lock.unlock();
        auto missing = readBack ? typer_->missingCharacter() : std::nullopt;
        typer_->endSession();
        lock.lock();
        missingCharacter_ = std::move(missing);
    }
    result_ = currentOutcome();
    return *result_;
}

ProgressiveInsertEngine::Outcome ProgressiveInsertEngine::reconcile()
{
    std::lock_guard typing(typingLock_);
    std::unique_lock lock(lock_);
    if (result_) {
        return *result_;
    }
    result_ = reconcileLocked(lock);
    return *result_;
}

ProgressiveInsertEngine::Outcome ProgressiveInsertEngine::reconcileLocked(std::unique_lock<std::mutex>& lock)
{
    finished_ = true;
    auto endSession = [&] {
        lock.unlock();
        typer_->endSession();
        lock.lock();
    };
    if (stop_) {
        endSession();
        return currentOutcome();
    }
    if (!committed_) {
        endSession();
        return Outcome::notCommitted();
    }
    buffer_.clear();
    const auto rest = RawTailAlignment::remainder(raw_, typed_);
    const bool degraded = !rest;
    std::string addition = rest ? (rest->empty() ? std::string() : " " + *rest) : " \u2014 " + raw_;
    if (!addition.empty()) {
        if (!type(addition, lock)) {
            stop_ = Stop::focusLost;
            endSession();
            return currentOutcome();
        }
        typed_ += addition;
    }
    lock.unlock();
    auto missing = typer_->missingCharacter();
    lock.lock();
    endSession();
    // An abort that came while the last words were typed does not undo them.
    auto outcome = Outcome::reconciled(typed_, degraded);
    outcome.lineBreaksAsSpaces = lineBreaksAsSpaces_;
    outcome.missingCharacter = std::move(missing);
    outcome.privateField = privateField_;
    return outcome;
}

void ProgressiveInsertEngine::abort()
{
    std::lock_guard lock(lock_);
    if (!stop_ && !finished_) {
        stop_ = Stop::aborted;
    }
}

ProgressiveInsertEngine::Outcome ProgressiveInsertEngine::currentOutcome() const
{
    auto outcome = [this] {
        if (!stop_) {
            return committed_ ? Outcome::completed(typed_) : Outcome::notCommitted();
        }
        switch (*stop_) {
        case Stop::refused:
            return Outcome::notCommitted();
        case Stop::focusLost: {
            auto lost = Outcome::focusLost(typed_);
            lost.stopped = typingStop_;
            return lost;
        }
        case Stop::aborted:
            return Outcome::aborted(typed_);
        }
        return Outcome::notCommitted();
    }();
    outcome.lineBreaksAsSpaces = lineBreaksAsSpaces_ && outcome.kind != Outcome::Kind::notCommitted;
    outcome.privateField = privateField_;
    if (outcome.kind == Outcome::Kind::completed) {
        outcome.missingCharacter = missingCharacter_;
    }
    return outcome;
}

namespace RawTailAlignment {

namespace {

constexpr std::size_t window = 4;

} // namespace

std::optional<std::string> remainder(std::string_view raw, std::string_view typed)
{
    const auto rawWords = Text::splitOnWhitespace(raw, Text::WhitespaceSet::whiteSpace);
    std::vector<std::string> rawKeys;
    rawKeys.reserve(rawWords.size());
    for (const auto& word : rawWords) {
        rawKeys.push_back(Text::wordKey(word));
    }
    std::vector<std::string> typedKeys;
    for (const auto& word : Text::splitOnWhitespace(typed, Text::WhitespaceSet::whiteSpace)) {
        if (auto k = Text::wordKey(word); !k.empty()) {
            typedKeys.push_back(std::move(k));
        }
    }
    if (typedKeys.empty() || rawWords.empty()) {
        return std::nullopt;
    }
    std::size_t cursor = 0;
    std::size_t matches = 0;
    std::optional<std::size_t> lastMatched;
    const std::size_t n = typedKeys.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t end = std::min(cursor + window, rawKeys.size());
        bool matched = false;
        for (std::size_t j = cursor; j < end; ++j) {
            if (rawKeys[j] == typedKeys[i]) {
                cursor = j + 1;
                matched = true;
                break;
            }
        }
        if (!matched && i == n - 1 && Text::graphemeCount(typedKeys[i]) >= 3) {
            for (std::size_t j = cursor; j < end; ++j) {
                if (rawKeys[j].starts_with(typedKeys[i])) {
                    cursor = j;
                    matched = true;
                    break;
                }
            }
        }
        if (matched) {
            ++matches;
            lastMatched = i;
        }
    }
    // 0.6 × n rounded up, in whole numbers.
    const std::size_t needed = (3 * n + 4) / 5;
    if (matches < needed || !lastMatched || *lastMatched + 2 < n) {
        return std::nullopt;
    }
    std::string rest;
    for (std::size_t j = cursor; j < rawWords.size(); ++j) {
        if (!rest.empty()) {
            rest.push_back(' ');
        }
        rest += rawWords[j];
    }
    return rest;
}

} // namespace RawTailAlignment

} // namespace DictationCore
