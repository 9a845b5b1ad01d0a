#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "CallPipeline/PautaCoverage.h"

namespace PautaCoverage = CallPipeline::PautaCoverage;

namespace {

struct AgendaCase {
    std::string name;
    std::optional<std::string> agenda;
    std::vector<std::string> items;
};

class PautaItemsTest : public ::testing::TestWithParam<AgendaCase> { };

TEST_P(PautaItemsTest, CutsAnAgendaIntoItsMarkedAndNumberedLines)
{
    EXPECT_EQ(PautaCoverage::items(GetParam().agenda), GetParam().items);
}

INSTANTIATE_TEST_SUITE_P(Rows, PautaItemsTest,
    ::testing::Values(AgendaCase { "MixedMarkers", "- Budget review\n* Hiring plan\nNotes for later\n2) Launch dates",
                          { "Budget review", "Hiring plan", "Launch dates" } },
        AgendaCase { "BulletWithAndWithoutSpace", "\u2022 Hiring\n\u2022Hiring", { "Hiring", "Hiring" } },
        AgendaCase { "OnlyOneMarkerRemoved", "-- Budget", { "- Budget" } },
        AgendaCase { "MarkerAloneAndEmDash", "-\n\u2014 Budget", {} },
        AgendaCase { "NumbersWithoutTerminatorOrText", "12\n12 Budget\n12.", {} },
        AgendaCase { "NumberThenFraction", "1.5 hours", { "5 hours" } },
        AgendaCase {
            "OtherScriptDigits", "\u0663. Arabic three\n\u2167) Roman eight", { "Arabic three", "Roman eight" } },
        AgendaCase { "EveryNewline", "- a\r\n- b\u2028- c\u0085- d\r- e", { "a", "b", "c", "d", "e" } },
        AgendaCase { "TrimsSpacesAndTabs", " \t-\u00A0 spaced out \t", { "spaced out" } },
        AgendaCase { "Absent", std::nullopt, {} }, AgendaCase { "Empty", "", {} },
        AgendaCase { "BlankLines", "\n  \n\t\n\u2028", {} }),
    [](const auto& info) { return info.param.name; });

struct CoverageCase {
    std::string name;
    std::string item;
    std::string transcript;
    bool covered;
};

class PautaCoverageTest : public ::testing::TestWithParam<CoverageCase> { };

TEST_P(PautaCoverageTest, CoversAnItemWhenMostOfItsLongWordsWereSaid)
{
    const auto& c = GetParam();
    EXPECT_EQ(PautaCoverage::isCovered(c.item, c.transcript), c.covered);
    // Scored among other items against the same transcript, the item counts the same.
    const std::size_t alone = c.covered ? 1 : 0;
    EXPECT_EQ(PautaCoverage::score({ c.item, "KPI", c.item, "transcript words" }, c.transcript),
        (std::pair<std::size_t, std::size_t> { 2 * alone, 4 }));
}

INSTANTIATE_TEST_SUITE_P(Rows, PautaCoverageTest,
    ::testing::Values(
        CoverageCase { "TwoOfThree", "Budget review for marketing", "[00:01] You: the budget for marketing", true },
        CoverageCase { "OneOfThree", "Budget review for marketing", "the budget", false },
        CoverageCase { "HalfIsNotEnough", "Hiring plan", "we are hiring", false },
        CoverageCase { "ExactlySixtyPercent", "alpha bravo charlie delta echoes", "alpha, bravo and charlie", true },
        CoverageCase { "NoSignificantWord", "Q&A", "Q&A q a", false },
        CoverageCase { "ShortWordsOnly", "KPI", "kpi KPI", false },
        CoverageCase { "WholeWordsOnly", "Budget", "budgets", false },
        CoverageCase { "AccentsAndCaseFolded", "Or\u00E7amento", "ORCAMENTO aprovado", true },
        CoverageCase { "DecomposedAccents", "ORCAMENTO", "orc\u0327amento", true },
        CoverageCase {
            "LengthsCountedInClusters", "\u0915\u093F\u0924\u093E\u092C", "\u0915\u093F\u0924\u093E\u092C", false },
        CoverageCase { "FourClustersAreSignificant", "\u0915\u093F\u0924\u093E\u092C\u0918\u0930",
            "\u0915\u093F\u0924\u093E\u092C\u0918\u0930", true }),
    [](const auto& info) { return info.param.name; });

TEST(PautaCoverage, ScoresItemsAndReadsWordsOfAnyScript)
{
    EXPECT_EQ(PautaCoverage::score({}, "anything"), (std::pair<std::size_t, std::size_t> { 0, 0 }));
    EXPECT_EQ(PautaCoverage::score({ "Hiring plan", "Launch dates", "KPI" }, "the hiring plan and the launch"),
        (std::pair<std::size_t, std::size_t> { 1, 3 }));
    EXPECT_EQ(PautaCoverage::words("Ça va? Überall—\u0434\u0430 42x"),
        (std::vector<std::string> { "ca", "va", "uberall", "\u0434\u0430", "42x" }));
}

} // namespace
