#include "VoiceClient/SonioxProtocol.h"

#include <cmath>
#include <limits>

#include "Support/Json.h"

namespace VoiceClient {

namespace {

using Support::Json::json;

// A token time: numbers are truncated toward zero and kept inside the 64-bit range; anything
// else reads as 0.
std::int64_t readMilliseconds(const json& object, const char* key)
{
    auto found = object.find(key);
    if (found == object.end() || !found->is_number())
        return 0;
    if (found->is_number_integer()) {
        if (found->is_number_unsigned()) {
            auto value = found->get<std::uint64_t>();
            return value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                ? std::numeric_limits<std::int64_t>::max()
                : static_cast<std::int64_t>(value);
        }
        return found->get<std::int64_t>();
    }
    double value = std::trunc(found->get<double>());
    if (std::isnan(value))
        return 0;
    constexpr double limit = 9.2e18;
    if (value >= limit)
        return std::numeric_limits<std::int64_t>::max();
    if (value <= -limit)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

} // namespace

SonioxMessage SonioxMessage::parse(std::string_view bytes)
{
    SonioxMessage message;
    auto object = Support::Json::parse<json>(bytes).value_or(json());
    if (!object.is_object())
        return message;

    if (auto error = object.find("error_message");
        error != object.end() && error->is_string() && !error->get_ref<const std::string&>().empty()) {
        message.errorMessage = error->get<std::string>();
        message.finished = true;
        return message;
    }

    if (auto tokens = object.find("tokens"); tokens != object.end() && tokens->is_array()) {
        for (const auto& token : *tokens) {
            if (!token.is_object())
                continue;
            auto textValue = token.find("text");
            std::string text = textValue != token.end() && textValue->is_string() ? textValue->get<std::string>() : "";
            if (text.empty() || text == "<fin>" || text == "<end>")
                continue;
            auto isFinal = token.find("is_final");
            if (isFinal != token.end() && isFinal->is_boolean() && isFinal->get<bool>()) {
                auto start = readMilliseconds(token, "start_ms");
                auto end = std::max(readMilliseconds(token, "end_ms"), start);
                message.finals.push_back({ std::move(text), start, end });
            } else {
                message.interim += text;
            }
        }
    }

    if (auto finished = object.find("finished"); finished != object.end() && finished->is_boolean())
        message.finished = finished->get<bool>();
    return message;
}

std::string sonioxConfiguration(const std::string& apiKey, const std::string& model, int sampleRate,
    const std::optional<std::string>& languageHint, std::optional<int> maxNonFinalMs)
{
    json config = {
        { "api_key", apiKey },
        { "model", model },
        { "audio_format", "pcm_s16le" },
        { "sample_rate", sampleRate },
        { "num_channels", 1 },
    };
    if (languageHint && !languageHint->empty()) {
        config["language_hints"] = json::array({ *languageHint });
        config["language_hints_strict"] = true;
    }
    if (maxNonFinalMs)
        config["max_non_final_tokens_duration_ms"] = *maxNonFinalMs;
    return config.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::pair<int, std::vector<std::uint8_t>> sonioxTrackPCM(std::span<const std::uint8_t> wav)
{
    if (wav.size() < 45)
        return { 16000, {} };
    std::uint32_t rate = static_cast<std::uint32_t>(wav[24]) | (static_cast<std::uint32_t>(wav[25]) << 8)
        | (static_cast<std::uint32_t>(wav[26]) << 16) | (static_cast<std::uint32_t>(wav[27]) << 24);
    int sampleRate = rate == 0 || rate > static_cast<std::uint32_t>(std::numeric_limits<int>::max())
        ? 16000
        : static_cast<int>(rate);
    return { sampleRate, std::vector<std::uint8_t>(wav.begin() + 44, wav.end()) };
}

} // namespace VoiceClient
