#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace VoiceClient {

// The one error of the speech side: thrown by the HTTP transport, the whole-track Soniox
// transcriber and the streaming dictation transcriber. `network` and `decoding` carry a short
// text; `notConfigured` (no credential, or the server said 401/403) and `quotaExceeded` (429)
// carry none. The type holds no words for the user: a caller that shows the error picks its
// own.
class VoiceTransportError : public std::exception {
public:
    enum class Kind {
        network,
        decoding,
        notConfigured,
        quotaExceeded,
    };

    // `code`: the HTTP status the service answered with, or the transport's failure code
    // (`Support::HttpErrorCode`, negative) when no reply came; 0 when neither is known.
    static VoiceTransportError network(std::string message, int code = 0);
    static VoiceTransportError decoding(std::string message);
    static VoiceTransportError notConfigured();
    static VoiceTransportError quotaExceeded();

    // The error for an HTTP status: none for 200...299, `notConfigured` for 401 and 403,
    // `quotaExceeded` for 429, otherwise `network` carrying "HTTP " and the status in decimal
    // (also for 0, a reply that was not HTTP, and for -1), with the status as its `code`.
    static std::optional<VoiceTransportError> forStatus(int status);

    Kind kind() const { return kind_; }
    // The text of `network` and `decoding`; empty for the other two.
    const std::string& message() const { return message_; }
    // What `network` was made with; 0 for the other cases.
    int code() const { return code_; }
    // The message, or the case's name for the two cases without one.
    const char* what() const noexcept override;

    // Same case and, for `network` and `decoding`, the same message (the code is not compared).
    bool operator==(const VoiceTransportError& other) const;

private:
    VoiceTransportError(Kind kind, std::string message, int code = 0);

    Kind kind_;
    std::string message_;
    int code_ = 0;
};

// "network", "decoding", "notConfigured", "quotaExceeded".
std::string toString(VoiceTransportError::Kind kind);

// The fixed texts carried by `decoding`.
namespace DecodingMessage {
inline constexpr std::string_view transcription = "transcriptions 200 was not {\"text\": \u2026}";
inline constexpr std::string_view chatContent = "chat/completions 200 missing choices[0].message.content";
inline constexpr std::string_view titleContent = "title 200 missing choices[0].message.content";
inline constexpr std::string_view agentMessage = "chat/completions 200 missing choices[0].message";
inline constexpr std::string_view enhanceTruncated = "enhance truncated (finish_reason=length)";
inline constexpr std::string_view streamWithoutTerminal = "enhance stream ended without a terminal marker";
} // namespace DecodingMessage

} // namespace VoiceClient
