#include "AppCore/RoutingSignals.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

// The suite compiles a few files to an object; this file's helpers keep their own names.
namespace RoutingSignalsTests {

using AppCore::ModelRole;
using AppCore::ModeWeight;
using AppCore::RoutingSignals;
using Support::Json::json;

namespace {

RoutingSignals takeSignals()
{
    return RoutingSignals {
        .mode = "builtin.cleanup",
        .handsfree = true,
        .snrEstimate = 0.42,
        .durationSeconds = 3.5,
        .appTarget = "org.gnome.Terminal",
        .livePanel = false,
        .languageHint = "pt",
        .modeWeight = ModeWeight::light,
        .vocabulary = { "Kubernetes", "Zibbo" },
    };
}

std::vector<std::string> keysOf(const json& object)
{
    std::vector<std::string> keys;
    for (const auto& item : object.items())
        keys.push_back(item.key());
    return keys;
}

} // namespace

TEST(RoutingSignals, RoundTripsThroughJsonWithTheNineKeysInOrder)
{
    json encoded = takeSignals();
    EXPECT_EQ(keysOf(encoded),
        (std::vector<std::string> { "mode", "handsfree", "snrEstimate", "durationSeconds", "appTarget", "livePanel",
            "languageHint", "modeWeight", "vocabulary" }));
    EXPECT_EQ(encoded["modeWeight"], "light");
    EXPECT_TRUE(encoded["handsfree"].is_boolean());
    auto decoded = Support::Json::decode<RoutingSignals>(json::parse(encoded.dump()));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, takeSignals());
}

TEST(RoutingSignals, WithoutOptionalTextsWritesSevenKeysAndKeepsAnEmptyVocabulary)
{
    const RoutingSignals call { .mode = "call", .livePanel = true, .modeWeight = ModeWeight::heavy };
    json encoded = call;
    EXPECT_EQ(keysOf(encoded),
        (std::vector<std::string> {
            "mode", "handsfree", "snrEstimate", "durationSeconds", "livePanel", "modeWeight", "vocabulary" }));
    EXPECT_EQ(encoded["vocabulary"], json::array());
    auto decoded = Support::Json::decode<RoutingSignals>(encoded);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, call);
}

TEST(RoutingSignals, AFieldLeftOutIsNeutralWithNothingMeasuredAndALightWeight)
{
    const RoutingSignals given { .mode = "builtin.cleanup" };
    const json encoded = given;
    EXPECT_EQ(encoded,
        json::parse(R"({"mode":"builtin.cleanup","handsfree":false,"snrEstimate":1.0,"durationSeconds":0.0,)"
                    R"("livePanel":false,"modeWeight":"light","vocabulary":[]})"));
}

TEST(RoutingSignals, DecodingFailsOnAMissingRequiredKeyAWrongTypeOrAnUnknownWeight)
{
    for (const char* key :
        { "mode", "handsfree", "snrEstimate", "durationSeconds", "livePanel", "modeWeight", "vocabulary" }) {
        json encoded = takeSignals();
        encoded.erase(key);
        EXPECT_FALSE(Support::Json::decode<RoutingSignals>(encoded).has_value()) << "missing " << key;
    }
    const std::vector<std::pair<const char*, json>> spoilers {
        { "modeWeight", "medium" },
        { "modeWeight", "Heavy" },
        { "handsfree", 1 },
        { "snrEstimate", "0.4" },
        { "vocabulary", json::parse("[1]") },
        { "appTarget", false },
    };
    for (const auto& [key, value] : spoilers) {
        json encoded = takeSignals();
        encoded[key] = value;
        EXPECT_FALSE(Support::Json::decode<RoutingSignals>(encoded).has_value()) << key << " = " << value.dump();
    }
}

TEST(RoutingSignals, ComparesEveryFieldWithTextsCanonically)
{
    auto accented = takeSignals();
    accented.vocabulary.push_back("Jos\u00e9");
    auto accentedDecomposed = takeSignals();
    accentedDecomposed.vocabulary.push_back("Jose\u0301");
    EXPECT_EQ(accented, accentedDecomposed);

    auto noHint = takeSignals();
    noHint.languageHint.reset();
    EXPECT_NE(noHint, takeSignals());
    auto otherSnr = takeSignals();
    otherSnr.snrEstimate = 0.43;
    EXPECT_NE(otherSnr, takeSignals());
}

TEST(ModelRole, MapsEachRoleToItsDistinctIdentifierAndBack)
{
    const std::vector<std::pair<ModelRole, std::string>> table {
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
    };
    ASSERT_EQ(table.size(), AppCore::allModelRoles.size());
    std::set<std::string> identifiers;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto& [role, identifier] = table[i];
        EXPECT_EQ(AppCore::allModelRoles[i], role);
        EXPECT_EQ(AppCore::toString(role), identifier);
        EXPECT_EQ(AppCore::modelRoleFromString(identifier), role);
        EXPECT_EQ(json(role), identifier);
        identifiers.insert(identifier);
    }
    EXPECT_EQ(identifiers.size(), 12u);
}

TEST(ModelRole, MatchesIdentifiersExactlyAndCaseSensitively)
{
    EXPECT_EQ(AppCore::modelRoleFromString("gpt-5.4"), ModelRole::enhanceHeavy);
    EXPECT_EQ(AppCore::modelRoleFromString("gpt-5.4-mini"), ModelRole::enhanceLightMini);
    for (const char* text : { "GPT-5.4", "GPT-5.4-MINI", "gpt-5.4 ", "enhanceHeavy", "" })
        EXPECT_FALSE(AppCore::modelRoleFromString(text).has_value()) << text;
    EXPECT_FALSE(Support::Json::decode<ModelRole>(json("GPT-5.4")).has_value());
    EXPECT_EQ(Support::Json::decode<ModelRole>(json("chat-agent")), ModelRole::chatAgent);
}

} // namespace RoutingSignalsTests
