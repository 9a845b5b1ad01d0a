#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

#include "Support/BlockingQueue.h"

namespace VoiceClient {

// Why a realtime rewrite ended without completing.
class RealtimeEnhanceError : public std::exception {
public:
    enum class Kind {
        responseFailed, // the server ended the response with a failure status
        serverError, // the server sent an "error" event while the response was in flight
        socketFailed, // the channel failed, or no text came for too long ("enhance stalled")
        busy, // another response was still in flight
    };

    static RealtimeEnhanceError responseFailed(std::string text) { return { Kind::responseFailed, std::move(text) }; }
    static RealtimeEnhanceError serverError(std::string text) { return { Kind::serverError, std::move(text) }; }
    static RealtimeEnhanceError socketFailed(std::string text) { return { Kind::socketFailed, std::move(text) }; }
    static RealtimeEnhanceError busy() { return { Kind::busy, {} }; }

    Kind kind() const { return kind_; }
    // Empty for `busy`.
    const std::string& text() const { return text_; }
    const char* what() const noexcept override { return text_.empty() ? "busy" : text_.c_str(); }

    bool operator==(const RealtimeEnhanceError& other) const { return kind_ == other.kind_ && text_ == other.text_; }

private:
    RealtimeEnhanceError(Kind kind, std::string text)
        : kind_(kind)
        , text_(std::move(text))
    {
    }

    Kind kind_;
    std::string text_;
};

// The consumer's end of one rewrite: the pieces of output text in arrival order, buffered
// without limit. `next` blocks (off the UI thread) until a piece, the end or the failure is
// there. Cancelling, or dropping the stream before its end, tells the producer once; a stream
// that ended by itself is not cancelled again.
class RealtimeTextStream {
public:
    // Producer side, shared with the enhancer.
    class State {
    public:
        // Each returns false when the stream had ended already.
        bool yield(std::string piece);
        bool finish(std::optional<RealtimeEnhanceError> error = std::nullopt);
        // Called once when the consumer cancels; set before the stream is handed out.
        void setOnCancel(std::function<void()> onCancel);

    private:
        friend class RealtimeTextStream;
        // Guards the end: the error and the cancel hook, and the closing of `pieces_`.
        std::mutex mutex_;
        // Closed once the stream has ended.
        Support::BlockingQueue<std::string> pieces_;
        std::optional<RealtimeEnhanceError> error_;
        std::function<void()> onCancel_;
    };

    explicit RealtimeTextStream(std::shared_ptr<State> state);
    ~RealtimeTextStream();
    RealtimeTextStream(const RealtimeTextStream&) = delete;
    RealtimeTextStream& operator=(const RealtimeTextStream&) = delete;

    // The next piece; none once the rewrite completed (every piece taken). Throws the
    // RealtimeEnhanceError it ended with once the pieces before it are taken. A stop request
    // cancels the stream and gives none.
    std::optional<std::string> next(std::stop_token stop = {});
    // Every remaining piece joined: the rewrite. Throws as `next`.
    std::string collect(std::stop_token stop = {});
    // Abandons the rewrite.
    void cancel();

private:
    std::shared_ptr<State> state_;
};

} // namespace VoiceClient
