#include "CorvelleUI/Panels/DictOfferPolicy.h"

#include <gtest/gtest.h>

#include "Support/Uuid.h"

using AppCore::CorrectionPair;
using AppCore::DictionaryEntry;
using CorvelleUI::DictOfferPolicy;

namespace {

const Support::Date created = Support::Date::fromSecondsSince1970(1'700'000'000);

DictionaryEntry entry(std::string id, std::optional<std::string> wrong, std::string right, bool rejected = false,
    std::int64_t timesSeen = 1)
{
    return DictionaryEntry(std::move(id), std::move(wrong), std::move(right), DictionaryEntry::Kind::replacement,
        DictionaryEntry::Source::manual, timesSeen, 3, true, rejected, created, created);
}

} // namespace

TEST(DictOfferPolicy, PicksTheFirstPairTheDictionaryDoesNotKnowYet)
{
    struct Case {
        std::string name;
        std::vector<CorrectionPair> pairs;
        std::vector<DictionaryEntry> entries;
        std::set<std::string> refused;
        std::optional<CorrectionPair> expected;
    };
    const std::string sep = "\x1F";
    const std::vector<Case> cases = {
        { "nothing known: the first pair", { { "teh", "the" }, { "adn", "and" } }, {}, {},
            CorrectionPair { "teh", "the" } },
        { "no pairs", {}, { entry("a", "teh", "the") }, {}, std::nullopt },
        { "a known correction is skipped for the next pair", { { "teh", "the" }, { "adn", "and" } },
            { entry("a", "teh", "the") }, {}, CorrectionPair { "adn", "and" } },
        { "a known correction in another case is known", { { "TEH", "The" } }, { entry("a", "teh", "the") }, {},
            std::nullopt },
        { "a rejection seen once is offered again", { { "teh", "the" } }, { entry("a", "teh", "the", true, 1) }, {},
            CorrectionPair { "teh", "the" } },
        { "a rejection seen twice is not", { { "teh", "the" } }, { entry("a", "teh", "the", true, 2) }, {},
            std::nullopt },
        { "the first matching entry decides", { { "teh", "the" } },
            { entry("a", "teh", "the"), entry("b", "teh", "the", true, 0) }, {}, std::nullopt },
        { "refused in this run", { { "teh", "the" }, { "adn", "and" } }, {}, { "teh" + sep + "the" },
            CorrectionPair { "adn", "and" } },
        { "refused in another case", { { "Teh", "THE" } }, {}, { "teh" + sep + "the" }, std::nullopt },
        { "an entry without a wrong form matches only an empty wrong form", { { "", "Zib" }, { "zib", "Zib" } },
            { entry("v", std::nullopt, "zib") }, {}, CorrectionPair { "zib", "Zib" } },
        { "full Unicode lower-casing", { { "STRASSE", "ÉCOLE" } }, { entry("u", "strasse", "école") }, {},
            std::nullopt },
        { "another right form is another correction", { { "teh", "ten" } }, { entry("a", "teh", "the") }, {},
            CorrectionPair { "teh", "ten" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DictOfferPolicy policy;
        policy.refusedThisSession = c.refused;
        EXPECT_EQ(policy.pick(c.pairs, c.entries), c.expected);
    }
}

TEST(DictOfferPolicy, ADeclinedPairStaysHiddenForTheRunEvenWhenTheStoreForgetsIt)
{
    DictOfferPolicy policy;
    policy.refuse("Teh", "The");
    EXPECT_EQ(policy.refusedThisSession, std::set<std::string> { "teh\x1Fthe" });
    // The store kept no rejection: only the policy's own memory silences the offer.
    EXPECT_EQ(policy.pick({ { "teh", "the" } }, {}), std::nullopt);
    EXPECT_EQ(policy.pick({ { "TEH", "the" } }, {}), std::nullopt);
}

TEST(DictOfferPolicy, LearningARejectedCorrectionRevivesItsEntryInsteadOfAddingOne)
{
    const std::vector<DictionaryEntry> entries
        = { entry("other", "adn", "and"), entry("known", "teh", "the", true, 1) };
    DictionaryEntry learned = DictOfferPolicy::learnedEntry("TEH", "The", entries, Support::Date::now());
    DictionaryEntry expected = entries[1];
    expected.rejected = false;
    expected.timesSeen = 2;
    EXPECT_EQ(learned, expected);
}

TEST(DictOfferPolicy, LearningANewCorrectionMakesAReplacementEntryWithAFreshId)
{
    const Support::Date now = Support::Date::fromSecondsSince1970(1'800'000'000);
    DictionaryEntry learned = DictOfferPolicy::learnedEntry("teh", "the", { entry("a", "adn", "and") }, now);
    ASSERT_TRUE(Support::Uuid::parse(learned.id));
    EXPECT_EQ(learned.id, Support::Uuid::parse(learned.id)->string()) << "the upper-case text form";
    EXPECT_EQ(learned.wrong, "teh");
    EXPECT_EQ(learned.right, "the");
    EXPECT_EQ(learned.kind, DictionaryEntry::Kind::replacement);
    EXPECT_EQ(learned.source, DictionaryEntry::Source::correction);
    EXPECT_EQ(learned.timesSeen, 1);
    EXPECT_EQ(learned.timesApplied, 0);
    EXPECT_FALSE(learned.starred);
    EXPECT_FALSE(learned.rejected);
    EXPECT_EQ(learned.createdAt, now);
    EXPECT_EQ(learned.lastUsedAt, std::nullopt);

    DictionaryEntry again = DictOfferPolicy::learnedEntry("teh", "the", {}, now);
    EXPECT_NE(again.id, learned.id);
}
