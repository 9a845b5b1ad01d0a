#include <gtest/gtest.h>

#include <QSignalSpy>

#include "CorvelleUI/Channels/ChannelLivePad.h"

namespace {

using CallPipeline::LiveNote;
using CorvelleUI::ChannelLivePadQuality;
using Section = LiveNote::Section;
namespace Pad = CorvelleUI::ChannelLivePad;

LiveNote::Block block(Section section, int bullets)
{
    LiveNote::Block result { section, {} };
    for (int i = 0; i < bullets; ++i) {
        result.bullets.push_back({ { { "point", false } }, std::nullopt });
    }
    return result;
}

TEST(ChannelLivePad, ShowsForAnAgendaOrAnyOutcomeAndTurnsDegradedOnEitherFlag)
{
    EXPECT_FALSE(Pad::shouldShow(false, 0, 0));
    EXPECT_TRUE(Pad::shouldShow(true, 0, 0));
    EXPECT_TRUE(Pad::shouldShow(false, 1, 0));
    EXPECT_TRUE(Pad::shouldShow(false, 0, 1));
    EXPECT_EQ(Pad::quality(false, false), ChannelLivePadQuality::ok);
    EXPECT_EQ(Pad::quality(true, false), ChannelLivePadQuality::degraded);
    EXPECT_EQ(Pad::quality(false, true), ChannelLivePadQuality::degraded);
    EXPECT_EQ(Pad::qualityHelp(ChannelLivePadQuality::ok), "Live signals look healthy");
    EXPECT_EQ(Pad::qualityHelp(ChannelLivePadQuality::degraded), "Audio or transcript may be degraded.");
}

TEST(ChannelLivePad, CountsOnlyTheFirstBlockOfASection)
{
    LiveNote note;
    note.blocks = { block(Section::keyPoints, 4), block(Section::nextSteps, 2), block(Section::nextSteps, 3) };
    EXPECT_EQ(Pad::bulletCount(note, Section::nextSteps), 2);
    EXPECT_EQ(Pad::bulletCount(note, Section::decisions), 0);
    EXPECT_EQ(Pad::counts(note), std::make_pair(std::int64_t { 2 }, std::int64_t { 0 }));
    EXPECT_EQ(Pad::counts(LiveNote {}), std::make_pair(std::int64_t { 0 }, std::int64_t { 0 }));
}

TEST(ChannelLivePad, WritesItsSummaryInBothHalvesWithSingularsForOne)
{
    struct Case {
        std::int64_t nextSteps;
        std::int64_t decisions;
        std::int64_t agenda;
        std::int64_t covered;
        std::string line;
    };
    const std::vector<Case> cases {
        { 3, 0, 0, 0, "3 next steps · 0 decisions" },
        { 1, 1, 0, 0, "1 next step · 1 decision" },
        { 1, 0, 0, 0, "1 next step · 0 decisions" },
        { 0, 2, 0, 0, "0 next steps · 2 decisions" },
        { 0, 0, 0, 0, "" },
        { 0, 0, 5, 2, "2 of 5 agenda covered" },
        { 2, 1, 4, 3, "2 next steps · 1 decision · 3 of 4 agenda covered" },
        { 1000, 0, 0, 0, "1000 next steps · 0 decisions" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Pad::effectivenessLine(c.nextSteps, c.decisions, c.agenda, c.covered), c.line) << c.line;
    }
    EXPECT_EQ(Pad::agendaPhrase(2, 5), "2 of 5 agenda covered");
    EXPECT_EQ(Pad::itemAccessibilityLabel("Budget", true), "Budget, covered");
    EXPECT_EQ(Pad::itemAccessibilityLabel("Budget", false), "Budget, not covered");
}

TEST(ChannelLivePad, CountsAutomaticFlagsOfTheAgendaOnlyAndLetsManualTicksWin)
{
    EXPECT_EQ(Pad::coveredCount({ true, false, true, true }, 2), 1);
    EXPECT_EQ(Pad::coveredCount({ true }, 3), 1);
    EXPECT_EQ(Pad::coveredCount({}, 3), 0);
    const std::map<int, bool> manual { { 0, false }, { 2, true } };
    EXPECT_FALSE(Pad::shownCovered(manual, { true, true }, 0));
    EXPECT_TRUE(Pad::shownCovered(manual, { true, true }, 1));
    EXPECT_TRUE(Pad::shownCovered(manual, { true, true }, 2));
    EXPECT_FALSE(Pad::shownCovered(manual, { true, true }, 3));
}

TEST(ChannelLivePadState, ATapFlipsTheShownStateWhichTheCountIgnores)
{
    CorvelleUI::ChannelLivePadState pad;
    pad.setAgendaItems({ QStringLiteral("Budget"), QStringLiteral("Hiring"), QStringLiteral("Budget") });
    pad.setCoveredFlags({ true, false });
    pad.setNextSteps(1);
    EXPECT_EQ(pad.property("effectivenessLine").toString(),
        QStringLiteral("1 next step · 0 decisions · 1 of 3 agenda covered"));
    EXPECT_TRUE(pad.isCovered(0));
    EXPECT_EQ(pad.itemLabel(0), QStringLiteral("Budget, covered"));
    QSignalSpy shown(&pad, &CorvelleUI::ChannelLivePadState::shownChanged);
    // A manual untick shows the item open; the summary still counts the automatic flag.
    pad.toggle(0);
    EXPECT_FALSE(pad.isCovered(0));
    EXPECT_EQ(pad.itemLabel(0), QStringLiteral("Budget, not covered"));
    EXPECT_EQ(pad.property("effectivenessLine").toString(),
        QStringLiteral("1 next step · 0 decisions · 1 of 3 agenda covered"));
    pad.toggle(0);
    EXPECT_TRUE(pad.isCovered(0));
    // A duplicate item is its own row.
    pad.toggle(2);
    EXPECT_TRUE(pad.isCovered(2));
    EXPECT_FALSE(pad.isCovered(1));
    EXPECT_EQ(shown.count(), 3);
    // A manual tick outlives new automatic flags.
    pad.setCoveredFlags({ false, false, false });
    EXPECT_TRUE(pad.isCovered(0));
    EXPECT_EQ(pad.property("qualityColor").value<QColor>(), CorvelleUI::ChannelLivePadState::okColor());
    pad.setDegraded(true);
    EXPECT_EQ(pad.property("qualityHelp").toString(), QStringLiteral("Audio or transcript may be degraded."));
    EXPECT_EQ(pad.property("qualityColor").value<QColor>(), CorvelleUI::ChannelLivePadState::degradedColor());
}

} // namespace
