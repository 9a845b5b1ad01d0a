#include "VoiceClient/RealtimeProtocol.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "Support/Json.h"
#include "Support/Text.h"

namespace VoiceClient {

using Support::Json::json;

namespace {

std::string serialise(const json& message)
{
    return Support::Json::compact(message);
}

// --- Reading the shapes --------------------------------------------------------------------

// Null reads as absent; any other value of the wrong type makes the message undecodable
// (DecodeError).
std::optional<std::string> optionalString(const json& object, const char* key)
{
    return Support::Json::optional<std::string>(object, key);
}

const json* optionalObject(const json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    if (!it->is_object())
        throw Support::Json::DecodeError(std::string("\"") + key + "\" is not an object");
    return &*it;
}

// The "error" object's message: none when either is absent.
// The error's message; an empty one counts as none.
std::optional<std::string> errorMessage(const json& object)
{
    const json* error = optionalObject(object, "error");
    auto message = error ? optionalString(*error, "message") : std::nullopt;
    if (message && message->empty())
        return std::nullopt;
    return message;
}

struct TranscriptionShape {
    std::string type;
    std::optional<std::string> itemId;
    std::optional<std::string> delta;
    std::optional<std::string> transcript;
    std::optional<std::string> errorMessage;
};

std::optional<TranscriptionShape> readTranscriptionShape(std::string_view message)
{
    auto parsed = Support::Json::parse(message);
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    try {
        TranscriptionShape shape;
        shape.type = Support::Json::require<std::string>(*parsed, "type");
        shape.itemId = optionalString(*parsed, "item_id");
        shape.delta = optionalString(*parsed, "delta");
        shape.transcript = optionalString(*parsed, "transcript");
        shape.errorMessage = errorMessage(*parsed);
        return shape;
    } catch (const Support::Json::DecodeError&) {
        return std::nullopt;
    }
}

struct ResponseShape {
    std::string type;
    std::optional<std::string> delta;
    std::optional<std::string> responseId;
    bool hasResponse = false;
    std::optional<std::string> id;
    std::optional<std::string> status;
    std::optional<std::string> detailsErrorMessage;
    std::optional<std::string> detailsReason;
    std::optional<std::string> errorMessage;
};

std::optional<ResponseShape> readResponseShape(std::string_view message)
{
    auto parsed = Support::Json::parse(message);
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    try {
        ResponseShape shape;
        shape.type = Support::Json::require<std::string>(*parsed, "type");
        shape.delta = optionalString(*parsed, "delta");
        shape.responseId = optionalString(*parsed, "response_id");
        if (const json* response = optionalObject(*parsed, "response")) {
            shape.hasResponse = true;
            shape.id = optionalString(*response, "id");
            shape.status = optionalString(*response, "status");
            if (const json* details = optionalObject(*response, "status_details")) {
                shape.detailsErrorMessage = errorMessage(*details);
                shape.detailsReason = optionalString(*details, "reason");
            }
        }
        shape.errorMessage = errorMessage(*parsed);
        return shape;
    } catch (const Support::Json::DecodeError&) {
        return std::nullopt;
    }
}

// --- Trimming ------------------------------------------------------------------------------

// One code point of well-formed UTF-8 at `position`, with its length; an ill-formed byte reads
// as U+FFFD of length 1, which is never white space.
std::pair<char32_t, std::size_t> codePointAt(std::string_view text, std::size_t position)
{
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(position);
    std::size_t length = lead < 0x80 ? 1
        : (lead >> 5) == 0x6         ? 2
        : (lead >> 4) == 0xE         ? 3
        : (lead >> 3) == 0x1E        ? 4
                                     : 0;
    if (length == 0 || position + length > text.size())
        return { U'\uFFFD', 1 };
    if (length == 1)
        return { lead, 1 };
    char32_t value = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(position + i) & 0xC0) != 0x80)
            return { U'\uFFFD', 1 };
        value = (value << 6) | (byte(position + i) & 0x3F);
    }
    // The shortest form only, and only Unicode scalar values: an overlong form, a surrogate or
    // a value beyond U+10FFFF is ill-formed.
    static constexpr char32_t smallestOfLength[] = { 0, 0, 0x80, 0x800, 0x10000 };
    if (value < smallestOfLength[length] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
        return { U'\uFFFD', 1 };
    return { value, length };
}

bool isHorizontalSpace(char32_t codePoint)
{
    return !Support::Text::isLineBreak(codePoint)
        && Support::Text::isWhitespace(codePoint, Support::Text::WhitespaceSet::whiteSpace);
}

std::string joinedTrimmed(const std::vector<std::string>& pieces)
{
    std::string joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            joined += ' ';
        joined += pieces[i];
    }
    return trimmedHorizontalSpace(joined);
}

} // namespace

// --- Client messages -----------------------------------------------------------------------

std::string transcriptionSessionUpdate(const std::string& model, const std::optional<std::string>& language,
    const std::optional<std::string>& prompt, int prefixPaddingMs, int silenceDurationMs)
{
    json transcription = { { "model", model } };
    if (language)
        transcription["language"] = *language;
    if (prompt && !prompt->empty())
        transcription["prompt"] = *prompt;

    json input = {
        { "format", { { "type", "audio/pcm" }, { "rate", 24000 } } },
        { "transcription", transcription },
        { "turn_detection",
            { { "type", "server_vad" }, { "prefix_padding_ms", prefixPaddingMs },
                { "silence_duration_ms", silenceDurationMs } } },
        { "noise_reduction", { { "type", "near_field" } } },
    };
    return serialise({
        { "type", "session.update" },
        { "session", { { "type", "transcription" }, { "audio", { { "input", input } } } } },
    });
}

std::string textSessionUpdate(const std::string& model)
{
    return serialise({
        { "type", "session.update" },
        { "session", { { "type", "realtime" }, { "model", model }, { "output_modalities", json::array({ "text" }) } } },
    });
}

std::string conversationItemCreate(const std::string& text)
{
    json content = json::array({ json { { "type", "input_text" }, { "text", text } } });
    return serialise({
        { "type", "conversation.item.create" },
        { "item", { { "type", "message" }, { "role", "user" }, { "content", content } } },
    });
}

std::string responseCreate(const std::string& instructions)
{
    return serialise({
        { "type", "response.create" },
        { "response", { { "output_modalities", json::array({ "text" }) }, { "instructions", instructions } } },
    });
}

std::string inputAudioBufferAppend(std::string_view pcm24k)
{
    return serialise({ { "type", "input_audio_buffer.append" }, { "audio", base64Encoded(pcm24k) } });
}

std::string inputAudioBufferAppend(std::span<const std::uint8_t> pcm24k)
{
    return inputAudioBufferAppend(std::string_view(reinterpret_cast<const char*>(pcm24k.data()), pcm24k.size()));
}

std::string inputAudioBufferCommit()
{
    return serialise({ { "type", "input_audio_buffer.commit" } });
}

std::string responseCancel()
{
    return serialise({ { "type", "response.cancel" } });
}

std::string base64Encoded(std::string_view bytes)
{
    static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string encoded;
    encoded.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    auto at = [&](std::size_t index) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[index])); };
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t group = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
        encoded += alphabet[group >> 18 & 0x3F];
        encoded += alphabet[group >> 12 & 0x3F];
        encoded += alphabet[group >> 6 & 0x3F];
        encoded += alphabet[group & 0x3F];
    }
    std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t group = at(i) << 16 | (rest == 2 ? at(i + 1) << 8 : 0);
        encoded += alphabet[group >> 18 & 0x3F];
        encoded += alphabet[group >> 12 & 0x3F];
        encoded += rest == 2 ? alphabet[group >> 6 & 0x3F] : '=';
        encoded += '=';
    }
    return encoded;
}

// --- Server events -------------------------------------------------------------------------

RealtimeServerEvent RealtimeServerEvent::decode(std::string_view message)
{
    auto shape = readTranscriptionShape(message);
    if (!shape)
        return Ignored {};
    const std::string& type = shape->type;
    if (type == "session.created" || type == "session.updated")
        return SessionReady {};
    if (type == "input_audio_buffer.committed") {
        if (!shape->itemId)
            return Ignored {};
        return Committed { *shape->itemId };
    }
    if (type == "conversation.item.input_audio_transcription.delta") {
        if (!shape->itemId)
            return Ignored {};
        return TranscriptDelta { *shape->itemId, shape->delta.value_or("") };
    }
    if (type == "conversation.item.input_audio_transcription.completed") {
        if (!shape->itemId)
            return Ignored {};
        return TranscriptCompleted { *shape->itemId, shape->transcript.value_or("") };
    }
    if (type == "error")
        return ServerError { shape->errorMessage.value_or(std::string(unknownRealtimeError)) };
    return Ignored {};
}

RealtimeResponseEvent RealtimeResponseEvent::decode(std::string_view message)
{
    auto shape = readResponseShape(message);
    if (!shape)
        return Ignored {};
    const std::string& type = shape->type;
    if (type == "response.created")
        return Created { shape->id };
    if (type == "response.output_text.delta" || type == "response.text.delta")
        return Delta { shape->responseId, shape->delta.value_or("") };
    if (type == "response.done" || type == "response.completed") {
        if (!shape->hasResponse)
            return Done {};
        const auto& status = shape->status;
        bool failed = status == "incomplete" || status == "failed" || status == "cancelled";
        if (!failed)
            return Done { shape->id, std::nullopt };
        std::string failure = shape->detailsErrorMessage ? *shape->detailsErrorMessage
            : shape->detailsReason                       ? *shape->detailsReason
            : status == "incomplete"                     ? "response incomplete"
                                                         : "response failed";
        return Done { shape->id, failure };
    }
    if (type == "error")
        return ServerError { shape->errorMessage.value_or(std::string(unknownRealtimeError)) };
    // The text's done events and everything else: the final text is the sum of the deltas.
    return Ignored {};
}

// --- Session machine -----------------------------------------------------------------------

void RealtimeSessionMachine::apply(const RealtimeServerEvent& event)
{
    auto noteItem = [this](const std::string& itemId) {
        if (std::find(commitOrder.begin(), commitOrder.end(), itemId) == commitOrder.end())
            commitOrder.push_back(itemId);
    };
    std::visit(
        [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, RealtimeServerEvent::SessionReady>) {
                isReady = true;
            } else if constexpr (std::is_same_v<T, RealtimeServerEvent::Committed>) {
                noteItem(value.itemId);
            } else if constexpr (std::is_same_v<T, RealtimeServerEvent::TranscriptDelta>) {
                deltas[value.itemId] += value.delta;
            } else if constexpr (std::is_same_v<T, RealtimeServerEvent::TranscriptCompleted>) {
                noteItem(value.itemId);
                completed[value.itemId] = value.transcript;
            } else if constexpr (std::is_same_v<T, RealtimeServerEvent::ServerError>) {
                lastError = value.message;
            }
        },
        event.value);
}

std::optional<std::string> RealtimeSessionMachine::finalTranscript(bool committed) const
{
    if (!committed)
        return std::nullopt;
    std::vector<std::string> pieces;
    pieces.reserve(commitOrder.size());
    for (const auto& itemId : commitOrder) {
        auto it = completed.find(itemId);
        if (it == completed.end())
            return std::nullopt;
        pieces.push_back(it->second);
    }
    return joinedTrimmed(pieces);
}

std::string RealtimeSessionMachine::partialTranscript() const
{
    std::vector<std::string> pieces;
    pieces.reserve(commitOrder.size());
    for (const auto& itemId : commitOrder) {
        if (auto it = completed.find(itemId); it != completed.end())
            pieces.push_back(it->second);
        else if (auto delta = deltas.find(itemId); delta != deltas.end())
            pieces.push_back(delta->second);
    }
    return joinedTrimmed(pieces);
}

bool RealtimeSessionMachine::hasPendingCompletions() const
{
    return std::any_of(commitOrder.begin(), commitOrder.end(),
        [this](const std::string& itemId) { return !completed.contains(itemId); });
}

bool RealtimeSessionMachine::hasUntranscribedItems() const
{
    return std::any_of(commitOrder.begin(), commitOrder.end(), [this](const std::string& itemId) {
        if (completed.contains(itemId))
            return false;
        auto delta = deltas.find(itemId);
        return delta == deltas.end() || delta->second.empty();
    });
}

std::string trimmedHorizontalSpace(std::string_view text)
{
    std::size_t begin = text.size();
    std::size_t end = 0;
    for (std::size_t position = 0; position < text.size();) {
        auto [codePoint, length] = codePointAt(text, position);
        if (!isHorizontalSpace(codePoint)) {
            begin = std::min(begin, position);
            end = position + length;
        }
        position += length;
    }
    if (begin >= end)
        return {};
    return std::string(text.substr(begin, end - begin));
}

} // namespace VoiceClient
