#include "AppCore/RoutingSignals.h"

#include <algorithm>
#include <utility>

#include "Support/Text.h"

namespace AppCore {

using Support::Json::json;

namespace {

bool sameRoutingText(const std::optional<std::string>& a, const std::optional<std::string>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || Support::Text::canonicallyEqual(*a, *b);
}

} // namespace

bool RoutingSignals::operator==(const RoutingSignals& other) const
{
    auto sameVocabulary
        = std::equal(vocabulary.begin(), vocabulary.end(), other.vocabulary.begin(), other.vocabulary.end(),
            [](const std::string& a, const std::string& b) { return Support::Text::canonicallyEqual(a, b); });
    return Support::Text::canonicallyEqual(mode, other.mode) && handsfree == other.handsfree
        && snrEstimate == other.snrEstimate && durationSeconds == other.durationSeconds
        && sameRoutingText(appTarget, other.appTarget) && livePanel == other.livePanel
        && sameRoutingText(languageHint, other.languageHint) && modeWeight == other.modeWeight && sameVocabulary;
}

void to_json(json& out, const RoutingSignals& signals)
{
    using Support::Json::putOptional;
    out = json::object();
    out["mode"] = signals.mode;
    out["handsfree"] = signals.handsfree;
    out["snrEstimate"] = signals.snrEstimate;
    out["durationSeconds"] = signals.durationSeconds;
    putOptional(out, "appTarget", signals.appTarget);
    out["livePanel"] = signals.livePanel;
    putOptional(out, "languageHint", signals.languageHint);
    out["modeWeight"] = signals.modeWeight;
    out["vocabulary"] = signals.vocabulary;
}

RoutingSignals RoutingSignals::fromJson(const json& in)
{
    using Support::Json::optional;
    using Support::Json::require;
    auto mode = require<std::string>(in, "mode");
    auto handsfree = require<bool>(in, "handsfree");
    auto snrEstimate = require<double>(in, "snrEstimate");
    auto durationSeconds = require<double>(in, "durationSeconds");
    auto appTarget = optional<std::string>(in, "appTarget");
    auto livePanel = require<bool>(in, "livePanel");
    auto languageHint = optional<std::string>(in, "languageHint");
    auto modeWeight = require<ModeWeight>(in, "modeWeight");
    auto vocabulary = require<std::vector<std::string>>(in, "vocabulary");
    return RoutingSignals {
        .mode = std::move(mode),
        .handsfree = handsfree,
        .snrEstimate = snrEstimate,
        .durationSeconds = durationSeconds,
        .appTarget = std::move(appTarget),
        .livePanel = livePanel,
        .languageHint = std::move(languageHint),
        .modeWeight = modeWeight,
        .vocabulary = std::move(vocabulary),
    };
}

namespace {

constexpr std::array<std::pair<ModelRole, std::string_view>, 12> modelIdentifiers { {
    { ModelRole::dictationDefault, "gpt-4o-mini-transcribe" },
    { ModelRole::dictationScaled, "gpt-4o-transcribe" },
    { ModelRole::callDiarize, "gpt-4o-transcribe-diarize" },
    { ModelRole::realtimeWhisper, "gpt-realtime-whisper" },
    { ModelRole::realtimeTone, "gpt-realtime-2" },
    { ModelRole::cleanupNano, "gpt-5.4-nano" },
    { ModelRole::enhanceLightMini, "gpt-5.4-mini" },
    { ModelRole::enhanceHeavy, "gpt-5.4" },
    { ModelRole::summaryPremium, "gpt-5.5" },
    { ModelRole::noteTitle, "note-title" },
    { ModelRole::chatAgent, "chat-agent" },
    { ModelRole::realtimeTextMini, "realtime-text-mini" },
} };

} // namespace

std::string toString(ModelRole role)
{
    for (const auto& [candidate, identifier] : modelIdentifiers) {
        if (candidate == role)
            return std::string(identifier);
    }
    return {};
}

std::optional<ModelRole> modelRoleFromString(std::string_view identifier)
{
    for (const auto& [role, candidate] : modelIdentifiers) {
        if (candidate == identifier)
            return role;
    }
    return std::nullopt;
}

void to_json(json& out, ModelRole role)
{
    out = toString(role);
}

void from_json(const json& value, ModelRole& role)
{
    auto parsed = value.is_string() ? modelRoleFromString(value.get_ref<const std::string&>()) : std::nullopt;
    if (!parsed)
        throw Support::Json::DecodeError("not the identifier of a model role");
    role = *parsed;
}

} // namespace AppCore
