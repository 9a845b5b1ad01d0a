#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CallPipeline/LiveNote.h"

using CallPipeline::LiveNote;
using Section = CallPipeline::LiveNote::Section;
using Run = CallPipeline::LiveNote::Run;
using Bullet = CallPipeline::LiveNote::Bullet;

namespace {

struct ParseCase {
    std::string name;
    std::string text;
    LiveNote note;
};

class LiveNoteParseTest : public ::testing::TestWithParam<ParseCase> { };

TEST_P(LiveNoteParseTest, ReadsTheModelsNotesAndDropsWhatItCannotRead)
{
    EXPECT_EQ(LiveNote::parse(GetParam().text), GetParam().note);
}

Bullet plain(std::string text, std::optional<std::int64_t> ref = std::nullopt)
{
    return { { Run { std::move(text), false } }, ref };
}

LiveNote one(Section section, std::vector<Bullet> bullets)
{
    return { { { section, std::move(bullets) } } };
}

INSTANTIATE_TEST_SUITE_P(Rows, LiveNoteParseTest,
    ::testing::Values(ParseCase { "HeaderAndBulletWithReference", "## Key_Points\n- Budget approved @12:30",
                          one(Section::keyPoints, { plain("Budget approved", 750) }) },
        ParseCase { "FlaggedTerm", "## context\n* Call \u2039Acme\u203A back",
            one(Section::context, { { { Run { "Call ", false }, Run { "Acme", true }, Run { " back", false } } } }) },
        ParseCase {
            "AtSignWithoutColon", "## decisions\n- Meet @ 5pm", one(Section::decisions, { plain("Meet @ 5pm") }) },
        ParseCase {
            "SecondsAboveFiftyNine", "## decisions\n- Go @05:60", one(Section::decisions, { plain("Go @05:60") }) },
        ParseCase { "NegativeMinutes", "## decisions\n- Go @-1:30", one(Section::decisions, { plain("Go @-1:30") }) },
        ParseCase { "MinutesBeyondSixtyFourBitsOfSeconds", "## decisions\n- Go @153722867280912931:00",
            one(Section::decisions, { plain("Go @153722867280912931:00") }) },
        ParseCase {
            "ThreeClockParts", "## decisions\n- Go @1:02:03", one(Section::decisions, { plain("Go @1:02:03") }) },
        ParseCase { "WordsBeforeTheColon", "## decisions\n- Lunch @ noon: 30 seats",
            one(Section::decisions, { plain("Lunch @ noon: 30 seats") }) },
        ParseCase { "MinutesAboveAnHour", "## next_steps\n-Send deck   @75:10",
            one(Section::nextSteps, { plain("Send deck", 4510) }) },
        ParseCase { "EmptyBullets", "## context\n-\n- \u2039\u203A", LiveNote {} },
        ParseCase { "NumberedItemsAreNoBullets", "## key_points\n1. First\n2) Second", LiveNote {} },
        ParseCase { "SectionsInTheirOwnOrder", "## decisions\n- Ship it\n## context\n- Weekly sync",
            LiveNote {
                { { Section::context, { plain("Weekly sync") } }, { Section::decisions, { plain("Ship it") } } } } },
        ParseCase { "CarriageReturnKeepsTheHeaderUnread", "## context\r\n- Weekly sync", LiveNote {} },
        ParseCase { "UnrecognisedHeadersSwitchTheSectionOff",
            "- before any header\n## context\n- kept\n### context\n- dropped\n## key points\n- dropped\n## context "
            "now\n- "
            "dropped\n## context\n\t\u2022 also kept  ",
            one(Section::context, { plain("kept"), plain("also kept") }) },
        ParseCase { "TextWithNoHeader", "Just some prose.\n- a bullet", LiveNote {} },
        ParseCase { "UnbalancedMarks", "## open_questions\n- Who owns \u2039Zebra\n- Done\u203A now",
            LiveNote { { { Section::openQuestions,
                { { { Run { "Who owns ", false }, Run { "Zebra", true } } },
                    { { Run { "Done", false }, Run { " now", false } } } } } } } }),
    [](const auto& info) { return info.param.name; });

TEST(LiveNote, NamesItsSectionsAndStampsTimes)
{
    EXPECT_EQ(CallPipeline::wireKey(Section::nextSteps), "next_steps");
    EXPECT_EQ(CallPipeline::title(Section::openQuestions), "Open questions");
    EXPECT_EQ(CallPipeline::glyph(Section::context), "\U0001F4CC");
    EXPECT_EQ(CallPipeline::sectionFromString("keyPoints"), Section::keyPoints);
    EXPECT_EQ(CallPipeline::sectionFromString("key_points"), std::nullopt);
    EXPECT_EQ(LiveNote::stamp(59), "[00:59]");
    EXPECT_EQ(LiveNote::stamp(-5), "[00:00]");
    EXPECT_EQ(LiveNote::stamp(3725), "[62:05]");
    EXPECT_TRUE(LiveNote::empty().isEmpty());
}

} // namespace
