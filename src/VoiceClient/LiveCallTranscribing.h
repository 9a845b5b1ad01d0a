#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "VoiceClient/CallToken.h"

namespace VoiceClient {

// Live transcription of one side of a running call (the user's microphone or the other party's
// system audio), a preview only: the recorded tracks are transcribed again after the call, so a
// live transcriber that loses its service gives up quietly and never reports an error.
//
// `start`, `feed` and `stop` return at once: their work runs on the transcriber's own serial
// queue. `finish` blocks its caller until the transcriber has delivered what it could: call it
// off the UI thread. The handlers run on the transcriber's queue, never on the caller's thread;
// set them before `start` (a handler set later applies from the next delivery on).
class LiveCallTranscribing {
public:
    using FinalTokensHandler = std::function<void(const std::vector<CallToken>& tokens)>;
    // The side's current interim text (not yet final); the empty text means there is none now.
    using InterimHandler = std::function<void(const std::string& text)>;

    virtual ~LiveCallTranscribing() = default;

    virtual FinalTokensHandler onFinalTokens() const = 0;
    virtual void setOnFinalTokens(FinalTokensHandler handler) = 0;
    virtual InterimHandler onInterim() const = 0;
    virtual void setOnInterim(InterimHandler handler) = 0;

    // Begins a session for PCM16 mono at `sampleRate` Hz (positive); `languageHint` is a
    // language tag such as "en" or "pt-BR", or none.
    virtual void start(const std::optional<std::string>& languageHint, int sampleRate) = 0;
    // One chunk of PCM16 little-endian mono at the start's rate; dropped when no session runs.
    virtual void feed(std::span<const std::uint8_t> pcm16) = 0;
    // Blocks until what was fed so far has been delivered as far as the service allows (bounded
    // by the transcriber's finish time-out); never fails. Must not be called on the
    // transcriber's own queue (from inside a handler).
    virtual void finish() = 0;
    // Ends the session at once; a waiting `finish` returns.
    virtual void stop() = 0;
};

// The handler slots every live transcriber keeps: set from any thread, read on its queue.
class LiveCallHandlerSlots : public LiveCallTranscribing {
public:
    FinalTokensHandler onFinalTokens() const override
    {
        std::lock_guard lock(handlersMutex_);
        return onFinalTokens_;
    }
    void setOnFinalTokens(FinalTokensHandler handler) override
    {
        std::lock_guard lock(handlersMutex_);
        onFinalTokens_ = std::move(handler);
    }
    InterimHandler onInterim() const override
    {
        std::lock_guard lock(handlersMutex_);
        return onInterim_;
    }
    void setOnInterim(InterimHandler handler) override
    {
        std::lock_guard lock(handlersMutex_);
        onInterim_ = std::move(handler);
    }

private:
    mutable std::mutex handlersMutex_;
    FinalTokensHandler onFinalTokens_;
    InterimHandler onInterim_;
};

} // namespace VoiceClient
