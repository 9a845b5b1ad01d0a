#include "CorvelleApp/Dictation/InsertionWatcher.h"

#include <algorithm>
#include <chrono>

#include "CorvelleApp/Dictation/FocusedFieldReading.h"
#include "Support/AsyncFlow.h"
#include "Support/Log.h"
#include "Support/MainQueue.h"
#include "Support/Text.h"

namespace CorvelleApp {

using AppCore::CorrectionPair;

namespace {

bool hasLetterOrNumber(const std::u32string& points)
{
    return std::any_of(points.begin(), points.end(),
        [](char32_t point) { return Support::Text::isLetter(point) || Support::Text::isNumber(point); });
}

Support::Clock::Duration seconds(double value)
{
    return std::chrono::round<Support::Clock::Duration>(std::chrono::duration<double>(value));
}

std::int64_t codePointLength(const std::string& text)
{
    return static_cast<std::int64_t>(Support::Text::codePoints(text).size());
}

} // namespace

std::shared_ptr<InsertionWatcher> InsertionWatcher::create(std::shared_ptr<FocusedFieldReading> reader, Config config,
    std::shared_ptr<Support::SerialQueue> queue, std::shared_ptr<Support::MainQueue> mainQueue)
{
    return std::shared_ptr<InsertionWatcher>(
        new InsertionWatcher(std::move(reader), config, std::move(queue), std::move(mainQueue)));
}

InsertionWatcher::InsertionWatcher(std::shared_ptr<FocusedFieldReading> reader, Config config,
    std::shared_ptr<Support::SerialQueue> queue, std::shared_ptr<Support::MainQueue> mainQueue)
    : reader_(std::move(reader))
    , config_(config)
    , queue_(std::move(queue))
    , mainQueue_(std::move(mainQueue))
{
}

InsertionWatcher::~InsertionWatcher()
{
    for (auto* timer : { &settleTimer_, &editSettleTimer_, &pollTimer_, &windowTimer_ }) {
        stop(*timer);
    }
}

void InsertionWatcher::watchInsert(std::string text)
{
    queue_->async([weak = weak_from_this(), text = std::move(text)] {
        if (const auto self = weak.lock()) {
            self->begin(text);
        }
    });
}

void InsertionWatcher::setOnPairs(PairsHandler onPairs)
{
    onPairs_ = std::move(onPairs);
}

void InsertionWatcher::begin(const std::string& text)
{
    closeWindow();
    const auto points = Support::Text::codePoints(text);
    if (!hasLetterOrNumber(points)) {
        return;
    }
    if (!reader_->captureFocusedField()) {
        Support::Log::info("Corvelle dictwatch: no focused element \u2014 learning off for this insert");
        return;
    }
    dictated_ = text;
    dictatedLength_ = static_cast<std::int64_t>(points.size());
    state_ = State::settling;
    ++window_;
    settleTimer_ = after(config_.settleSeconds, &InsertionWatcher::arm);
}

void InsertionWatcher::arm()
{
    stop(settleTimer_);
    if (state_ != State::settling) {
        return;
    }
    std::optional<Range> found;
    if (const auto caret = reader_->selectionLocation()) {
        if (const auto count = reader_->characterCount()) {
            found = locate(*caret, *count);
        }
    }
    if (!found) {
        Support::Log::info("Corvelle dictwatch: region unreadable \u2014 learning off for this insert");
        reset();
        return;
    }
    anchor_ = *found;
    sawChange_ = false;
    state_ = State::watching;
    const bool observed = reader_->startObserving(
        forThisWindow(&InsertionWatcher::valueChanged), forThisWindow(&InsertionWatcher::focusChanged));
    if (!observed) {
        pollTimer_ = after(config_.pollSeconds, &InsertionWatcher::pollTick);
    }
    windowTimer_ = after(config_.windowSeconds, &InsertionWatcher::windowOver);
    Support::Log::info(
        "Corvelle dictwatch: armed at {}+{} observer={}", anchor_.location, anchor_.length, observed ? "ax" : "poll");
}

std::optional<InsertionWatcher::Range> InsertionWatcher::locate(std::int64_t caret, std::int64_t count)
{
    const std::int64_t length = dictatedLength_;
    if (length < 1 || length > count) {
        return std::nullopt;
    }
    const std::int64_t start = caret - length;
    if (start >= 0 && caret <= count && reader_->stringInRange(start, length) == dictated_) {
        return Range { start, length };
    }
    const std::int64_t lo = std::max<std::int64_t>(start - config_.padChars, 0);
    const std::int64_t hi = std::min(caret + config_.padChars, count);
    if (hi <= lo) {
        return std::nullopt;
    }
    const auto window = reader_->stringInRange(lo, hi - lo);
    if (!window) {
        return std::nullopt;
    }
    const auto at = window->find(dictated_);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    return Range { lo + codePointLength(window->substr(0, at)), length };
}

void InsertionWatcher::valueChanged()
{
    if (state_ != State::watching) {
        return;
    }
    sawChange_ = true;
    stop(editSettleTimer_);
    editSettleTimer_ = after(config_.editSettleSeconds, &InsertionWatcher::editSettled);
}

void InsertionWatcher::focusChanged()
{
    if (state_ != State::watching) {
        return;
    }
    Support::Log::info("Corvelle dictwatch: focus moved \u2014 window closes");
    closeWindow();
}

void InsertionWatcher::pollTick()
{
    if (state_ != State::watching) {
        return;
    }
    pollTimer_ = after(config_.pollSeconds, &InsertionWatcher::pollTick);
    if (sawChange_) {
        return;
    }
    if (reader_->stringInRange(anchor_.location, anchor_.length) != dictated_) {
        sawChange_ = true;
    }
}

void InsertionWatcher::windowOver()
{
    if (state_ != State::watching) {
        return;
    }
    stop(windowTimer_);
    Support::Log::info("Corvelle dictwatch: 2min window over");
    closeWindow();
}

void InsertionWatcher::editSettled()
{
    stop(editSettleTimer_);
    if (state_ != State::watching || !sawChange_) {
        return;
    }
    auto pairs = extractPairs();
    if (pairs && !pairs->empty()) {
        Support::Log::info("Corvelle dictwatch: settled after the last edit \u2014 resolving early");
        reset();
        Support::Log::info("Corvelle dictwatch: window closed, {} candidate pair(s)", pairs->size());
        emit(std::move(*pairs));
        return;
    }
    Support::Log::info("Corvelle dictwatch: settle re-read found no pairs \u2014 window stays open");
}

void InsertionWatcher::closeWindow()
{
    std::optional<std::vector<CorrectionPair>> pairs;
    if (state_ == State::watching && sawChange_) {
        pairs = extractPairs();
    }
    reset();
    if (!pairs) {
        return;
    }
    Support::Log::info("Corvelle dictwatch: window closed, {} candidate pair(s)", pairs->size());
    if (!pairs->empty()) {
        emit(std::move(*pairs));
    }
}

void InsertionWatcher::reset()
{
    for (auto* timer : { &settleTimer_, &editSettleTimer_, &pollTimer_, &windowTimer_ }) {
        stop(*timer);
    }
    reader_->stopObserving();
    state_ = State::idle;
    dictated_.clear();
    dictatedLength_ = 0;
    ++window_;
    reader_->releaseField();
}

std::optional<std::vector<CorrectionPair>> InsertionWatcher::extractPairs()
{
    const auto count = reader_->characterCount();
    if (!count) {
        return std::nullopt;
    }
    const std::int64_t lo = std::max<std::int64_t>(anchor_.location - config_.padChars, 0);
    const std::int64_t hi = std::min(anchor_.location + anchor_.length + config_.padChars, *count);
    if (hi > lo) {
        if (const auto region = reader_->stringInRange(lo, hi - lo)) {
            auto result = AppCore::CorrectionPairExtractor::extractAnchored(dictated_, *region);
            if (result.located) {
                return std::move(result.pairs);
            }
        }
    }
    const auto whole = reader_->fullValue();
    if (whole && codePointLength(*whole) <= config_.fallbackValueCap) {
        auto result = AppCore::CorrectionPairExtractor::extractAnchored(dictated_, *whole);
        if (result.located) {
            return std::move(result.pairs);
        }
    }
    return std::nullopt;
}

void InsertionWatcher::emit(std::vector<CorrectionPair> pairs)
{
    Support::onMainQueue(mainQueue_, Support::weakly(weak_from_this(), [](InsertionWatcher& self, const auto& found) {
        if (self.onPairs_) {
            self.onPairs_(found);
        }
    }))(pairs);
}

std::function<void()> InsertionWatcher::forThisWindow(void (InsertionWatcher::*reaction)())
{
    return [weak = weak_from_this(), window = window_, reaction, queue = std::weak_ptr(queue_)] {
        const auto strong = queue.lock();
        if (!strong) {
            return;
        }
        auto run = [weak, window, reaction] {
            const auto self = weak.lock();
            if (self && self->window_ == window) {
                (self.get()->*reaction)();
            }
        };
        if (strong->isCurrent()) {
            run();
        } else {
            strong->async(std::move(run));
        }
    };
}

Support::ScheduledWork InsertionWatcher::after(double delay, void (InsertionWatcher::*reaction)())
{
    return queue_->asyncAfter(seconds(delay), [weak = weak_from_this(), window = window_, reaction] {
        const auto self = weak.lock();
        if (self && self->window_ == window) {
            (self.get()->*reaction)();
        }
    });
}

void InsertionWatcher::stop(std::optional<Support::ScheduledWork>& timer)
{
    if (timer) {
        timer->cancel();
        timer.reset();
    }
}

} // namespace CorvelleApp
