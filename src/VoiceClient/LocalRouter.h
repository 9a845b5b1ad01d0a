#pragma once

#include <optional>
#include <string>

#include "AppCore/Mode.h"
#include "AppCore/RoutingSignals.h"

// Which model serves a request, decided on the device, the same for every backend. Pure
// functions; any thread. The model identifiers sent on the wire come only from `model`,
// never from the raw values of `AppCore::ModelRole`.
namespace VoiceClient::LocalRouter {

// `callDiarize` when the mode is exactly "call"; else `dictationScaled` when the SNR estimate
// is below 0.5 (not a number is not below); else `dictationDefault`.
AppCore::ModelRole transcriptionRole(const AppCore::RoutingSignals& signals);

// `cleanupNano` for the mode "builtin.cleanup"; otherwise by the signals' weight (not the
// mode's own): light → `enhanceLightMini`, heavy → `enhanceHeavy`, raw → `cleanupNano`.
AppCore::ModelRole enhancementRole(const AppCore::Mode& mode, const AppCore::RoutingSignals& signals);

// The model identifier that goes on the wire for a role.
std::string model(AppCore::ModelRole role);
// The "reasoning_effort" to send for a role; none means the member is left out.
std::optional<std::string> reasoningEffort(AppCore::ModelRole role);
// The "temperature" to send for a role; none means the member is left out.
std::optional<double> temperature(AppCore::ModelRole role);

} // namespace VoiceClient::LocalRouter
