#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "DictationCore/DestinationRule.h"
#include "DictationCore/EnhanceSanityRule.h"
#include "DictationCore/FNDiagLog.h"
#include "Support/Clock.h"
#include "TestSupport/ScratchFolder.h"

using namespace DictationCore;
using AppCore::ModeWeight;

namespace {

std::string words(const char* word, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += std::string(i ? " " : "") + word + std::to_string(i);
    }
    return text;
}

} // namespace

TEST(EnhanceSanityRule, FoldsWordsIntoComparableTokens)
{
    EXPECT_EQ(EnhanceSanityRule::tokens("Café don\u2019t ok É\u0301TÉ  tabs\tand\nlines"),
        (std::vector<std::string> { "cafe", "dont", "tabs", "lines" }));
    EXPECT_EQ(EnhanceSanityRule::tokens("ÉTÉS estivais"), (std::vector<std::string> { "etes", "estivais" }));
}

TEST(EnhanceSanityRule, AcceptsOnlyTextMadeOfTheSpokenWords)
{
    const std::string tenRaw = words("word", 10);
    std::string enhanced25;
    std::string enhanced24;
    for (int i = 0; i < 25; ++i) {
        enhanced25 += "word" + std::to_string(i % 10) + " ";
        if (i < 24) {
            enhanced24 += "word" + std::to_string(i % 10) + " ";
        }
    }
    const std::string half = words("word", 4) + " " + words("other", 4); // 4 of 8 spoken
    const std::string lessThanHalf = words("word", 3) + " " + words("other", 5);
    const std::string heavy7of20 = words("word", 7) + " " + words("other", 13);
    const std::string heavy6of20 = words("word", 6) + " " + words("other", 14);
    const struct {
        std::string raw;
        std::string enhanced;
        ModeWeight weight;
        bool accepted;
    } cases[] = {
        { "anything", "something else entirely", ModeWeight::raw, true },
        { "  \n", "Totally different words", ModeWeight::light, true },
        { "ok so we go", "Okay, so we go.", ModeWeight::light, true },
        { "please send the quarterly report today", "Please send the quarterly report today.", ModeWeight::light,
            true },
        { tenRaw, enhanced25, ModeWeight::light, false },
        { tenRaw, enhanced24, ModeWeight::light, true },
        { words("word", 8), half, ModeWeight::light, true },
        { words("word", 8), lessThanHalf, ModeWeight::light, false },
        { words("word", 7), heavy7of20, ModeWeight::heavy, true },
        { words("word", 7), heavy6of20, ModeWeight::heavy, false },
        { "café meeting", "Cafe meeting cafe cafe cafe notes here longer text", ModeWeight::heavy, true },
        { "gardening tomatoes", "Quarterly revenue forecast numbers", ModeWeight::light, false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EnhanceSanityRule::accepts(c.raw, c.enhanced, c.weight), c.accepted) << c.raw << " -> " << c.enhanced;
    }
}

TEST(EnhanceSanityRule, AStreamIsHeldUntilItsOpeningWordsCanBeJudgedAndARefusedOneNeverPasses)
{
    const std::string raw = "um so please send the quarterly report to the whole marketing team before friday";
    struct Case {
        const char* name;
        std::string raw;
        ModeWeight weight;
        std::vector<std::string> pieces;
        // What each piece lets through, then what finish does.
        std::vector<std::string> passed;
        std::string atFinish;
        bool refused;
    } cases[] = {
        { "a clean-up: held for eight tokens, then everything flows", raw, ModeWeight::light,
            { "Please send the ", "quarterly report to the whole ", "marketing team before ", "Friday", "." },
            { "", "", "Please send the quarterly report to the whole marketing team before ", "Friday", "." }, "",
            false },
        { "an unrelated reply: nothing ever passes", raw, ModeWeight::light,
            { "I'm sorry, but I cannot ", "assist with that request because it ", "violates policy. Please try ",
                "again later." },
            { "", "", "", "" }, "", true },
        { "a short reply is judged whole at the end", "ship the build today", ModeWeight::light,
            { "Ship the ", "build." }, { "", "" }, "Ship the build.", false },
        { "a short unrelated reply is refused at the end", "ship the build today", ModeWeight::light,
            { "Hello there ", "friend." }, { "", "" }, "", true },
        { "raw weight is never held", raw, ModeWeight::raw, { "Anything ", "at all" }, { "Anything ", "at all" }, "",
            false },
        { "no raw token of four letters: nothing to judge", "ok so we go", ModeWeight::light, { "Okay, so ", "we go." },
            { "Okay, so ", "we go." }, "", false },
        { "a word still growing is not judged yet", "ship the build today", ModeWeight::heavy, { "Ship the buil" },
            { "" }, "Ship the buil", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EnhanceSanityRule::StreamCheck check(c.raw, c.weight);
        std::vector<std::string> passed;
        for (const auto& piece : c.pieces) {
            passed.push_back(check.feed(piece));
        }
        EXPECT_EQ(passed, c.passed);
        EXPECT_EQ(check.finish(), c.atFinish);
        EXPECT_EQ(check.refused(), c.refused);
        EXPECT_EQ(check.finish(), "") << "a second finish passes nothing";
    }
}

TEST(DestinationRule, TurnsDeliveryIntoAnOutcome)
{
    EXPECT_EQ(DestinationRule::destination(false, "com.example.editor"), InsertionOutcome::routedToNotepad());
    EXPECT_EQ(DestinationRule::destination(true, std::nullopt), InsertionOutcome::inserted(std::nullopt));
    EXPECT_EQ(DestinationRule::destination(true, "a"), InsertionOutcome::inserted("a"));
}

namespace {

struct DiagLogTest : ::testing::Test {
    TestSupport::ScratchFolder scratch { "fndiag" };
    std::filesystem::path folder = scratch / "Corvelle";
    std::string read(const char* name)
    {
        std::ifstream in(folder / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

} // namespace

TEST_F(DiagLogTest, WritesOneLinePerEventInCallOrder)
{
    auto clock = std::make_shared<Support::ManualClock>(Support::Date::fromSecondsSince1970(1741064767));
    FNDiagLog log(folder, clock);
    log.log("take", { { "path", "stream" }, { "voiced", "y" }, { "empty", "n" } });
    clock->advance(std::chrono::seconds(1));
    log.log("press-end", {});
    log.log("insert", { { "app", "a b=c" } });
    log.log("insert", { { "app", "evil\n2025-01-01T00:00:00Z take\r" } });
    log.waitUntilWritten();
    EXPECT_EQ(read("fn-diag.log"),
        "2025-03-04T05:06:07Z take path=stream voiced=y empty=n\n"
        "2025-03-04T05:06:08Z press-end\n"
        "2025-03-04T05:06:08Z insert app=a b=c\n"
        "2025-03-04T05:06:08Z insert app=evil 2025-01-01T00:00:00Z take \n");
    EXPECT_EQ(std::filesystem::status(folder / "fn-diag.log").permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(
        std::filesystem::status(folder).permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_all);
}

TEST_F(DiagLogTest, RotatesAtTheThresholdKeepingOnePredecessor)
{
    FNDiagLog log(folder);
    std::filesystem::create_directories(folder);
    const auto fill = [&](std::size_t size) {
        std::ofstream(folder / "fn-diag.log", std::ios::binary | std::ios::trunc) << std::string(size, 'x');
    };
    std::ofstream(folder / "fn-diag.log.1") << "old\n";
    fill(FNDiagLog::rotationThreshold - 1);
    log.log("a", {});
    log.waitUntilWritten();
    EXPECT_EQ(std::filesystem::file_size(folder / "fn-diag.log.1"), 4u);
    EXPECT_GT(std::filesystem::file_size(folder / "fn-diag.log"), FNDiagLog::rotationThreshold - 1);

    fill(FNDiagLog::rotationThreshold);
    log.log("b", {});
    log.waitUntilWritten();
    EXPECT_EQ(std::filesystem::file_size(folder / "fn-diag.log.1"), FNDiagLog::rotationThreshold);
    const auto fresh = read("fn-diag.log");
    EXPECT_EQ(fresh.substr(fresh.size() - 3), " b\n");
    EXPECT_EQ(fresh.find('x'), std::string::npos);
}
