#include "CallPipeline/CallCostEstimator.h"

#include "TestSupport/ScratchFolder.h"

#include "Support/Log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace CallPipeline;
using namespace CallPipeline::CallCostEstimator;

TEST(CallCostEstimator, PricesAudioByTheMinuteAndTextByTheToken)
{
    struct Case {
        std::string name;
        long long transcript, summary, title, polished;
        double seconds;
        Rates rates;
        Breakdown expected;
    };
    const std::vector<Case> cases {
        { "nothing", 0, 0, 0, 0, 0, openAIRates, {} },
        { "ten minutes voiced", 0, 0, 0, 0, 600, openAIRates, { 600, 0.03, 0, 0, 0, 0.03 } },
        { "negative audio", 0, 0, 0, 0, -30, openAIRates, {} },
        { "a million tokens of transcript", 4'000'000, 0, 0, 0, 0, openAIRates, { 0, 0, 0.15, 0, 0.15, 0.30 } },
        { "summary in and out", 0, 4'000'000, 0, 0, 0, sonioxRates, { 0, 0, 0.6, 0.15, 0, 0.75 } },
        { "negative counts", -5, -5, -5, -5, 0, openAIRates, {} },
    };
    for (const auto& testCase : cases) {
        const auto actual = estimate(
            testCase.transcript, testCase.summary, testCase.title, testCase.polished, testCase.seconds, testCase.rates);
        EXPECT_DOUBLE_EQ(actual.audioSeconds, testCase.expected.audioSeconds) << testCase.name;
        EXPECT_NEAR(actual.transcribeUSD, testCase.expected.transcribeUSD, 1e-12) << testCase.name;
        EXPECT_NEAR(actual.summarizeUSD, testCase.expected.summarizeUSD, 1e-12) << testCase.name;
        EXPECT_NEAR(actual.titleUSD, testCase.expected.titleUSD, 1e-12) << testCase.name;
        EXPECT_NEAR(actual.polishUSD, testCase.expected.polishUSD, 1e-12) << testCase.name;
        EXPECT_NEAR(actual.totalUSD, testCase.expected.totalUSD, 1e-12) << testCase.name;
    }
}

TEST(CallCostEstimator, BillsWholeTracksTwiceForSonioxAndOnlyVoicedSecondsOtherwise)
{
    CallCost cost { "call-1", true, 300, { { 0, 10, "a" } }, {}, "", "", "", "" };
    EXPECT_NE(reportText(cost).find("billed audio: 600.0s  (10.00 min)  [voiced=10.0s]\nTOTAL estimate: $0.0200"),
        std::string::npos);
    cost.usesSonioxSTT = false;
    EXPECT_NE(reportText(cost).find("billed audio: 10.0s"), std::string::npos);
    cost.micSegments.clear();
    EXPECT_NE(reportText(cost).find("billed audio: 0.0s  (0.00 min)  [voiced=0.0s]\nTOTAL estimate: $0.0000\n  "
                                    "transcribe: $0.0000"),
        std::string::npos);
}

TEST(CallCostEstimator, WritesTheLogLineAndTheReportOnlyWhileEnabled)
{
    TestSupport::ScratchFolder home;
    // Voiced 90 s over both tracks; 10 000 tokens of transcript, 1 000 of summary, 5 000 polished.
    const CallCost cost { "call-7", false, 120, { { 0, 60, "hi" }, { 70, 60, "backwards" } }, { { 5, 35, "yo" } },
        std::string(40000, 'x'), std::string(4000, 'y'), "T\u00e9", std::string(20000, 'z') };
    const std::string expected = "call call-7  \u2014  STT: openai ($0.18/hr, voiced-only)\n"
                                 "billed audio: 90.0s  (1.50 min)  [voiced=90.0s]\n"
                                 "TOTAL estimate: $0.0113\n"
                                 "  transcribe: $0.0045\n"
                                 "  summarize:  $0.0021\n"
                                 "  title:      $0.0002\n"
                                 "  polish:     $0.0045\n"
                                 "(estimate: transcribe rate = STT provider's price; chat stages = OpenAI; chat tokens "
                                 "~ chars/4)";
    EXPECT_EQ(reportText(cost), expected);

    const auto folder = home.path() / "corvelle-call-cost";
    {
        Support::Log::Capture log;
        logCost(cost, home.path());
        EXPECT_TRUE(log.contains("Corvelle call cost EST provider=openai audio=90.0s total=$0.0113 (transcribe=$0.0045 "
                                 "summarize=$0.0021 title=$0.0002 polish=$0.0045)"));
        EXPECT_FALSE(std::filesystem::exists(folder));
    }
    std::filesystem::create_directory(folder);
    logCost(cost, home.path());
    EXPECT_FALSE(std::filesystem::exists(folder / "call-7.txt"));

    std::ofstream(folder / "ENABLED").put('\n');
    std::ofstream(folder / "call-7.txt") << "an earlier report";
    logCost(cost, home.path());
    std::ifstream in(folder / "call-7.txt", std::ios::binary);
    std::stringstream written;
    written << in.rdbuf();
    EXPECT_EQ(written.str(), expected);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2);

    // A call id that is not a bare name never writes outside the folder.
    logCost(CallCost { "../escape", false, 1, {}, {}, "", "", "", "" }, home.path());
    EXPECT_FALSE(std::filesystem::exists(home.path() / "escape.txt"));
}
