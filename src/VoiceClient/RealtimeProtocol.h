#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

// The JSON messages of the speech API's realtime websocket: the client messages the system
// sends, the decoders of the server events it reads, and the machine that folds the events of
// one transcription session into its transcript.
//
// Every message in either direction is one JSON object in UTF-8. Client messages go out as one
// text frame each; received frames are handed to the decoders as bytes, whatever kind of frame
// they came in. Everything here is pure and may be used from any thread.
namespace VoiceClient {

// --- Client messages -----------------------------------------------------------------------
// Each builder returns the compact JSON text of one message. Building these fixed shapes
// cannot fail.

// "session.update" of a transcription session: PCM at 24 000 Hz in, the given transcription
// model, server voice-activity turn detection, near-field noise reduction. The "language" key
// is present whenever a language is given (an empty one included); the "prompt" key only for a
// prompt that is given and not empty.
std::string transcriptionSessionUpdate(const std::string& model, const std::optional<std::string>& language,
    const std::optional<std::string>& prompt, int prefixPaddingMs, int silenceDurationMs);

// "session.update" of a text session: a realtime session of the model with text output only.
std::string textSessionUpdate(const std::string& model);

// "conversation.item.create": one user message holding the text as its only input text.
std::string conversationItemCreate(const std::string& text);

// "response.create": text output only, with the instructions.
std::string responseCreate(const std::string& instructions);

// "input_audio_buffer.append" with the standard base64 (padded, no line breaks) of the bytes:
// 16-bit little-endian signed mono PCM at 24 000 Hz.
std::string inputAudioBufferAppend(std::string_view pcm24k);
std::string inputAudioBufferAppend(std::span<const std::uint8_t> pcm24k);

// "input_audio_buffer.commit".
std::string inputAudioBufferCommit();

// "response.cancel".
std::string responseCancel();

// Standard base64 with padding and without line breaks.
std::string base64Encoded(std::string_view bytes);

// --- Server events -------------------------------------------------------------------------

// An event of a transcription session. Decoding never fails: a message that is not JSON, not an
// object, has no string "type", holds a read field of the wrong type, or is of a type the
// system does not act on becomes `Ignored`.
struct RealtimeServerEvent {
    // The server committed audio as this conversation item.
    struct Committed {
        std::string itemId;
        bool operator==(const Committed&) const = default;
    };
    // A piece of interim transcript text of the item.
    struct TranscriptDelta {
        std::string itemId;
        std::string delta;
        bool operator==(const TranscriptDelta&) const = default;
    };
    // The final transcript of the item.
    struct TranscriptCompleted {
        std::string itemId;
        std::string transcript;
        bool operator==(const TranscriptCompleted&) const = default;
    };
    // The server reported an error ("unknown realtime error" when it gave no message).
    struct ServerError {
        std::string message;
        bool operator==(const ServerError&) const = default;
    };
    // The session exists and accepted its configuration ("session.created", "session.updated").
    struct SessionReady {
        bool operator==(const SessionReady&) const = default;
    };
    struct Ignored {
        bool operator==(const Ignored&) const = default;
    };

    using Case = std::variant<Committed, TranscriptDelta, TranscriptCompleted, ServerError, SessionReady, Ignored>;

    Case value = Ignored {};

    RealtimeServerEvent() = default;
    template <class T>
    requires std::is_constructible_v<Case, T&&> RealtimeServerEvent(T&& event)
        : value(std::forward<T>(event)) // NOLINT: implicit by design
    {
    }

    // The event of one server message (its bytes as received).
    static RealtimeServerEvent decode(std::string_view message);

    template <class T> const T* as() const { return std::get_if<T>(&value); }
    template <class T> bool is() const { return std::holds_alternative<T>(value); }

    bool operator==(const RealtimeServerEvent&) const = default;
};

// An event of a text session. Decoding never fails, as for RealtimeServerEvent.
struct RealtimeResponseEvent {
    // A response started ("response.created").
    struct Created {
        std::optional<std::string> responseId;
        bool operator==(const Created&) const = default;
    };
    // A piece of output text.
    struct Delta {
        std::optional<std::string> responseId;
        std::string text;
        bool operator==(const Delta&) const = default;
    };
    // The response ended; no failure text means success.
    struct Done {
        std::optional<std::string> responseId;
        std::optional<std::string> failure;
        bool operator==(const Done&) const = default;
    };
    struct ServerError {
        std::string message;
        bool operator==(const ServerError&) const = default;
    };
    struct Ignored {
        bool operator==(const Ignored&) const = default;
    };

    using Case = std::variant<Created, Delta, Done, ServerError, Ignored>;

    Case value = Ignored {};

    RealtimeResponseEvent() = default;
    template <class T>
    requires std::is_constructible_v<Case, T&&> RealtimeResponseEvent(T&& event)
        : value(std::forward<T>(event)) // NOLINT: implicit by design
    {
    }

    static RealtimeResponseEvent decode(std::string_view message);

    template <class T> const T* as() const { return std::get_if<T>(&value); }
    template <class T> bool is() const { return std::holds_alternative<T>(value); }

    bool operator==(const RealtimeResponseEvent&) const = default;
};

// The message text of a server "error" event that carries none.
inline constexpr std::string_view unknownRealtimeError = "unknown realtime error";

// --- Session machine -----------------------------------------------------------------------

// The state of one transcription session folded from its events: readiness, the latest server
// error and the items' texts in commit order. A plain value with no lock: its owner keeps it on
// its own serial queue, and resets a session by assigning a fresh machine.
struct RealtimeSessionMachine {
    // The session reported itself ready; never returns to false.
    bool isReady = false;
    // The message of the latest server error.
    std::optional<std::string> lastError;
    // Item ids in the order they were first committed or completed, each once.
    std::vector<std::string> commitOrder;
    // Final transcripts by item id.
    std::map<std::string, std::string> completed;
    // Interim text accumulated by item id.
    std::map<std::string, std::string> deltas;

    void apply(const RealtimeServerEvent& event);

    // None when `committed` is false or some committed item lacks its final transcript;
    // otherwise the final transcripts in commit order joined by one space, trimmed (the empty
    // text when nothing was committed).
    std::optional<std::string> finalTranscript(bool committed) const;
    // Per item in commit order its final text, else its interim text; joined by one space,
    // trimmed.
    std::string partialTranscript() const;
    // Some committed item still lacks its final transcript.
    bool hasPendingCompletions() const;
    // Some committed item has neither a final transcript nor any interim text.
    bool hasUntranscribedItems() const;

    bool operator==(const RealtimeSessionMachine&) const = default;
};

// The text without leading and trailing horizontal white space (spaces, tabs and the other
// space separators); line breaks stay.
std::string trimmedHorizontalSpace(std::string_view text);

} // namespace VoiceClient
