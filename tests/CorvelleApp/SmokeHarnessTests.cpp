#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "CorvelleApp/SmokeAssistantCheck.h"
#include "CorvelleApp/SmokeHarness.h"
#include "Store/MemoryStore.h"

using CorvelleApp::shortestDecimal;

TEST(SmokeHarness, WritesEachNumberAsTheShortestTextThatReadsBackTheSameDouble)
{
    struct Case {
        double value;
        const char* text;
    };
    const std::vector<Case> cases {
        { 0.99, "0.99" },
        { 1, "1" },
        { 0, "0" },
        { 0.1 + 0.2, "0.30000000000000004" },
        { 0.0025, "0.0025" },
        { 1e-05, "1e-05" },
        { -0.5, "-0.5" },
        { 0.9912345678901234, "0.9912345678901234" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shortestDecimal(c.value), c.text);
        EXPECT_EQ(std::strtod(shortestDecimal(c.value).c_str(), nullptr), c.value) << c.text;
    }
    EXPECT_EQ(shortestDecimal(std::numeric_limits<double>::quiet_NaN()), "nan");
    EXPECT_EQ(shortestDecimal(std::numeric_limits<double>::infinity()), "inf");
}

TEST(SmokeHarness, TheOverlayAndPerchFailureLineCarriesEveryValueAndEndsInTheArmFlag)
{
    EXPECT_EQ(CorvelleApp::overlayPerchFailureLine(false, 0.995, 0.0025, 1, 0.1 + 0.2),
        "  ✗ overlay session/perch failed (session=false settle=0.995 forced=0.0025 climbed=1 "
        "released=0.30000000000000004 arm=true)");
    EXPECT_EQ(CorvelleApp::overlayPerchFailureLine(true, 0.5, 0, 0.99, 0.01),
        "  ✗ overlay session/perch failed (session=true settle=0.5 forced=0 climbed=0.99 released=0.01 arm=true)");
}

TEST(SmokeHarness, TheAssistantLoopAnswersFromTheCorpusTakesANoteAndSaysSoInOneLine)
{
    std::vector<std::string> lines;
    EXPECT_TRUE(CorvelleApp::checkAssistantLoop(
        [&](const std::string& line) { lines.push_back(line); }, { "one", "two", "three" }));
    EXPECT_EQ(lines, std::vector<std::string> { "  ✓ zibbo answers from the corpus, takes notes, and links its sources" });
    EXPECT_EQ(CorvelleApp::assistantLoopFailureLine({ .rows = 3, .requests = 4, .grounded = true, .note = false,
                  .sources = false }),
        "  ✗ zibbo loop failed (rows=3 requests=4 grounded=true note=false sources=false)");
}

TEST(SmokeHarness, TheCorpusSearchMatchesAnyLowerCasedWordNewestFirstUpToItsLimit)
{
    auto store = std::make_shared<Store::MemoryStore>();
    const auto save = [&](const std::string& id, const std::string& transcript, double at) {
        AppCore::Recording recording;
        recording.id = id;
        recording.transcript = transcript;
        recording.createdAt = recording.updatedAt = Support::Date::fromSecondsSince1970(at);
        store->saveRecording(recording);
    };
    save("old", "We ship the Aha loop first", 10);
    save("new", "the build stays green", 20);
    save("long", std::string(200, 'x') + " aha", 5);
    CorvelleApp::SmokeCorpusSearcher searcher(store);
    const auto ids = [&](const std::string& query, std::int64_t limit) {
        std::vector<std::string> found;
        for (const auto& hit : searcher.search(query, std::nullopt, std::nullopt, limit)) {
            found.push_back(hit.recordingID);
        }
        return found;
    };
    EXPECT_EQ(ids("AHA", 10), (std::vector<std::string> { "old", "long" }));
    EXPECT_EQ(ids("green aha", 10), (std::vector<std::string> { "new", "old", "long" }));
    EXPECT_EQ(ids("green aha", 1), std::vector<std::string> { "new" });
    EXPECT_TRUE(ids("aha", 0).empty());
    EXPECT_TRUE(ids("   \t", 10).empty());
    EXPECT_TRUE(ids("banana", 10).empty());
    const auto hits = searcher.search("aha", std::nullopt, std::nullopt, 10);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].snippet, "We ship the Aha loop first") << "in its stored case";
    EXPECT_EQ(hits[1].snippet, std::string(160, 'x'));
}
