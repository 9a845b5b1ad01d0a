#include "VoiceClient/RealtimeTextEnhancer.h"

#include <algorithm>
#include <utility>

#include "Support/Json.h"
#include "Support/Log.h"
#include "VoiceClient/QueueLabels.h"
#include "VoiceClient/RealtimeProtocol.h"

namespace VoiceClient {

namespace {

using Support::Json::json;

// Ids of ended responses kept to recognise their late events.
constexpr std::size_t endedIdsKept = 16;

// The request tag the server echoes in "response.created", when the message carries one.
std::optional<std::string> requestTag(const std::string& message)
{
    auto parsed = Support::Json::parse<json>(message).value_or(json());
    if (!parsed.is_object())
        return std::nullopt;
    auto response = parsed.find("response");
    if (response == parsed.end() || !response->is_object())
        return std::nullopt;
    auto metadata = response->find("metadata");
    if (metadata == response->end() || !metadata->is_object())
        return std::nullopt;
    auto tag = metadata->find(RealtimeTextEnhancer::metadataKey);
    if (tag == metadata->end() || !tag->is_string())
        return std::nullopt;
    return tag->get<std::string>();
}

} // namespace

std::shared_ptr<RealtimeTextEnhancer> RealtimeTextEnhancer::create(std::shared_ptr<RealtimeTextChannel> channel,
    Support::Clock::Duration stallTimeout, std::shared_ptr<Support::Clock> clock,
    std::shared_ptr<Support::SerialQueue> timerQueue)
{
    auto enhancer = std::make_shared<RealtimeTextEnhancer>(
        Private {}, channel, stallTimeout, std::move(clock), std::move(timerQueue));
    std::weak_ptr<RealtimeTextEnhancer> weak = enhancer;
    channel->setHandlers(
        [weak](std::string message) {
            if (auto self = weak.lock())
                self->handleMessage(message);
        },
        [weak](std::string reason) {
            if (auto self = weak.lock())
                self->handleFailure(reason);
        });
    return enhancer;
}

RealtimeTextEnhancer::RealtimeTextEnhancer(Private, std::shared_ptr<RealtimeTextChannel> channel,
    Support::Clock::Duration stallTimeout, std::shared_ptr<Support::Clock> clock,
    std::shared_ptr<Support::SerialQueue> timerQueue)
    : channel_(std::move(channel))
    , stallTimeout_(stallTimeout)
    , timerQueue_(timerQueue ? std::move(timerQueue)
                             : std::make_shared<Support::SerialQueue>(std::string(QueueLabels::realtimeEnhanceStall),
                                 clock ? std::move(clock) : std::make_shared<Support::SystemClock>()))
{
}

RealtimeTextEnhancer::~RealtimeTextEnhancer()
{
    std::optional<Active> active;
    {
        std::lock_guard lock(mutex_);
        active = std::exchange(active_, std::nullopt);
    }
    if (active) {
        active->stall.cancel();
        active->continuation->finish(RealtimeEnhanceError::socketFailed("enhancer closed"));
    }
}

std::string RealtimeTextEnhancer::outOfBandResponseCreate(
    const std::string& text, const std::string& instructions, const std::string& tag)
{
    json input = json::array({ {
        { "type", "message" },
        { "role", "user" },
        { "content", json::array({ { { "type", "input_text" }, { "text", text } } }) },
    } });
    return Support::Json::compact({
        { "type", "response.create" },
        { "response",
            {
                { "conversation", "none" },
                { "output_modalities", json::array({ "text" }) },
                { "instructions", instructions },
                { "input", std::move(input) },
                { "metadata", { { metadataKey, tag } } },
            } },
    });
}

std::string RealtimeTextEnhancer::instructions(const std::string& modeTemplate,
    const std::optional<std::string>& defaultTone, const std::vector<std::string>& vocabulary)
{
    std::string result = modeTemplate;
    if (defaultTone)
        result += "\n\nTone: " + *defaultTone;
    if (!vocabulary.empty()) {
        result += "\n\nCanonical spellings: ";
        for (std::size_t i = 0; i < vocabulary.size(); ++i)
            result += (i ? ", " : "") + vocabulary[i];
        result += ".";
    }
    return result;
}

std::unique_ptr<RealtimeTextStream> RealtimeTextEnhancer::enhance(
    const std::string& text, const std::string& instructions)
{
    auto state = std::make_shared<RealtimeTextStream::State>();
    auto stream = std::make_unique<RealtimeTextStream>(state);
    std::uint64_t seq = 0;
    std::optional<std::string> channelFailure;
    {
        std::lock_guard lock(mutex_);
        channelFailure = channelFailure_;
        if (active_ || channelFailure) {
            seq = 0;
        } else {
            seq = ++responseSeq_;
            active_ = Active { seq, std::nullopt, state, {} };
        }
    }
    if (channelFailure) {
        state->finish(RealtimeEnhanceError::socketFailed(*channelFailure));
        return stream;
    }
    if (seq == 0) {
        state->finish(RealtimeEnhanceError::busy());
        return stream;
    }
    armWatchdog(seq);
    std::weak_ptr<RealtimeTextEnhancer> weak = weak_from_this();
    state->setOnCancel([weak, seq] {
        if (auto self = weak.lock())
            self->cancelResponse(seq);
    });
    channel_->send(outOfBandResponseCreate(text, instructions, std::to_string(seq)));
    // Sent after the request, so a live channel costs the take no round trip; a channel that
    // does not answer reports it through the failure handler.
    channel_->confirmAlive({});
    return stream;
}

bool RealtimeTextEnhancer::channelFailed() const
{
    std::lock_guard lock(mutex_);
    return channelFailure_.has_value();
}

void RealtimeTextEnhancer::setOnChannelFailure(std::function<void()> handler)
{
    bool failed = false;
    {
        std::lock_guard lock(mutex_);
        failed = channelFailure_.has_value();
        if (!failed)
            onChannelFailure_ = std::move(handler);
    }
    if (failed && handler)
        handler();
}

void RealtimeTextEnhancer::armWatchdog(std::uint64_t seq)
{
    std::weak_ptr<RealtimeTextEnhancer> weak = weak_from_this();
    auto work = timerQueue_->asyncAfter(stallTimeout_, [weak, seq] {
        if (auto self = weak.lock())
            self->stallFired(seq);
    });
    Support::ScheduledWork previous;
    bool stored = false;
    {
        std::lock_guard lock(mutex_);
        if (active_ && active_->seq == seq) {
            previous = std::exchange(active_->stall, work);
            stored = true;
        }
    }
    previous.cancel();
    if (!stored)
        work.cancel();
}

void RealtimeTextEnhancer::rememberEndedLocked(const std::optional<std::string>& id)
{
    if (!id)
        return;
    endedIds_.push_back(*id);
    while (endedIds_.size() > endedIdsKept)
        endedIds_.pop_front();
}

std::optional<RealtimeTextEnhancer::Active> RealtimeTextEnhancer::endActiveLocked()
{
    if (active_)
        rememberEndedLocked(active_->openAIID);
    return std::exchange(active_, std::nullopt);
}

bool RealtimeTextEnhancer::isEndedIdLocked(const std::string& id) const
{
    return std::find(endedIds_.begin(), endedIds_.end(), id) != endedIds_.end();
}

void RealtimeTextEnhancer::handleMessage(const std::string& message)
{
    auto event = RealtimeResponseEvent::decode(message);
    std::shared_ptr<RealtimeTextStream::State> continuation;
    Support::ScheduledWork stall;
    std::optional<RealtimeEnhanceError> failure;
    bool finishing = false;
    std::optional<std::string> piece;
    std::uint64_t rearm = 0;
    {
        std::lock_guard lock(mutex_);
        // Whether an event with this id belongs to the active response.
        auto belongs = [&](const std::optional<std::string>& id) {
            if (!id)
                return true;
            if (isEndedIdLocked(*id))
                return false;
            return !active_->openAIID || *active_->openAIID == *id;
        };
        if (const auto* created = event.as<RealtimeResponseEvent::Created>()) {
            if (!created->responseId)
                return;
            auto tag = requestTag(message);
            bool ours = !tag || (active_ && *tag == std::to_string(active_->seq));
            if (!ours) {
                // A response of an earlier request that started late: its events are not ours.
                rememberEndedLocked(created->responseId);
                return;
            }
            if (active_ && !active_->openAIID && !isEndedIdLocked(*created->responseId))
                active_->openAIID = created->responseId;
            return;
        }
        if (!active_)
            return;
        if (const auto* delta = event.as<RealtimeResponseEvent::Delta>()) {
            if (!belongs(delta->responseId))
                return;
            rearm = active_->seq;
            if (!delta->text.empty()) {
                piece = delta->text;
                continuation = active_->continuation;
            }
        } else if (const auto* done = event.as<RealtimeResponseEvent::Done>()) {
            if (!belongs(done->responseId))
                return;
            auto ended = endActiveLocked();
            continuation = ended->continuation;
            stall = ended->stall;
            finishing = true;
            if (done->failure)
                failure = RealtimeEnhanceError::responseFailed(*done->failure);
        } else if (const auto* error = event.as<RealtimeResponseEvent::ServerError>()) {
            auto ended = endActiveLocked();
            continuation = ended->continuation;
            stall = ended->stall;
            finishing = true;
            failure = RealtimeEnhanceError::serverError(error->message);
        } else {
            return;
        }
    }
    if (rearm)
        armWatchdog(rearm);
    if (piece && continuation)
        continuation->yield(std::move(*piece));
    if (finishing) {
        stall.cancel();
        continuation->finish(std::move(failure));
    }
}

void RealtimeTextEnhancer::handleFailure(const std::string& reason)
{
    std::optional<Active> active;
    std::function<void()> onChannelFailure;
    {
        std::lock_guard lock(mutex_);
        if (!channelFailure_)
            channelFailure_ = reason;
        onChannelFailure = std::exchange(onChannelFailure_, {});
        active = endActiveLocked();
    }
    if (active) {
        active->stall.cancel();
        active->continuation->finish(RealtimeEnhanceError::socketFailed(reason));
    }
    if (onChannelFailure)
        onChannelFailure();
}

void RealtimeTextEnhancer::stallFired(std::uint64_t seq)
{
    std::optional<Active> active;
    {
        std::lock_guard lock(mutex_);
        if (!active_ || active_->seq != seq)
            return;
        active = endActiveLocked();
    }
    Support::Log::info("Corvelle realtime enhance stall={:.1f}s", std::chrono::duration<double>(stallTimeout_).count());
    channel_->send(responseCancel());
    active->continuation->finish(RealtimeEnhanceError::socketFailed(stallReason));
}

void RealtimeTextEnhancer::cancelResponse(std::uint64_t seq)
{
    std::optional<Active> active;
    {
        std::lock_guard lock(mutex_);
        if (!active_ || active_->seq != seq)
            return;
        active = endActiveLocked();
    }
    active->stall.cancel();
    channel_->send(responseCancel());
}

} // namespace VoiceClient
