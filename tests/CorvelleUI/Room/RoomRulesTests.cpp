#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "CharacterKit/CeremonyDirector.h"
#include "CorvelleUI/GhostName.h"
#include "CorvelleUI/Room/BaptismCardModel.h"
#include "CorvelleUI/Room/CeremonyGlints.h"
#include "CorvelleUI/Room/CeremonyReveal.h"
#include "CorvelleUI/Room/NameDice.h"
#include "CorvelleUI/Room/RoomCeremonyScheduler.h"
#include "Store/MemoryStore.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"

namespace {

using CorvelleUI::NameDice;

// One-shot delays on a clock the test moves.
struct ManualDelays {
    struct Pending {
        double due;
        std::function<void()> action;
    };
    double now = 0;
    std::vector<Pending> pending;

    CorvelleUI::RoomDelay delay()
    {
        return [this](double seconds, std::function<void()> action) {
            pending.push_back({ now + seconds, std::move(action) });
        };
    }
    // Moves the clock to `time`, running what falls due in order (and what they schedule).
    void advanceTo(double time)
    {
        for (;;) {
            auto next = std::min_element(
                pending.begin(), pending.end(), [](const auto& a, const auto& b) { return a.due < b.due; });
            if (next == pending.end() || next->due > time + 1e-9) {
                break;
            }
            now = next->due;
            auto action = std::move(next->action);
            pending.erase(next);
            action();
        }
        now = time;
    }
};

std::vector<std::string> pool(int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back("Name" + std::to_string(i));
    }
    return names;
}

} // namespace

TEST(NameDice, DealsEveryNameOncePerCycleAndNeverTwiceInARow)
{
    NameDice dice(CorvelleUI::GhostName::suggestions(), 42);
    std::vector<std::string> first;
    for (int i = 0; i < 40; ++i) {
        first.push_back(dice.next());
    }
    EXPECT_EQ(std::set<std::string>(first.begin(), first.end()).size(), 40U);
    for (int cycle = 0; cycle < 20; ++cycle) {
        const std::string last = cycle == 0 ? first.back() : dice.next();
        std::string previous = last;
        for (int i = cycle == 0 ? 0 : 1; i < 40; ++i) {
            const std::string name = dice.next();
            EXPECT_NE(name, previous) << "cycle " << cycle;
            previous = name;
        }
    }
}

TEST(NameDice, TheSeedFixesTheSequenceAndZeroStandsForTheIncrement)
{
    const auto sequence = [](std::uint64_t seed) {
        NameDice dice(pool(7), seed);
        std::vector<std::string> names;
        for (int i = 0; i < 30; ++i) {
            names.push_back(dice.next());
        }
        return names;
    };
    EXPECT_EQ(sequence(7), sequence(7));
    EXPECT_NE(sequence(7), sequence(8));
    EXPECT_EQ(sequence(0), sequence(NameDice::splitMixIncrement));
    // The generator is SplitMix64: the first output of seed 0 is its well-known first value.
    NameDice two({ "A", "B" }, 0);
    EXPECT_EQ(two.rngState(), 2 * NameDice::splitMixIncrement) << "one draw for the one position";

    NameDice one({ "Solo" }, 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(one.next(), "Solo");
    }
    EXPECT_EQ(one.rngState(), 5U) << "a pool of one draws nothing";
    NameDice none({}, 5);
    EXPECT_EQ(none.next(), "");
    EXPECT_EQ(none.rngState(), 5U);
}

TEST(GhostName, SuggestsFortyNamesTheRulesAccept)
{
    const auto& names = CorvelleUI::GhostName::suggestions();
    ASSERT_EQ(names.size(), 40U);
    int withBlank = 0;
    for (const auto& name : names) {
        EXPECT_EQ(CorvelleUI::GhostName::validate(name), name);
        EXPECT_GE(name.size(), 3U) << name;
        EXPECT_LE(name.size(), 12U) << name;
        EXPECT_TRUE(name[0] >= 'A' && name[0] <= 'Z') << name;
        withBlank += name.find(' ') != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(withBlank, 1);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 40U);
}

TEST(GhostName, StoresANameOffTheHolderAndAdoptsItAfter)
{
    Store::MemoryStore store;
    EXPECT_TRUE(CorvelleUI::GhostName::storeName(store, "  Pip "));
    EXPECT_EQ(store.loadIdentity().name, "Pip");
    EXPECT_FALSE(CorvelleUI::GhostName::storeName(store, "Pippin")) << "a renaming";
    EXPECT_THROW(CorvelleUI::GhostName::storeName(store, "   "), CorvelleUI::GhostName::InvalidName);
    EXPECT_EQ(store.loadIdentity().name, "Pippin");
    CorvelleUI::GhostName holder(nullptr);
    QSignalSpy named(&holder, &CorvelleUI::GhostName::nameChanged);
    holder.adopt("Pippin");
    EXPECT_EQ(holder.name(), "Pippin");
    EXPECT_TRUE(holder.isBaptized());
    holder.adopt("Pippin");
    EXPECT_EQ(named.count(), 1);
}

TEST(BaptismCardModel, ARollCountsOnlyWhileTheFieldHoldsItExactly)
{
    CorvelleUI::BaptismCardModel card;
    card.setDiceSeed(QVariant::fromValue(quint64(9)));
    EXPECT_EQ(card.placeholder(), QStringLiteral("Pip? Milo? Juniper?"));
    QSignalSpy confirmed(&card, &CorvelleUI::BaptismCardModel::confirmed);
    card.setName(QStringLiteral("Whatever"));
    card.roll();
    const QString rolled = card.name();
    EXPECT_NE(rolled, QStringLiteral("Whatever")) << "a roll replaces typed text";
    EXPECT_TRUE(card.wasRolled());
    struct Case {
        QString typed;
        bool rolledFlag;
        QString reported;
    };
    for (const Case& c : {
             Case { rolled, true, rolled },
             Case { rolled + " ", false, rolled },
             Case { rolled.toLower(), false, rolled.toLower() },
             Case { rolled, true, rolled },
         }) {
        card.setName(c.typed);
        EXPECT_EQ(card.wasRolled(), c.rolledFlag) << c.typed.toStdString();
        card.confirm();
        ASSERT_FALSE(confirmed.isEmpty());
        const auto arguments = confirmed.takeLast();
        EXPECT_EQ(arguments.at(0).toString(), c.reported);
        EXPECT_EQ(arguments.at(1).toBool(), c.rolledFlag);
    }
    // Two cards of one seed roll alike; a hand-typed pool name is not rolled.
    CorvelleUI::BaptismCardModel twin;
    twin.setDiceSeed(QVariant::fromValue(quint64(9)));
    twin.roll();
    EXPECT_EQ(twin.name(), rolled);
    CorvelleUI::BaptismCardModel typed;
    typed.setName(QStringLiteral("Pip"));
    EXPECT_FALSE(typed.wasRolled());
}

TEST(BaptismCardModel, ConfirmsOnlyNamesTheRulesAccept)
{
    CorvelleUI::BaptismCardModel card;
    QSignalSpy confirmed(&card, &CorvelleUI::BaptismCardModel::confirmed);
    struct Case {
        QString typed;
        bool valid;
    };
    for (const Case& c : {
             Case { QString(24, QLatin1Char('a')), true },
             Case { QString(25, QLatin1Char('a')), false },
             Case { QStringLiteral("  \n "), false },
             Case { QString(), false },
             Case { QStringLiteral("\n  Bo \t"), true },
             Case { QStringLiteral("Mr Shitake"), false },
         }) {
        card.setName(c.typed);
        EXPECT_EQ(card.valid(), c.valid) << c.typed.toStdString();
        const auto before = confirmed.count();
        card.confirm();
        EXPECT_EQ(confirmed.count(), before + (c.valid ? 1 : 0)) << c.typed.toStdString();
    }
    EXPECT_EQ(confirmed.last().at(0).toString(), QStringLiteral("Bo"));
    CorvelleUI::BaptismCardModel empty(std::vector<std::string> {});
    empty.roll();
    EXPECT_EQ(empty.name(), QString());
    EXPECT_TRUE(empty.wasRolled());
    EXPECT_FALSE(empty.valid());
}

TEST(CeremonyReveal, WritesTheNameOutOneCharacterAtATime)
{
    struct Case {
        QString name;
        std::vector<double> times; // when each character shows
    };
    const double third = 2.2 / 3;
    for (const Case& c : {
             Case { QStringLiteral("A"), { 0.4 } },
             Case { QStringLiteral("Pip"), { 0.4, 0.4 + third, 0.4 + 2 * third } },
             // Accents and emoji of several code points are one character each.
             Case { QStringLiteral("e\u0301\U0001F44D\U0001F3FD"), { 0.4, 1.5 } },
         }) {
        ManualDelays clock;
        CorvelleUI::CeremonyReveal reveal;
        reveal.setDelay(clock.delay());
        reveal.setName(c.name);
        reveal.start();
        reveal.start();
        EXPECT_EQ(reveal.length(), static_cast<int>(c.times.size()));
        for (std::size_t i = 0; i < c.times.size(); ++i) {
            clock.advanceTo(c.times[i] - 0.001);
            EXPECT_EQ(reveal.shown(), static_cast<int>(i)) << c.name.toStdString() << " before " << i;
            clock.advanceTo(c.times[i] + 0.001);
            EXPECT_EQ(reveal.shown(), static_cast<int>(i + 1)) << c.name.toStdString() << " at " << i;
        }
        EXPECT_TRUE(clock.pending.empty()) << "the chain ends with the name";
        EXPECT_EQ(reveal.visibleText(), c.name);
    }
    ManualDelays clock;
    CorvelleUI::CeremonyReveal empty;
    empty.setDelay(clock.delay());
    empty.start();
    EXPECT_TRUE(clock.pending.empty()) << "an empty name schedules nothing";
    CorvelleUI::CeremonyReveal reduced;
    reduced.setDelay(clock.delay());
    reduced.setName(QStringLiteral("Pip"));
    reduced.setReduced(true);
    reduced.start();
    EXPECT_TRUE(clock.pending.empty());
    EXPECT_EQ(reduced.visibleText(), QStringLiteral("Pip")) << "whole at once";
    EXPECT_DOUBLE_EQ(CorvelleUI::CeremonyReveal::letterInterval(10), 0.22);
    EXPECT_DOUBLE_EQ(CorvelleUI::CeremonyReveal::letterInterval(36), 2.2 / 36);
    EXPECT_DOUBLE_EQ(CorvelleUI::CeremonyReveal::letterInterval(37), 0.06);
    EXPECT_DOUBLE_EQ(CorvelleUI::CeremonyReveal::letterInterval(1), 2.2);
}

TEST(RoomCeremonyScheduler, EndsEachCeremonyOnceAndOnlyWhileItStillPlays)
{
    auto store = std::make_shared<Store::MemoryStore>();
    auto director = std::make_shared<CharacterKit::CeremonyDirector>(store, store, [] { return Support::Date(); });
    auto mainQueue = std::make_shared<Support::ManualMainQueue>();
    CorvelleUI::RoomViewModel::Services services;
    services.ceremonies = director;
    services.executor = std::make_shared<Support::InlineExecutor>();
    services.mainQueue = mainQueue;
    auto model = CorvelleUI::RoomViewModel::create(services);
    mainQueue->drain();
    ManualDelays clock;
    CorvelleUI::RoomCeremonyScheduler scheduler;
    scheduler.setDelay(clock.delay());
    scheduler.setModel(model.get());

    director->enqueue(CharacterKit::CeremonyID::firstDictation, std::nullopt); // 1
    model->ceremonies()->refreshAwaySummaries();
    director->enqueue(CharacterKit::CeremonyID::milestone, std::nullopt); // 2
    model->ceremonies()->ceremonyFinished(); // the first plays while the room is off screen, then ends
    ASSERT_TRUE(model->ceremonies()->playingCeremony());
    EXPECT_EQ(model->ceremonies()->playingCeremony()->id, 2);
    EXPECT_TRUE(clock.pending.empty()) << "nothing scheduled off screen";

    scheduler.setReduceMotion(true);
    scheduler.setActive(true);
    EXPECT_EQ(scheduler.scheduledCeremonyID(), 2);
    scheduler.schedule();
    EXPECT_EQ(clock.pending.size(), 1U) << "the same ceremony is not scheduled twice";
    clock.advanceTo(1.49);
    EXPECT_TRUE(model->ceremonies()->playingCeremony());
    clock.advanceTo(1.5);
    EXPECT_FALSE(model->ceremonies()->playingCeremony()) << "a reduced milestone holds 1.5 s";

    // A click ends one early; its timer then finds the next ceremony and leaves it alone.
    director->enqueue(CharacterKit::CeremonyID::baptism, "Pip"); // 3
    director->enqueue(CharacterKit::CeremonyID::skinUnlock, "skin_scribe"); // 4
    scheduler.setReduceMotion(false);
    model->ceremonies()->refreshAwaySummaries();
    EXPECT_EQ(model->ceremonies()->playingCeremony()->id, 3);
    model->ceremonies()->refreshAwaySummaries();
    EXPECT_EQ(model->ceremonies()->awaySummaries().size(), 1U);
    clock.advanceTo(2.0);
    model->ceremonies()->ceremonyFinished();
    EXPECT_FALSE(model->ceremonies()->playingCeremony()) << "4 was summarised at 3's start";
    director->enqueue(CharacterKit::CeremonyID::firstDictation, std::nullopt); // 5
    model->ceremonies()->refreshAwaySummaries();
    EXPECT_EQ(scheduler.scheduledCeremonyID(), 5);
    clock.advanceTo(1.5 + 4.0 + 0.01); // 3's timer: 5 plays, untouched
    EXPECT_TRUE(model->ceremonies()->playingCeremony());
    EXPECT_EQ(model->ceremonies()->playingCeremony()->id, 5);
    clock.advanceTo(2.0 + 4.0 + 0.01);
    EXPECT_FALSE(model->ceremonies()->playingCeremony()) << "5 ends after its own 4 s";
}

TEST(CeremonyGlints, EightGlintsOfFourPointedStars)
{
    const auto table = CorvelleUI::CeremonyGlints().placementList();
    ASSERT_EQ(table.size(), 8);
    std::vector<double> fonts;
    for (const auto& entry : table) {
        fonts.push_back(entry.toMap().value("fontSize").toDouble());
    }
    const std::vector<double> expected { 12, 9.6, 8.4, 10.8, 8.4, 12, 7.2, 8.4 };
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_NEAR(fonts[i], expected[i], 1e-9) << i;
    }
    const auto star = CorvelleUI::CeremonyGlints::starPath(QRectF(0, 0, 12, 12));
    EXPECT_TRUE(star.contains(QPointF(6, 6)));
    EXPECT_TRUE(star.contains(QPointF(6, 1)));
    EXPECT_TRUE(star.contains(QPointF(11, 6)));
    EXPECT_FALSE(star.contains(QPointF(1.5, 1.5))) << "the corners between the points are empty";
    EXPECT_FALSE(star.contains(QPointF(10.5, 10.5)));
}
