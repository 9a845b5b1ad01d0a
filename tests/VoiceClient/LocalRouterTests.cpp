#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "VoiceClient/LocalRouter.h"

using AppCore::ModelRole;
using AppCore::ModeWeight;
namespace LocalRouter = VoiceClient::LocalRouter;

namespace {

AppCore::RoutingSignals signals(std::string mode, double snr, ModeWeight weight = ModeWeight::light)
{
    return { .mode = std::move(mode), .snrEstimate = snr, .durationSeconds = 3, .modeWeight = weight };
}

AppCore::Mode mode(std::string id, ModeWeight weight = ModeWeight::light)
{
    return AppCore::Mode(std::move(id), "Mode", "Rewrite.", weight, std::nullopt, {}, AppCore::Mode::Scope::user);
}

TEST(LocalRouter, ChoosesTheTranscriptionRoleByModeAndSignalQuality)
{
    struct Case {
        std::string mode;
        double snr;
        ModelRole expected;
    };
    const Case cases[] = {
        { "call", 0.1, ModelRole::callDiarize },
        { "call", 0.9, ModelRole::callDiarize },
        { "Call", 0.9, ModelRole::dictationDefault },
        { "CALL", 0.1, ModelRole::dictationScaled },
        { "builtin.cleanup", 0.49, ModelRole::dictationScaled },
        { "builtin.cleanup", 0.5, ModelRole::dictationDefault },
        { "builtin.cleanup", 1.0, ModelRole::dictationDefault },
        { "builtin.cleanup", std::numeric_limits<double>::quiet_NaN(), ModelRole::dictationDefault },
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocalRouter::transcriptionRole(signals(c.mode, c.snr)), c.expected) << c.mode << " " << c.snr;
}

TEST(LocalRouter, ChoosesTheEnhancementRoleByTheSignalsWeightUnlessTheModeIsCleanup)
{
    struct Case {
        std::string modeID;
        ModeWeight modeWeight;
        ModeWeight signalWeight;
        ModelRole expected;
    };
    const Case cases[] = {
        { "builtin.cleanup", ModeWeight::heavy, ModeWeight::heavy, ModelRole::cleanupNano },
        { "builtin.cleanup", ModeWeight::light, ModeWeight::light, ModelRole::cleanupNano },
        { "builtin.email", ModeWeight::heavy, ModeWeight::light, ModelRole::enhanceLightMini },
        { "builtin.email", ModeWeight::light, ModeWeight::heavy, ModelRole::enhanceHeavy },
        { "custom", ModeWeight::heavy, ModeWeight::raw, ModelRole::cleanupNano },
        { "builtin.Cleanup", ModeWeight::light, ModeWeight::heavy, ModelRole::enhanceHeavy },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            LocalRouter::enhancementRole(mode(c.modeID, c.modeWeight), signals("x", 1, c.signalWeight)), c.expected)
            << c.modeID;
    }
}

TEST(LocalRouter, GivesTheWireModelEffortAndTemperatureOfEveryRole)
{
    struct Row {
        ModelRole role;
        const char* model;
        std::optional<std::string> effort;
        std::optional<double> temperature;
    };
    const Row table[] = {
        { ModelRole::dictationDefault, "gpt-4o-mini-transcribe", std::nullopt, std::nullopt },
        { ModelRole::dictationScaled, "gpt-4o-transcribe", std::nullopt, std::nullopt },
        { ModelRole::callDiarize, "gpt-4o-mini-transcribe", std::nullopt, std::nullopt },
        { ModelRole::realtimeWhisper, "gpt-4o-mini-transcribe", std::nullopt, std::nullopt },
        { ModelRole::realtimeTone, "gpt-realtime", std::nullopt, std::nullopt },
        { ModelRole::cleanupNano, "gpt-4o-mini", std::nullopt, 0.2 },
        { ModelRole::enhanceLightMini, "gpt-4o-mini", std::nullopt, 0.2 },
        { ModelRole::enhanceHeavy, "gpt-5-mini", "minimal", std::nullopt },
        { ModelRole::summaryPremium, "gpt-5.1", "none", std::nullopt },
        { ModelRole::noteTitle, "gpt-4o-mini", std::nullopt, 0.3 },
        { ModelRole::chatAgent, "gpt-5.1", "none", std::nullopt },
        { ModelRole::realtimeTextMini, "gpt-realtime-mini", std::nullopt, std::nullopt },
    };
    ASSERT_EQ(std::size(table), AppCore::allModelRoles.size());
    for (std::size_t i = 0; i < std::size(table); ++i) {
        const auto& row = table[i];
        ASSERT_EQ(row.role, AppCore::allModelRoles[i]);
        EXPECT_EQ(LocalRouter::model(row.role), row.model) << AppCore::toString(row.role);
        EXPECT_EQ(LocalRouter::reasoningEffort(row.role), row.effort) << AppCore::toString(row.role);
        EXPECT_EQ(LocalRouter::temperature(row.role), row.temperature) << AppCore::toString(row.role);
    }
}

} // namespace
