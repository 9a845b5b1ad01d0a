#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "CharacterKit/MissionEngine.h"
#include "CorvelleUI/Missions/MissionBoard.h"
#include "CorvelleUI/Missions/MissionsViewModel.h"
#include "Store/MemoryStore.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"

namespace MissionsModelTesting {

using AppCore::MissionDef;
using AppCore::MissionRow;
using CorvelleUI::MissionsViewModel;
namespace Board = CorvelleUI::MissionBoard;

const Support::Calendar& lisbon()
{
    static const auto calendar = Support::Calendar::named("Europe/Lisbon");
    return calendar;
}

Board::SkinNames knownSkins()
{
    return [](const std::string& id) -> std::optional<std::string> {
        if (id == "skin_tailor")
            return "Tailor's Coat";
        if (id == "skin_scribe")
            return "Scribe";
        return std::nullopt;
    };
}

MissionRow row(std::string id, std::int64_t progress, std::optional<Support::Date> completedAt = std::nullopt,
    bool pinned = false)
{
    return MissionRow { std::move(id), progress, std::nullopt, completedAt, pinned };
}

std::vector<std::pair<MissionDef, MissionRow>> freshCatalogue()
{
    std::vector<std::pair<MissionDef, MissionRow>> entries;
    for (const auto& mission : CharacterKit::MissionEngine::catalog())
        entries.emplace_back(mission, row(mission.id, 0));
    return entries;
}

TEST(MissionBoard, AFreshStoreShowsTheSixTrailsInOrderWithNothingStarted)
{
    const auto sections = Board::sections(freshCatalogue(), knownSkins(), lisbon());
    std::vector<std::string> ids;
    std::vector<std::string> titles;
    for (const auto& section : sections) {
        ids.push_back(section.id);
        titles.push_back(section.title);
        EXPECT_EQ(section.isSideQuest, section.id == "comunidade");
        for (const auto& item : section.missions) {
            EXPECT_FALSE(item.progressLabel) << item.id;
            EXPECT_EQ(item.ringFraction, 0) << item.id;
            EXPECT_FALSE(item.completedLabel) << item.id;
            EXPECT_FALSE(item.pinned) << item.id;
            EXPECT_TRUE(!item.reward || !item.reward->earned) << item.id;
            EXPECT_EQ(item.isSideQuest, section.isSideQuest);
        }
    }
    EXPECT_EQ(ids, (std::vector<std::string> { "primeiros_passos", "formatador", "reunioes", "memoria", "habito",
                       "comunidade" }));
    EXPECT_EQ(titles, (std::vector<std::string> { "First steps", "The formatter", "Meetings", "Memory", "Habit",
                          "Side quests" }));
    const auto& side = sections.back().missions;
    ASSERT_EQ(side.size(), 2U);
    EXPECT_FALSE(side[0].reward); // "m_join_discord"
    ASSERT_TRUE(side[1].reward);
    EXPECT_EQ(*side[1].reward, (Board::RewardChip { "skin_host", "A new coat", false }));
    EXPECT_EQ(*sections[1].missions[0].reward, (Board::RewardChip { "skin_tailor", "Tailor's Coat", false }));
}

TEST(MissionBoard, ProgressTextRingAndCompletionFollowTheRow)
{
    const auto& catalogue = CharacterKit::MissionEngine::catalogByID();
    const auto completed = lisbon().date(2025, 3, 4, 23, 30);
    struct Case {
        std::string mission;
        MissionRow row;
        std::optional<std::string> progress;
        double ring;
        std::optional<std::string> completedLabel;
    };
    const std::vector<Case> cases {
        { "m_three_apps", row("m_three_apps", 2), "2/3 apps", 2.0 / 3.0, std::nullopt },
        { "m_three_apps", row("m_three_apps", 5), "3/3 apps", 1.0, std::nullopt },
        { "m_seven_days", row("m_seven_days", 3), "3/7 days", 3.0 / 7.0, std::nullopt },
        { "m_hundred", row("m_hundred", 37), "37/100 dictations", 0.37, std::nullopt },
        { "m_bring_three", row("m_bring_three", 1), "1/3 friends", 1.0 / 3.0, std::nullopt },
        { "m_first_recall", row("m_first_recall", 1), "1/1", 1.0, std::nullopt },
        { "m_three_apps", row("m_three_apps", -4), std::nullopt, 0.0, std::nullopt },
        // The completion time wins over a progress of 0.
        { "m_first_meeting", row("m_first_meeting", 0, completed), std::nullopt, 1.0, "Mar 4, 2025" },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.mission + " " + std::to_string(testCase.row.progress));
        const auto item = Board::makeItem(catalogue.at(testCase.mission), testCase.row, knownSkins(), lisbon());
        EXPECT_EQ(item.progressLabel, testCase.progress);
        EXPECT_DOUBLE_EQ(item.ringFraction, testCase.ring);
        EXPECT_EQ(item.completedLabel, testCase.completedLabel);
        if (item.reward) {
            EXPECT_EQ(item.reward->earned, testCase.completedLabel.has_value());
        }
    }
    // In another zone the same instant is the next day.
    EXPECT_EQ(Board::makeItem(catalogue.at("m_first_meeting"), row("m_first_meeting", 1, completed), knownSkins(),
                  Support::Calendar::named("Asia/Tokyo"))
                  .completedLabel,
        "Mar 5, 2025");
    // A target of 0 counts as 1.
    const MissionDef zero { "m_zero", "habito", "Zero", "Nothing at all.", 0, std::nullopt };
    EXPECT_EQ(Board::makeItem(zero, row("m_zero", 4), knownSkins(), lisbon()).progressLabel, "1/1");
}

TEST(MissionBoard, SideQuestsComeLastAndUnknownTrailsGetATitleFromTheirID)
{
    const std::vector<std::pair<MissionDef, MissionRow>> entries {
        { { "m_a", "comunidade", "A", "a", 1, std::nullopt }, row("m_a", 0) },
        { { "m_b", "new_trail", "B", "b", 1, std::nullopt }, row("m_b", 0) },
        { { "m_c", "_x__y_", "C", "c", 1, std::nullopt }, row("m_c", 0) },
        { { "m_d", "new_trail", "D", "d", 1, std::nullopt }, row("m_d", 0) },
    };
    const auto sections = Board::sections(entries, knownSkins(), lisbon());
    ASSERT_EQ(sections.size(), 3U);
    EXPECT_EQ(sections[0].title, "New trail");
    EXPECT_FALSE(sections[0].isSideQuest);
    EXPECT_EQ(sections[0].missions.size(), 2U);
    EXPECT_EQ(sections[1].title, "X y");
    EXPECT_EQ(sections[2].id, "comunidade");
    EXPECT_EQ(Board::trailTitle("épico_final"), "Épico final");
}

TEST(MissionBoard, ARowReadsAsOneSentenceForTheScreenReader)
{
    const auto& catalogue = CharacterKit::MissionEngine::catalogByID();
    auto pinned = Board::makeItem(catalogue.at("m_three_apps"), row("m_three_apps", 2, std::nullopt, true),
        knownSkins(), lisbon());
    EXPECT_EQ(Board::accessibleLabel(pinned),
        "The Tailor \u2014 Dictate into 3 different apps., 2/3 apps, pinned, reward: Tailor's Coat");
    auto done = Board::makeItem(catalogue.at("m_first_meeting"),
        row("m_first_meeting", 1, lisbon().date(2026, 3, 3, 9)), knownSkins(), lisbon());
    EXPECT_EQ(Board::accessibleLabel(done),
        "The Scribe \u2014 Capture a meeting and get its summary., completed Mar 3, 2026, reward earned: Scribe");
    auto fresh = Board::makeItem(catalogue.at("m_join_discord"), row("m_join_discord", 0), knownSkins(), lisbon());
    EXPECT_EQ(Board::accessibleLabel(fresh), "Join the club \u2014 Side quest: join the community on Discord.");
}

// A mission store that counts its writes and can fail its reads.
class CountingMissions final : public Store::MissionStore {
public:
    std::vector<MissionRow> missions() override
    {
        if (failReads)
            throw std::runtime_error("unreadable");
        return inner.missions();
    }
    void saveMission(const MissionRow& row) override
    {
        ++writes;
        inner.saveMission(row);
    }
    void pinMission(const std::optional<std::string>& id) override
    {
        ++writes;
        inner.pinMission(id);
    }

    Store::MemoryStore inner;
    int writes = 0;
    bool failReads = false;
};

struct MissionsFixture {
    MissionsFixture()
        : model(MissionsViewModel::create(
            { store, knownSkins(), lisbon(), std::make_shared<Support::InlineExecutor>(), mainQueue }))
    {
        mainQueue->drain();
    }

    std::vector<std::string> pinnedIDs() const
    {
        std::vector<std::string> ids;
        for (const auto& section : model->sections())
            for (const auto& item : section.missions)
                if (item.pinned)
                    ids.push_back(item.id);
        return ids;
    }

    std::shared_ptr<CountingMissions> store = std::make_shared<CountingMissions>();
    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::shared_ptr<MissionsViewModel> model;
};

TEST(MissionsViewModel, PinningMovesThePinWithoutMovingAnyRowAndCreatesAMissingRow)
{
    MissionsFixture fixture;
    QAbstractItemModelTester tester(fixture.model->missions(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    auto& list = *fixture.model->missions();
    ASSERT_EQ(list.count(), 10);
    const auto orderBefore = list.rows();

    fixture.store->inner.saveMission(row("m_three_apps", 2, std::nullopt, true));
    fixture.model->reload();
    fixture.mainQueue->drain();
    EXPECT_EQ(fixture.pinnedIDs(), std::vector<std::string> { "m_three_apps" });

    // "m_seven_days" has no row yet: it gets one, fresh and pinned.
    fixture.model->pin(QStringLiteral("m_seven_days"));
    fixture.mainQueue->drain();
    EXPECT_EQ(fixture.pinnedIDs(), std::vector<std::string> { "m_seven_days" });
    const auto rows = fixture.store->inner.missions();
    const auto created = std::find_if(rows.begin(), rows.end(), [](const MissionRow& r) { return r.mID == "m_seven_days"; });
    ASSERT_NE(created, rows.end());
    EXPECT_EQ(*created, row("m_seven_days", 0, std::nullopt, true));
    for (int index = 0; index < list.count(); ++index)
        EXPECT_EQ(list.rows()[index].id, orderBefore[index].id);
    const int sevenDays = list.rowOf(QStringLiteral("m_seven_days"));
    EXPECT_TRUE(list.valueAt(sevenDays, QStringLiteral("pinned")).toBool());
    EXPECT_EQ(list.valueAt(sevenDays, QStringLiteral("trail")).toString(), QStringLiteral("habito"));
    EXPECT_TRUE(list.valueAt(sevenDays, QStringLiteral("firstInTrail")).toBool());
    EXPECT_FALSE(list.valueAt(sevenDays, QStringLiteral("lastInTrail")).toBool());

    fixture.model->unpin();
    fixture.mainQueue->drain();
    EXPECT_TRUE(fixture.pinnedIDs().empty());
    // Unpinning with nothing pinned is no error and rebuilds.
    const auto rebuilds = fixture.model->publishedRebuilds();
    fixture.model->unpin();
    fixture.mainQueue->drain();
    EXPECT_EQ(fixture.model->publishedRebuilds(), rebuilds + 1);
}

TEST(MissionsViewModel, PinningACompletedOrUnknownMissionWritesAndRebuildsNothing)
{
    MissionsFixture fixture;
    fixture.store->inner.saveMission(row("m_first_meeting", 1, lisbon().date(2026, 3, 3), false));
    fixture.model->reload();
    fixture.mainQueue->drain();
    const auto writes = fixture.store->writes;
    const auto rebuilds = fixture.model->publishedRebuilds();
    QSignalSpy changed(fixture.model.get(), &MissionsViewModel::sectionsChanged);
    for (const char* id : { "m_first_meeting", "m_nonexistent", "" }) {
        fixture.model->pin(QString::fromUtf8(id));
        fixture.mainQueue->drain();
    }
    EXPECT_EQ(fixture.store->writes, writes);
    EXPECT_EQ(fixture.model->publishedRebuilds(), rebuilds);
    EXPECT_EQ(changed.count(), 0);
}

TEST(MissionsViewModel, AnUnreadableStoreShowsEveryMissionFreshAndStillSendsThePin)
{
    MissionsFixture fixture;
    fixture.store->inner.saveMission(row("m_three_apps", 2, std::nullopt, false));
    fixture.store->failReads = true;
    fixture.model->pin(QStringLiteral("m_three_apps"));
    fixture.mainQueue->drain();
    // No row is created without a read; the pin itself is sent.
    EXPECT_EQ(fixture.store->writes, 1);
    EXPECT_TRUE(fixture.pinnedIDs().empty());
    for (const auto& section : fixture.model->sections())
        for (const auto& item : section.missions)
            EXPECT_FALSE(item.progressLabel) << item.id;
    fixture.store->failReads = false;
    fixture.model->reload();
    fixture.mainQueue->drain();
    EXPECT_EQ(fixture.pinnedIDs(), std::vector<std::string> { "m_three_apps" });
}

} // namespace MissionsModelTesting
