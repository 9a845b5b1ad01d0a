#include "CorvelleUI/Room/RoomCards.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include "CorvelleUI/Room/RoomDeck.h"

namespace {

using CorvelleUI::RoomCards;

CorvelleUI::RoomMissionCard mission(std::int64_t progress, std::int64_t target)
{
    return { .id = "m_three_apps",
        .title = "The Tailor",
        .detail = "Dictate into 3 different apps.",
        .progress = progress,
        .target = target,
        .rewardSkinID = "skin_tailor",
        .rewardSkinName = "Tailor" };
}

} // namespace

TEST(RoomCards, TheRingClampsItsFractionAndItsText)
{
    struct Case {
        std::int64_t progress;
        std::int64_t target;
        double fraction;
        const char* text;
    };
    for (const Case& c : {
             Case { 3, 7, 3.0 / 7, "3/7" },
             Case { 9, 7, 1, "7/7" },
             Case { 0, 0, 0, "0/0" },
             Case { 2, 0, 0, "0/0" },
             Case { -2, 5, 0, "0/5" },
         }) {
        EXPECT_DOUBLE_EQ(RoomCards::ringFraction(c.progress, c.target), c.fraction) << c.progress << "/" << c.target;
        EXPECT_EQ(RoomCards::progressText(c.progress, c.target), QString::fromUtf8(c.text));
    }
}

TEST(RoomCards, EachCardSaysItselfInOneSentence)
{
    EXPECT_EQ(RoomCards::missionSummary(true, mission(2, 3)),
        QStringLiteral("The Tailor \u2014 Dictate into 3 different apps., 2/3, reward: Tailor"));
    auto nameOnly = mission(3, 7);
    nameOnly.rewardSkinID.reset();
    EXPECT_EQ(RoomCards::missionSummary(true, nameOnly),
        QStringLiteral("The Tailor \u2014 Dictate into 3 different apps., 3/7, reward: Tailor"))
        << "the reward part needs the name alone";
    auto noReward = mission(1, 3);
    noReward.rewardSkinName.reset();
    EXPECT_EQ(RoomCards::missionSummary(true, noReward),
        QStringLiteral("The Tailor \u2014 Dictate into 3 different apps., 1/3"));
    EXPECT_EQ(RoomCards::missionSummary(false, {}), QStringLiteral("Missions \u2014 every trail walked"));

    const CorvelleUI::RoomWardrobeCard closet { "skin_common", "Classic",
        { { "skin_frost", "Frost", true }, { "skin_tailor", "Tailor", false } } };
    EXPECT_EQ(RoomCards::wardrobeSummary(true, closet),
        QStringLiteral("His closet \u2014 Classic on him now, Frost, unlocked, Tailor, in progress"));
    EXPECT_EQ(RoomCards::wardrobeSummary(true, { "skin_common", "Classic", {} }),
        QStringLiteral("His closet \u2014 Classic on him now"));
    EXPECT_EQ(RoomCards::wardrobeSummary(false, {}), QStringLiteral("His closet"));

    EXPECT_EQ(RoomCards::awaySummary({ QStringLiteral("his first work \u2014 kept safe."),
                  QStringLiteral("a little milestone passed.") }),
        QStringLiteral("While you were away: his first work \u2014 kept safe. a little milestone passed."));
    EXPECT_EQ(RoomCards::stageLabel(QStringLiteral("Pip")), QStringLiteral("Pip \u2014 tap to poke him"));
    EXPECT_DOUBLE_EQ(RoomCards::stageColumnWidth(900), 486.2);
}

TEST(RoomCards, TheWeekShowsGroupedWordsAndMinutesAndPlainMeetings)
{
    CorvelleUI::RoomWeekDashboard week;
    week.weekWords = 12345;
    week.minutesSaved = 1234;
    week.meetings = 1234;
    EXPECT_EQ(RoomCards::weekWords(week.weekWords), QStringLiteral("12,345"));
    EXPECT_EQ(RoomCards::typingSaved(week.minutesSaved), QStringLiteral("~1,234m"));
    EXPECT_EQ(RoomCards::meetings(week.meetings), QStringLiteral("1234"));
    EXPECT_EQ(RoomCards::weekSummary(week),
        QStringLiteral("This week: 12,345 words dictated \u00B7 ~1,234 min of typing saved \u00B7 1,234 meetings noted. "
                       "Open the month view."));
    EXPECT_EQ(RoomCards::weekSummary({}),
        QStringLiteral(
            "This week: 0 words dictated \u00B7 ~0 min of typing saved \u00B7 0 meetings noted. Open the month view."));
    EXPECT_EQ(RoomCards::typingSaved(0), QStringLiteral("~0m"));
}

TEST(RoomCards, TheCeremonyCardSpeaksForTheFirstWorkAndEverythingShownAsAMilestone)
{
    EXPECT_EQ(RoomCards::ceremonyCardText(QStringLiteral("cer_first_dictation")),
        QStringLiteral("His first work \u2014 he kept it safe."));
    for (const char* kind : { "cer_milestone", "", "cer_confetti" }) {
        EXPECT_EQ(RoomCards::ceremonyCardText(QString::fromUtf8(kind)),
            QStringLiteral("A little milestone \u2014 he put on the party hat."))
            << kind;
    }
    for (const char* kind : { "cer_baptism", "cer_founding", "cer_skin_unlock" }) {
        EXPECT_TRUE(RoomCards::ceremonyCardText(QString::fromUtf8(kind)).isEmpty()) << kind;
    }
}

TEST(RoomDeck, EachLabelAndCardSignalsOnlyWhenItsValuesChanged)
{
    CorvelleUI::RoomDeck deck;
    EXPECT_EQ(deck.moodLabel(), "feeling: calm");
    EXPECT_EQ(deck.receiptLine(), "This week: 0 words dictated \u00B7 ~0 min of typing saved \u00B7 0 meetings noted.");
    EXPECT_FALSE(deck.hasMissionCard());
    EXPECT_FALSE(deck.hasWardrobeCard());
    QSignalSpy labels(&deck, &CorvelleUI::RoomDeck::labelsChanged);
    QSignalSpy week(&deck, &CorvelleUI::RoomDeck::weekChanged);
    QSignalSpy missions(&deck, &CorvelleUI::RoomDeck::missionCardChanged);
    QSignalSpy wardrobe(&deck, &CorvelleUI::RoomDeck::wardrobeCardChanged);

    CorvelleUI::RoomSnapshot snapshot;
    snapshot.receiptLine = deck.receiptLine();
    deck.publishLabels(snapshot, "feeling: calm");
    deck.publishCards(snapshot);
    EXPECT_EQ(labels.count() + week.count() + missions.count() + wardrobe.count(), 0) << "nothing changed";

    snapshot.adoptedLabel = "adopted Mar 5";
    snapshot.missionCard = mission(1, 3);
    deck.publishLabels(snapshot, "feeling: calm");
    deck.publishCards(snapshot);
    EXPECT_EQ(labels.count(), 1);
    EXPECT_EQ(deck.adoptedLabelValue(), QStringLiteral("adopted Mar 5"));
    EXPECT_EQ(missions.count(), 1);
    EXPECT_EQ(deck.missionCardValue().title, "The Tailor");
    EXPECT_EQ(week.count() + wardrobe.count(), 0);

    snapshot.week.weekWords = 12;
    deck.publishLabels(snapshot, "feeling: cozy");
    deck.publishCards(snapshot);
    EXPECT_EQ(labels.count(), 2) << "the mood alone changed the labels";
    EXPECT_EQ(deck.moodLabelValue(), QStringLiteral("feeling: cozy"));
    EXPECT_EQ(week.count(), 1);
    EXPECT_EQ(deck.weekDashboard().weekWords, 12);
    EXPECT_EQ(missions.count(), 1);
}
