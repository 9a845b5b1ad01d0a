#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "AppCore/Mode.h"
#include "Support/Json.h"

namespace AppCore {

// What a request to the speech and language service is about; the voice transport turns it
// into a model and a route. No identity and no hash; equal when every field is equal, texts
// compared by Unicode canonical equivalence. Built with designated initialisers; a field left out
// is false, 0, absent or empty, except `snrEstimate` (1.0: nothing measured) and `modeWeight`
// (light).
struct RoutingSignals {
    // The mode id of a take ("builtin.cleanup"), or a request label such as "call".
    std::string mode;
    bool handsfree = false;
    // Signal-to-noise quality of the audio; 1.0 when no audio was measured.
    double snrEstimate = 1.0;
    // Length of the audio; 0 when the request has none.
    double durationSeconds = 0;
    // Identifier of the application the text is for.
    std::optional<std::string> appTarget;
    // The request comes from a live panel.
    bool livePanel = false;
    // The language the speech is expected in; absent when none is set.
    std::optional<std::string> languageHint;
    // Calls ask `heavy`.
    ModeWeight modeWeight = ModeWeight::light;
    // Terms of the personal dictionary handed to the model; empty when none.
    std::vector<std::string> vocabulary;

    bool operator==(const RoutingSignals& other) const;

    // Keys "mode", "handsfree", "snrEstimate", "durationSeconds", "appTarget", "livePanel",
    // "languageHint", "modeWeight", "vocabulary"; the two optional texts only when present.
    // Throws Support::Json::DecodeError when one of the seven required keys is missing, a value
    // has the wrong type, or "modeWeight" is not a raw text of a weight.
    static RoutingSignals fromJson(const Support::Json::json& json);
};

void to_json(Support::Json::json& json, const RoutingSignals& signals);

// The model slots a routing choice lands on. The raw value of each is its model identifier.
enum class ModelRole {
    dictationDefault,
    dictationScaled,
    callDiarize,
    realtimeWhisper,
    realtimeTone,
    cleanupNano,
    enhanceLightMini,
    enhanceHeavy,
    summaryPremium,
    noteTitle,
    chatAgent,
    realtimeTextMini,
};

inline constexpr std::array<ModelRole, 12> allModelRoles {
    ModelRole::dictationDefault,
    ModelRole::dictationScaled,
    ModelRole::callDiarize,
    ModelRole::realtimeWhisper,
    ModelRole::realtimeTone,
    ModelRole::cleanupNano,
    ModelRole::enhanceLightMini,
    ModelRole::enhanceHeavy,
    ModelRole::summaryPremium,
    ModelRole::noteTitle,
    ModelRole::chatAgent,
    ModelRole::realtimeTextMini,
};

// The model identifier of the role ("gpt-4o-mini-transcribe", ...).
std::string toString(ModelRole role);
// The role whose identifier is `identifier` exactly (case-sensitive); absent otherwise.
std::optional<ModelRole> modelRoleFromString(std::string_view identifier);

template <class E> std::optional<E> fromString(std::string_view text);
template <> inline std::optional<ModelRole> fromString<ModelRole>(std::string_view text)
{
    return modelRoleFromString(text);
}

// Coded as its identifier text.
void to_json(Support::Json::json& json, ModelRole role);
// Throws Support::Json::DecodeError when the value is not a role's identifier.
void from_json(const Support::Json::json& json, ModelRole& role);

} // namespace AppCore

template <> struct nlohmann::adl_serializer<AppCore::RoutingSignals> {
    static void to_json(Support::Json::json& json, const AppCore::RoutingSignals& signals)
    {
        AppCore::to_json(json, signals);
    }
    static AppCore::RoutingSignals from_json(const Support::Json::json& json)
    {
        return AppCore::RoutingSignals::fromJson(json);
    }
};

template <> struct std::hash<AppCore::ModelRole> {
    std::size_t operator()(AppCore::ModelRole role) const noexcept
    {
        return std::hash<std::string> {}(AppCore::toString(role));
    }
};
