#include <gtest/gtest.h>

#include "VoiceClient/AnalysisBrief.h"

namespace AnalysisBrief = VoiceClient::AnalysisBrief;

namespace {

AppCore::CallLens lens(std::string name, std::string instructions, std::string playbook)
{
    AppCore::CallLens value;
    value.id = "lens_test";
    value.name = std::move(name);
    value.instructions = std::move(instructions);
    value.playbook = std::move(playbook);
    return value;
}

TEST(AnalysisBrief, WritesTheLensWithItsPlaybookOnlyWhenThePlaybookHoldsText)
{
    EXPECT_EQ(AnalysisBrief::lensSection(lens("Sales", "Find the objections.", "")),
        "ANALYSIS LENS: Sales\nFind the objections.");
    EXPECT_EQ(AnalysisBrief::lensSection(lens("Sales", "Find the objections.", " \n\t")),
        "ANALYSIS LENS: Sales\nFind the objections.");
    EXPECT_EQ(AnalysisBrief::lensSection(lens(" Sales ", "Find.\n", "\n1. Greet")),
        "ANALYSIS LENS:  Sales \nFind.\n\nPLAYBOOK:\n\n1. Greet");
}

TEST(AnalysisBrief, StampsMomentsAsMinutesAndSecondsInMarkingOrder)
{
    EXPECT_EQ(AnalysisBrief::momentsSection({ 61'000, 5'000 }), "USER-MARKED MOMENTS: [01:01, 00:05]");
    EXPECT_EQ(AnalysisBrief::momentsSection({ 3'599'999, 3'600'000, 6'000'000, 999, -5'000, 999 }),
        "USER-MARKED MOMENTS: [59:59, 60:00, 100:00, 00:00, 00:00, 00:00]");
}

TEST(AnalysisBrief, JoinsThePresentSectionsAndGivesNothingWithoutEither)
{
    auto sales = lens("Sales", "Find the objections.", "");
    EXPECT_EQ(AnalysisBrief::build(std::nullopt, std::nullopt), std::nullopt);
    EXPECT_EQ(AnalysisBrief::build(std::nullopt, std::vector<std::int64_t> {}), std::nullopt);
    EXPECT_EQ(AnalysisBrief::build(sales, std::vector<std::int64_t> {}), "ANALYSIS LENS: Sales\nFind the objections.");
    EXPECT_EQ(AnalysisBrief::build(std::nullopt, std::vector<std::int64_t> { 5'000 }), "USER-MARKED MOMENTS: [00:05]");
    EXPECT_EQ(AnalysisBrief::build(sales, std::vector<std::int64_t> { 5'000 }),
        "ANALYSIS LENS: Sales\nFind the objections.\nUSER-MARKED MOMENTS: [00:05]");
}

} // namespace
