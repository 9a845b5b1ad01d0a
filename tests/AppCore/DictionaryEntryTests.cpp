#include "AppCore/DictionaryEntry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using AppCore::DictionaryEntry;
using Support::Date;
using Support::Json::json;

namespace {

DictionaryEntry replacement()
{
    return DictionaryEntry("e-1", "cooper netties", "Kubernetes", DictionaryEntry::Kind::replacement,
        DictionaryEntry::Source::correction, 3, 7, true, false, Date::fromMicrosecondsSince1970(1'700'000'000'000'001),
        Date::fromMicrosecondsSince1970(1'700'000'900'000'000));
}

} // namespace

TEST(DictionaryEntry, RoundTripsThroughJsonWithCountsAsIntegersAndFlagsAsBooleans)
{
    json encoded = replacement();
    std::vector<std::string> keys;
    for (const auto& item : encoded.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys,
        (std::vector<std::string> { "id", "wrong", "right", "kind", "source", "timesSeen", "timesApplied", "starred",
            "rejected", "createdAt", "lastUsedAt" }));
    EXPECT_EQ(encoded["kind"], "replacement");
    EXPECT_EQ(encoded["source"], "correction");
    EXPECT_TRUE(encoded["timesApplied"].is_number_integer());
    EXPECT_TRUE(encoded["starred"].is_boolean());

    auto decoded = Support::Json::decode<DictionaryEntry>(json::parse(encoded.dump()));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, replacement());
}

TEST(DictionaryEntry, AVocabularyEntryLeavesOutItsAbsentWrongFormAndLastUse)
{
    auto vocab = replacement();
    vocab.wrong.reset();
    vocab.kind = DictionaryEntry::Kind::vocab;
    vocab.source = DictionaryEntry::Source::manual;
    vocab.lastUsedAt.reset();
    json encoded = vocab;
    EXPECT_FALSE(encoded.contains("wrong"));
    EXPECT_FALSE(encoded.contains("lastUsedAt"));
    auto decoded = Support::Json::decode<DictionaryEntry>(encoded);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, vocab);

    auto emptyWrong = vocab;
    emptyWrong.wrong = "";
    EXPECT_NE(emptyWrong, vocab);
}

TEST(DictionaryEntry, DecodingFailsOnAMissingRequiredKeyOrAnUnknownKindOrSource)
{
    for (const char* key :
        { "id", "right", "kind", "source", "timesSeen", "timesApplied", "starred", "rejected", "createdAt" }) {
        json encoded = replacement();
        encoded.erase(key);
        EXPECT_FALSE(Support::Json::decode<DictionaryEntry>(encoded).has_value()) << "missing " << key;
    }
    const std::vector<std::pair<const char*, json>> spoilers {
        { "kind", "Vocab" },
        { "kind", "term" },
        { "source", "Manual" },
        { "timesSeen", 1.5 },
        { "starred", 1 },
    };
    for (const auto& [key, value] : spoilers) {
        json encoded = replacement();
        encoded[key] = value;
        EXPECT_FALSE(Support::Json::decode<DictionaryEntry>(encoded).has_value()) << key << " = " << value.dump();
    }
}

TEST(DictionaryEntry, EnumerationsConvertOnlyTheirExactRawTexts)
{
    EXPECT_EQ(AppCore::dictionaryEntryKindFromString("vocab"), DictionaryEntry::Kind::vocab);
    EXPECT_EQ(AppCore::dictionaryEntryKindFromString("replacement"), DictionaryEntry::Kind::replacement);
    EXPECT_EQ(AppCore::dictionaryEntrySourceFromString("correction"), DictionaryEntry::Source::correction);
    EXPECT_EQ(AppCore::dictionaryEntrySourceFromString("manual"), DictionaryEntry::Source::manual);
    EXPECT_FALSE(AppCore::dictionaryEntryKindFromString("Replacement").has_value());
    EXPECT_FALSE(AppCore::dictionaryEntrySourceFromString("").has_value());
    EXPECT_EQ(AppCore::toString(DictionaryEntry::Source::manual), "manual");
}
