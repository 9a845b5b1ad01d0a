#include "VoiceClient/LocalRouter.h"

namespace VoiceClient::LocalRouter {

using AppCore::ModelRole;

ModelRole transcriptionRole(const AppCore::RoutingSignals& signals)
{
    if (signals.mode == "call")
        return ModelRole::callDiarize;
    // NaN compares false here, so an unmeasured take keeps the default model.
    if (signals.snrEstimate < 0.5)
        return ModelRole::dictationScaled;
    return ModelRole::dictationDefault;
}

ModelRole enhancementRole(const AppCore::Mode& mode, const AppCore::RoutingSignals& signals)
{
    if (mode.id == "builtin.cleanup")
        return ModelRole::cleanupNano;
    switch (signals.modeWeight) {
    case AppCore::ModeWeight::light:
        return ModelRole::enhanceLightMini;
    case AppCore::ModeWeight::heavy:
        return ModelRole::enhanceHeavy;
    case AppCore::ModeWeight::raw:
        return ModelRole::cleanupNano;
    }
    return ModelRole::cleanupNano;
}

std::string model(ModelRole role)
{
    switch (role) {
    case ModelRole::dictationDefault:
        return "gpt-4o-mini-transcribe";
    case ModelRole::dictationScaled:
        return "gpt-4o-transcribe";
    case ModelRole::callDiarize:
        return "gpt-4o-mini-transcribe";
    case ModelRole::realtimeWhisper:
        return "gpt-4o-mini-transcribe";
    case ModelRole::realtimeTone:
        return "gpt-realtime";
    case ModelRole::cleanupNano:
        return "gpt-4o-mini";
    case ModelRole::enhanceLightMini:
        return "gpt-4o-mini";
    case ModelRole::enhanceHeavy:
        return "gpt-5-mini";
    case ModelRole::summaryPremium:
        return "gpt-5.1";
    case ModelRole::noteTitle:
        return "gpt-4o-mini";
    case ModelRole::chatAgent:
        return "gpt-5.1";
    case ModelRole::realtimeTextMini:
        return "gpt-realtime-mini";
    }
    return {};
}

std::optional<std::string> reasoningEffort(ModelRole role)
{
    switch (role) {
    case ModelRole::enhanceHeavy:
        return "minimal";
    case ModelRole::summaryPremium:
    case ModelRole::chatAgent:
        return "none";
    default:
        return std::nullopt;
    }
}

std::optional<double> temperature(ModelRole role)
{
    switch (role) {
    case ModelRole::cleanupNano:
    case ModelRole::enhanceLightMini:
        return 0.2;
    case ModelRole::noteTitle:
        return 0.3;
    default:
        return std::nullopt;
    }
}

} // namespace VoiceClient::LocalRouter
