#include <gtest/gtest.h>

#include <QSignalSpy>

#include "CorvelleUI/Calls/CallRibbonState.h"
#include "CorvelleUI/Calls/LiveCallPanelSelection.h"

namespace {

using CorvelleUI::CallRibbonState;
using Dot = CallRibbonState::PresenceDot;

CallRibbonState ribbonWithTitle(std::string channel, std::string title)
{
    CallRibbonState ribbon;
    ribbon.channelName = std::move(channel);
    ribbon.meetingTitle = std::move(title);
    ribbon.typeColorToken = "royal";
    return ribbon;
}

TEST(CallRibbonState, HeadlineTrimsOnlySpacesAndTabsOfTheTitleAndNeverTheChannel)
{
    struct Case {
        std::string channel;
        std::string title;
        std::string headline;
    };
    const std::vector<Case> cases {
        { "design", "  Weekly sync  ", "# design · Weekly sync" },
        { "design", "   ", "# design" },
        { "design", "\t\tWeekly\t", "# design · Weekly" },
        { "design", "", "# design" },
        // A line break is not a blank here: it stays, and so does the title.
        { "design", "\n", "# design · \n" },
        { " design ", "Sync", "#  design  · Sync" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ribbonWithTitle(c.channel, c.title).headline(), c.headline) << c.title;
    }
}

TEST(CallRibbonState, MatchesColourTokensExactlyAndFallsBackToViolet)
{
    struct Case {
        std::string token;
        float red;
        float green;
        float blue;
    };
    const std::vector<Case> cases {
        { "plum", 0.56F, 0.36F, 0.72F },
        { "gold", 0.85F, 0.62F, 0.22F },
        { "teal", 0.2F, 0.62F, 0.6F },
        { "rose", 0.85F, 0.38F, 0.5F },
        { "sage", 0.45F, 0.62F, 0.45F },
        { "royal", 0.42F, 0.34F, 0.86F },
        { "Plum", 0.42F, 0.34F, 0.86F },
        { " gold", 0.42F, 0.34F, 0.86F },
        { "", 0.42F, 0.34F, 0.86F },
    };
    for (const Case& c : cases) {
        const QColor colour = CallRibbonState::color(c.token);
        EXPECT_NEAR(colour.redF(), c.red, 0.002) << c.token;
        EXPECT_NEAR(colour.greenF(), c.green, 0.002) << c.token;
        EXPECT_NEAR(colour.blueF(), c.blue, 0.002) << c.token;
        EXPECT_EQ(colour.alphaF(), 1.0) << c.token;
    }
}

TEST(CallRibbonState, OtherPresenceRemovesTheUserThenSortsStablyByName)
{
    const std::vector<Dot> dots { { "2", "Beta" }, { "1", "Alpha" }, { "3", "Me" } };
    EXPECT_EQ(CallRibbonState::otherPresence(dots, "3"), (std::vector<Dot> { { "1", "Alpha" }, { "2", "Beta" } }));
    EXPECT_EQ(CallRibbonState::otherPresence(dots, ""),
        (std::vector<Dot> { { "1", "Alpha" }, { "2", "Beta" }, { "3", "Me" } }));
    EXPECT_TRUE(CallRibbonState::otherPresence({ { "3", "Me" } }, "3").empty());
    // Equal names keep their order; upper case sorts before lower case, and byte order puts
    // "Zoë" after "Zoe".
    const std::vector<Dot> alike { { "a", "Sam" }, { "b", "sam" }, { "c", "Sam" }, { "d", "Zoë" }, { "e", "Zoe" } };
    EXPECT_EQ(CallRibbonState::otherPresence(alike, "x"),
        (std::vector<Dot> { { "a", "Sam" }, { "c", "Sam" }, { "e", "Zoe" }, { "d", "Zoë" }, { "b", "sam" } }));
}

TEST(CallRibbonState, ComparesEveryFieldInOrderAndTellsAlternativesAndLabels)
{
    CallRibbonState first = ribbonWithTitle("design", "Weekly sync");
    first.agendaItems = { "Budget", "Hiring" };
    CallRibbonState second = first;
    EXPECT_EQ(first, second);
    second.agendaItems = { "Hiring", "Budget" };
    EXPECT_NE(first, second);

    EXPECT_FALSE(first.hasAlternatives());
    first.alternatives.push_back({ "m2", "Retro" });
    EXPECT_TRUE(first.hasAlternatives());

    first.typeName = "Standup";
    first.presence = { { "u1", "first" }, { "u2", "second" } };
    EXPECT_EQ(first.accessibilityLabel(), "# design · Weekly sync, Standup, first recording, second recording");
    EXPECT_EQ(first.presence[0].recordingLabel(), "first recording");
    EXPECT_EQ(CallRibbonState::notThisMeetingLabel, "Not this meeting?");
}

TEST(LiveCallPanelSelectionBand, HoldsTheRibbonAndShareTargetsAndAnnouncesEachWrite)
{
    CorvelleUI::LiveCallPanelSelection selection;
    EXPECT_FALSE(selection.ribbon().has_value());
    EXPECT_TRUE(selection.adHocShareTargets().empty());
    EXPECT_FALSE(selection.audioWatchdogFired());
    EXPECT_FALSE(selection.liveCoverageBelowFloor());
    QSignalSpy announced(&selection, &CorvelleUI::LiveCallPanelSelection::changed);

    selection.setRibbon(ribbonWithTitle("design", "Sync"));
    selection.setRibbon(selection.ribbon());
    selection.setAdHocShareTargets({});
    EXPECT_EQ(announced.count(), 3);
    EXPECT_EQ(selection.property("hasRibbon").toBool(), true);
    EXPECT_EQ(selection.property("ribbon").value<CallRibbonState>().headline(), "# design · Sync");

    selection.setAdHocShareTargets({ { "c1", "general", {} },
        { "c2", "team", { { "t1", "Standup", "☀️" }, { std::nullopt, "Any call", std::nullopt } } } });
    const QVariantList targets = selection.property("adHocShareTargets").toList();
    ASSERT_EQ(targets.size(), 2);
    EXPECT_EQ(targets[0].toMap()["title"].toString(), QStringLiteral("#general"));
    EXPECT_TRUE(targets[0].toMap()["types"].toList().isEmpty());
    const QVariantList types = targets[1].toMap()["types"].toList();
    ASSERT_EQ(types.size(), 2);
    EXPECT_EQ(types[0].toMap()["title"].toString(), QStringLiteral("☀️ Standup"));
    EXPECT_EQ(types[0].toMap()["typeID"].toString(), QStringLiteral("t1"));
    EXPECT_EQ(types[1].toMap()["title"].toString(), QStringLiteral("Any call"));
    EXPECT_EQ(types[1].toMap()["id"].toString(), QStringLiteral("__default__"));
    EXPECT_FALSE(types[1].toMap()["hasTypeID"].toBool());

    selection.setRibbon(std::nullopt);
    EXPECT_FALSE(selection.property("hasRibbon").toBool());
}

} // namespace
