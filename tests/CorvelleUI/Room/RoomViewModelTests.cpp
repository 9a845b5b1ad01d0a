#include "CorvelleUI/Room/RoomViewModel.h"

#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "CharacterKit/CeremonyDirector.h"
#include "CorvelleUI/Home/HomeViewModel.h"
#include "CorvelleUI/UiThreadProbe.h"
#include "Store/MemoryStore.h"
#include "Store/StoreFixture.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"

namespace {

using AppCore::Recording;
using CorvelleUI::RoomLabels;
using CorvelleUI::RoomSnapshot;
using CorvelleUI::RoomViewModel;
using Kind = AppCore::Recording::Kind;

const Support::Calendar& berlin()
{
    static const auto calendar = CorvelleUI::HomeViewModel::isoCalendar("Europe/Berlin");
    return calendar;
}

// Thursday 12 March 2026; its week runs from Monday 9 March.
Support::Date march(unsigned day, unsigned hour = 12)
{
    return berlin().date(2026, 3, day, hour);
}

std::string words(int count)
{
    std::string text;
    for (int index = 0; index < count; ++index) {
        text += index == 0 ? "word" : " word";
    }
    return text;
}

Recording take(std::string id, Kind kind, int wordCount, Support::Date createdAt)
{
    Recording recording;
    recording.id = std::move(id);
    recording.kind = kind;
    recording.transcript = words(wordCount);
    recording.createdAt = createdAt;
    recording.updatedAt = createdAt;
    return recording;
}

AppCore::SkinSpec skin(std::string id, std::string name, AppCore::SkinFamily family, AppCore::UnlockCriterion criterion)
{
    AppCore::SkinSpec spec;
    spec.id = std::move(id);
    spec.name = std::move(name);
    spec.family = family;
    spec.criterion = std::move(criterion);
    spec.material.bodyStops = { { "#FFFFFF", 0 }, { "#EEEEEE", 1 } };
    spec.material.bodyAxis = "vertical";
    spec.material.outlineHex = "#000000";
    spec.material.inkHex = "#000000";
    return spec;
}

// Owned skins as given, or a failing read.
class FixedSkins : public Store::SkinStateStore {
public:
    std::vector<AppCore::OwnedSkin> rows;
    bool fails = false;
    std::vector<AppCore::OwnedSkin> ownedSkins() override
    {
        if (fails) {
            throw std::runtime_error("unreadable");
        }
        return rows;
    }
    void grantSkin(const std::string&, const std::optional<std::string>&) override { }
};

// An identity store whose every call fails.
class BrokenIdentity : public Store::IdentityStore {
public:
    AppCore::GhostIdentityRow loadIdentity() override { throw std::runtime_error("unreadable"); }
    void saveIdentity(const IdentityChange&) override { throw std::runtime_error("unwritable"); }
};

struct Room {
    std::shared_ptr<Store::MemoryStore> store = std::make_shared<Store::MemoryStore>();
    std::shared_ptr<FixedSkins> skins = std::make_shared<FixedSkins>();
    std::shared_ptr<Support::ManualMainQueue> main = std::make_shared<Support::ManualMainQueue>();
    std::set<std::string> flags;
    Support::Date now = march(12);
    std::string ghostName = "Zib";
    std::vector<std::string> baptized;
    bool refuseBaptism = false;
    std::vector<std::string> takes;
    int roomOpened = 0;
    int baptismsReported = 0;
    std::shared_ptr<CharacterKit::CeremonyDirector> director
        = std::make_shared<CharacterKit::CeremonyDirector>(store, store, [this] { return now; });
    std::shared_ptr<RoomViewModel> model;

    AppCore::SkinCatalog catalog { {
        skin("skin_common", "Common", AppCore::SkinFamily::collection, AppCore::UnlockCriterion::alwaysOwned()),
        skin("skin_frost", "Frost", AppCore::SkinFamily::collection, AppCore::UnlockCriterion::alwaysOwned()),
        skin("skin_tailor", "Tailor", AppCore::SkinFamily::mission, AppCore::UnlockCriterion::mission("m_three_apps")),
        skin("skin_scribe", "Scribe", AppCore::SkinFamily::mission, AppCore::UnlockCriterion::mission("m_first_meeting")),
        skin("skin_steady", "Steady", AppCore::SkinFamily::mission, AppCore::UnlockCriterion::mission("m_seven_days")),
        skin("skin_a", "A", AppCore::SkinFamily::event, AppCore::UnlockCriterion::serverOnly("x")),
        skin("skin_b", "B", AppCore::SkinFamily::event, AppCore::UnlockCriterion::serverOnly("x")),
    } };

    RoomViewModel::Services services(bool withStores = true)
    {
        RoomViewModel::Services services;
        services.styles = std::make_shared<CorvelleUI::SkinStyles>(catalog, CorvelleUI::SkinStyles::TextureLoader {});
        if (withStores) {
            services.identity = store;
            services.skins = skins;
            services.missionStore = store;
            services.recordings = store;
            services.events = store;
            services.ceremonies = director;
        }
        services.ghostName = [this] { return ghostName; };
        services.dailyMood = [] { return AppCore::DailyMood::cozy; };
        services.pendingCeremonyCount = [this] { return static_cast<std::int64_t>(store->pendingCeremonies().size()); };
        services.baptize = [this](const std::string& name) {
            if (refuseBaptism) {
                throw std::runtime_error("refused");
            }
            const bool first = !store->loadIdentity().name;
            store->saveIdentity([name](AppCore::GhostIdentityRow& row) { row.name = name; });
            return first;
        };
        services.named = [this](const std::string& name) {
            baptized.push_back(name);
            ghostName = name;
        };
        services.flagRead = [this](const std::string& key) { return flags.contains(key); };
        services.flagSet = [this](const std::string& key) { flags.insert(key); };
        services.now = [this] { return now; };
        services.calendar = berlin();
        services.executor = std::make_shared<Support::InlineExecutor>();
        services.mainQueue = main;
        return services;
    }

    RoomViewModel& make(bool withStores = true)
    {
        model = RoomViewModel::create(services(withStores));
        model->ceremonies()->onCeremonyTake = [this](const std::string& take) { takes.push_back(take); };
        model->onRoomOpened = [this] { ++roomOpened; };
        model->onBaptized = [this] { ++baptismsReported; };
        main->drain();
        return *model;
    }

    void settle() { main->drain(); }

    std::vector<Store::LoggedEvent> events(const std::string& name) { return store->recentEvents(name, -1); }
};

} // namespace

TEST(RoomViewModel, WithEveryStoreAbsentShowsTheNameAndEmptyFigures)
{
    Room room;
    room.ghostName = "Pip";
    auto& model = room.make(false);
    EXPECT_EQ(model.name(), "Pip");
    EXPECT_EQ(model.deck()->moodLabel(), "feeling: cozy");
    EXPECT_FALSE(model.deck()->adoptedLabel());
    EXPECT_FALSE(model.deck()->missionCard());
    EXPECT_FALSE(model.deck()->wardrobeCard());
    EXPECT_EQ(model.deck()->weekDashboard().weekWords, 0);
    EXPECT_EQ(model.deck()->weekDashboard().minutesSaved, 0);
    EXPECT_EQ(model.deck()->weekDashboard().meetings, 0);
    EXPECT_EQ(model.deck()->weekDashboard().weekBars, std::vector<std::int64_t>(7, 0));
    EXPECT_EQ(model.deck()->weekDashboard().todayIndex, 3) << "today still has its place in the week";
    EXPECT_EQ(model.deck()->receiptLine(), "This week: 0 words dictated \u00B7 ~0 min of typing saved \u00B7 0 meetings noted.");
    EXPECT_FALSE(model.showsBaptismCard());
    EXPECT_EQ(model.stageSkinID(), "skin_common");
    EXPECT_EQ(model.publishedRefreshes(), 1);
}

TEST(RoomViewModel, TheWeekCountsThisWeeksDictationsAndCallsOnly)
{
    struct Case {
        int words;
        std::int64_t minutes;
    };
    for (const Case& c : { Case { 1000, 18 }, Case { 30, 1 }, Case { 27, 0 }, Case { 1234, 23 } }) {
        Room room;
        room.store->saveRecording(take("d1", Kind::dictation, c.words, march(10)));
        auto& model = room.make();
        EXPECT_EQ(model.deck()->weekDashboard().weekWords, c.words);
        EXPECT_EQ(model.deck()->weekDashboard().minutesSaved, c.minutes) << c.words;
    }
    Room room;
    room.store->saveRecording(take("mon", Kind::dictation, 5, march(9, 8)));
    room.store->saveRecording(take("thu", Kind::dictation, 7, march(12, 9)));
    room.store->saveRecording(take("note", Kind::note, 50, march(11)));
    room.store->saveRecording(take("call", Kind::call, 40, march(11)));
    room.store->saveRecording(take("oldCall", Kind::call, 40, march(8)));
    room.store->saveRecording(take("oldTake", Kind::dictation, 9, march(8)));
    auto& model = room.make();
    const auto& week = model.deck()->weekDashboard();
    EXPECT_EQ(week.weekWords, 12) << "notes, calls and last week's takes have no words here";
    EXPECT_EQ(week.meetings, 1) << "last week's call is not counted";
    EXPECT_EQ(week.weekBars, (std::vector<std::int64_t> { 5, 0, 0, 7, 0, 0, 0 }));
    EXPECT_EQ(week.todayIndex, 3);
    EXPECT_EQ(model.deck()->receiptLine(), "This week: 12 words dictated \u00B7 ~0 min of typing saved \u00B7 1 meetings noted.");
    EXPECT_EQ(week.weekWords, CorvelleUI::HomeViewModel::weekWordTotal(room.store->allRecordings(), room.now, berlin()));
    EXPECT_EQ(week.weekBars, CorvelleUI::HomeViewModel::weekWordBars(room.store->allRecordings(), room.now, berlin()));
}

namespace {

// The week of `now` from Monday 00:00 to the next Monday 00:00 in Berlin.
std::pair<Support::Date, Support::Date> berlinWeekOf(Support::Date now)
{
    const int sinceMonday = static_cast<int>((berlin().fields(now).weekday + 5) % 7);
    const auto start = berlin().startOfDay(now, -sinceMonday);
    return { start, berlin().startOfDay(start, 7) };
}

Support::Date microsecondsAfter(Support::Date date, std::int64_t micros)
{
    return Support::Date::fromMicrosecondsSince1970(date.microsecondsSince1970() + micros);
}

// The week's figures counted from the transcripts of the week's whole rows, both bounds inclusive.
CorvelleUI::RoomWeekDashboard weekFromTranscripts(Store::RecordingStore& store, Support::Date now)
{
    const auto [start, end] = berlinWeekOf(now);
    const auto rows = store.recordingsInPeriod(start, end, { Kind::dictation, Kind::call }, -1);
    CorvelleUI::RoomWeekDashboard week;
    week.weekWords = CorvelleUI::HomeViewModel::weekWordTotal(rows, now, berlin());
    week.weekBars = CorvelleUI::HomeViewModel::weekWordBars(rows, now, berlin());
    week.minutesSaved = CorvelleUI::HomeViewModel::minutesSaved(week.weekWords);
    week.meetings
        = std::count_if(rows.begin(), rows.end(), [](const Recording& row) { return row.kind == Kind::call; });
    week.todayIndex = std::clamp(berlin().daysBetween(start, berlin().startOfDay(now)), 0, 6);
    return week;
}

// Takes and calls on and around the edges of the week of `now`: its first and last instants and a
// microsecond outside them, empty and blank transcripts, text that is not words, a take whose text
// changed after its first save, deleted recordings and notes.
void saveWeekEdges(Store::RecordingStore& store, Support::Date now)
{
    const auto [start, end] = berlinWeekOf(now);
    auto text = [](std::string id, Kind kind, std::string transcript, Support::Date createdAt) {
        Recording recording = take(std::move(id), kind, 0, createdAt);
        recording.transcript = std::move(transcript);
        return recording;
    };
    store.saveRecording(take("atStart", Kind::dictation, 4, start));
    store.saveRecording(take("beforeStart", Kind::dictation, 6, microsecondsAfter(start, -1)));
    store.saveRecording(take("atEnd", Kind::dictation, 3, end));
    store.saveRecording(take("afterEnd", Kind::dictation, 8, microsecondsAfter(end, 1)));
    store.saveRecording(take("lastInstant", Kind::dictation, 2, microsecondsAfter(end, -1)));
    store.saveRecording(text("empty", Kind::dictation, "", berlin().startOfDay(now).addingSeconds(3600)));
    store.saveRecording(text("blank", Kind::dictation, " \n\t  ", berlin().startOfDay(now).addingSeconds(7200)));
    store.saveRecording(text("marks", Kind::dictation, "\u2014 \u2026 ?! -- \u00B7", start.addingSeconds(60)));
    store.saveRecording(text("mixed", Kind::dictation,
        "na\u00EFve caf\u00E9, don't stop \u2014 3.5 km  \u6771\u4EAC \u05E9\u05DC\u05D5\u05DD",
        berlin().startOfDay(start, 2).addingSeconds(5)));
    store.saveRecording(take("rewritten", Kind::dictation, 40, berlin().startOfDay(start, 1)));
    store.saveRecording(take("rewritten", Kind::dictation, 11, berlin().startOfDay(start, 1)));
    store.saveRecording(take("deletedTake", Kind::dictation, 500, berlin().startOfDay(start, 3)));
    store.deleteRecording("deletedTake");
    store.saveRecording(take("note", Kind::note, 70, berlin().startOfDay(start, 4)));
    store.saveRecording(take("callAtStart", Kind::call, 30, start));
    store.saveRecording(take("callAtEnd", Kind::call, 30, end));
    store.saveRecording(take("callAfterEnd", Kind::call, 30, microsecondsAfter(end, 1)));
    store.saveRecording(take("callBeforeStart", Kind::call, 30, microsecondsAfter(start, -1)));
    store.saveRecording(take("deletedCall", Kind::call, 30, berlin().startOfDay(start, 5)));
    store.deleteRecording("deletedCall");
}

} // namespace

TEST(RoomSnapshot, TheWeekFromStoredCountsEqualsTheWeekCountedFromTranscripts)
{
    // A Thursday, the first instant of a week, and a Sunday night in the week whose Sunday has 23 hours.
    for (const auto now : { march(12), berlin().date(2026, 3, 9, 0, 0), berlin().date(2026, 3, 29, 23, 30) }) {
        StoreTesting::ScratchStore scratch;
        Store::MemoryStore memory;
        saveWeekEdges(*scratch.store, now);
        saveWeekEdges(memory, now);
        {
            // A row saved before the store kept counts: its words are counted from its text.
            StoreTesting::RawConnection raw(scratch.path());
            raw.exec("UPDATE recordings SET word_count = NULL WHERE id = 'mixed';");
        }
        for (Store::RecordingStore* store : { static_cast<Store::RecordingStore*>(scratch.store.get()),
                 static_cast<Store::RecordingStore*>(&memory) }) {
            SCOPED_TRACE(store == &memory ? "memory store" : "SQLite store");
            SCOPED_TRACE(RoomLabels::shortDateLabel(now, berlin()));
            Room room;
            room.now = now;
            auto services = room.services();
            services.recordings = std::shared_ptr<Store::RecordingStore>(store, [](Store::RecordingStore*) {});
            const auto snapshot = RoomSnapshot::gather(services, now, false);
            const auto expected = weekFromTranscripts(*store, now);
            EXPECT_EQ(snapshot.week, expected);
            EXPECT_EQ(snapshot.receiptLine,
                RoomLabels::makeReceiptLine(expected.weekWords, expected.minutesSaved, expected.meetings));
            // The fixture reaches both edges: the take at the next Monday's first instant counts in
            // the total but has no bar, and the calls at both edges are meetings.
            std::int64_t barWords = 0;
            for (const auto bar : expected.weekBars) {
                barWords += bar;
            }
            EXPECT_GT(expected.weekWords, barWords);
            EXPECT_EQ(expected.meetings, 2);
        }
    }
}

TEST(RoomViewModel, TodayIsMondayFirstInTheIsoWeek)
{
    for (const auto& [day, index] : std::vector<std::pair<unsigned, int>> { { 9, 0 }, { 12, 3 }, { 15, 6 } }) {
        Room room;
        room.now = march(day, 23);
        EXPECT_EQ(room.make().deck()->weekDashboard().todayIndex, index) << day;
    }
}

TEST(RoomLabels, ReceiptLinesGroupEveryNumberAndHaveNoSingular)
{
    EXPECT_EQ(RoomLabels::makeReceiptLine(1234, 23, 2),
        "This week: 1,234 words dictated \u00B7 ~23 min of typing saved \u00B7 2 meetings noted.");
    EXPECT_EQ(RoomLabels::makeReceiptLine(1, 0, 1),
        "This week: 1 words dictated \u00B7 ~0 min of typing saved \u00B7 1 meetings noted.");
    EXPECT_EQ(RoomLabels::makeReceiptLine(0, 0, 1234),
        "This week: 0 words dictated \u00B7 ~0 min of typing saved \u00B7 1,234 meetings noted.");
    EXPECT_EQ(RoomLabels::shortDateLabel(march(5), berlin()), "Mar 5");
    // Late on 31 December in Berlin is already 1 January elsewhere; the label follows the zone.
    EXPECT_EQ(RoomLabels::shortDateLabel(berlin().date(2026, 12, 31, 23, 30), berlin()), "Dec 31");
    EXPECT_EQ(RoomLabels::shortDateLabel(berlin().date(2026, 12, 31, 23, 30),
                  CorvelleUI::HomeViewModel::isoCalendar("Asia/Tokyo")),
        "Jan 1");
}

TEST(RoomViewModel, TheIdentityGivesTheAdoptionTheStageSkinAndTheEquippedName)
{
    Room room;
    room.store->saveIdentity([](AppCore::GhostIdentityRow& row) {
        row.adoptedAt = march(5);
        row.equippedSkinID = "skin_frost";
    });
    auto& model = room.make();
    EXPECT_EQ(model.deck()->adoptedLabel(), "adopted Mar 5");
    EXPECT_EQ(model.stageSkinID(), "skin_frost");
    ASSERT_TRUE(model.deck()->wardrobeCard());
    EXPECT_EQ(model.deck()->wardrobeCard()->equippedName, "Frost");

    room.store->saveIdentity([](AppCore::GhostIdentityRow& row) { row.equippedSkinID = "skin_gone"; });
    model.refresh();
    room.settle();
    EXPECT_EQ(model.deck()->wardrobeCard()->equippedName, "Common") << "the card is still built";
    EXPECT_EQ(model.stageSkinID(), "skin_gone");

    Room broken;
    auto services = broken.services();
    services.identity = std::make_shared<BrokenIdentity>();
    auto failing = RoomViewModel::create(services);
    broken.settle();
    EXPECT_FALSE(failing->deck()->adoptedLabel());
    ASSERT_TRUE(failing->deck()->wardrobeCard());
    EXPECT_EQ(failing->deck()->wardrobeCard()->equippedID, "skin_common");
    EXPECT_FALSE(failing->showsBaptismCard());
}

TEST(RoomViewModel, WardrobeSlotsComeFromOwnedThenEveryonesThenTheNearestMissionSkins)
{
    using Slot = CorvelleUI::RoomWardrobeSlot;
    struct Case {
        const char* what;
        std::vector<AppCore::OwnedSkin> owned;
        std::vector<AppCore::MissionRow> rows;
        std::vector<Slot> expected;
    };
    const auto owned = [](std::string id, Support::Date at) { return AppCore::OwnedSkin { std::move(id), at, {} }; };
    const auto row = [](std::string id, std::int64_t progress) {
        AppCore::MissionRow mission;
        mission.mID = std::move(id);
        mission.progress = progress;
        return mission;
    };
    for (const Case& c : {
             Case { "two owned at the same instant: B before A",
                 { owned("skin_a", march(1)), owned("skin_b", march(1)), owned("skin_common", march(2)) }, {},
                 { Slot { "skin_b", "B", true }, Slot { "skin_a", "A", true } } },
             Case { "the newest owned first", { owned("skin_b", march(1)), owned("skin_a", march(3)) }, {},
                 { Slot { "skin_a", "A", true }, Slot { "skin_b", "B", true } } },
             Case { "everyone's skin, then the 2-of-3 mission", {},
                 { row("m_first_meeting", 0), row("m_three_apps", 2) },
                 { Slot { "skin_frost", "Frost", true }, Slot { "skin_tailor", "Tailor", false } } },
             Case { "an owned skin missing from the catalogue is skipped", { owned("skin_ghost", march(3)) }, {},
                 { Slot { "skin_frost", "Frost", true }, Slot { "skin_scribe", "Scribe", false } } },
         }) {
        Room room;
        room.skins->rows = c.owned;
        for (const auto& mission : c.rows) {
            room.store->saveMission(mission);
        }
        auto& model = room.make();
        ASSERT_TRUE(model.deck()->wardrobeCard()) << c.what;
        EXPECT_EQ(model.deck()->wardrobeCard()->next, c.expected) << c.what;
    }
    // Equal fractions: by id. Frost is worn, so nobody's skin comes first.
    Room room;
    room.store->saveIdentity([](AppCore::GhostIdentityRow& r) { r.equippedSkinID = "skin_frost"; });
    room.skins->fails = true;
    auto& model = room.make();
    EXPECT_EQ(model.deck()->wardrobeCard()->next,
        (std::vector<Slot> { Slot { "skin_common", "Common", true }, Slot { "skin_scribe", "Scribe", false } }));
}

TEST(RoomViewModel, TheMissionCardShowsTheActiveMissionAndItsReward)
{
    Room room;
    auto& model = room.make();
    ASSERT_TRUE(model.deck()->missionCard());
    EXPECT_EQ(model.deck()->missionCard()->id, "m_first_dictation");
    EXPECT_FALSE(model.deck()->missionCard()->rewardSkinID);
    EXPECT_FALSE(model.deck()->missionCard()->rewardSkinName) << "a mission without a reward";

    AppCore::MissionRow scribe;
    scribe.mID = "m_first_meeting";
    room.store->saveMission(scribe);
    room.store->pinMission("m_first_meeting");
    model.refresh();
    room.settle();
    ASSERT_TRUE(model.deck()->missionCard());
    EXPECT_EQ(model.deck()->missionCard()->title, "The Scribe");
    EXPECT_EQ(model.deck()->missionCard()->rewardSkinName, "Scribe");
    EXPECT_EQ(model.deck()->missionCard()->target, 1);

    room.catalog = AppCore::SkinCatalog {};
    auto& bare = room.make();
    ASSERT_TRUE(bare.deck()->missionCard());
    EXPECT_EQ(bare.deck()->missionCard()->rewardSkinName, "A new coat") << "a reward the catalogue lacks";

    Room none;
    EXPECT_FALSE(none.make(false).deck()->missionCard()) << "no mission store, no card";
}

TEST(RoomViewModel, TheNamingCardFollowsTheDictationsAndTheOneReinvitation)
{
    struct Case {
        const char* what;
        bool dictation;
        std::optional<double> skippedHoursAgo;
        bool flag;
        bool named;
        bool shown;
    };
    for (const Case& c : {
             Case { "never named, one dictation, never skipped", true, std::nullopt, false, false, true },
             Case { "no dictation yet", false, std::nullopt, false, false, false },
             Case { "skipped 47 hours ago", true, 47, false, false, false },
             Case { "skipped 49 hours ago, flag unset", true, 49, false, false, true },
             Case { "skipped 49 hours ago, flag set", true, 49, true, false, false },
             Case { "named already", true, std::nullopt, false, true, false },
         }) {
        Room room;
        if (c.dictation) {
            room.store->saveRecording(take("d", Kind::dictation, 3, march(2)));
        }
        room.store->saveIdentity([&c, &room](AppCore::GhostIdentityRow& row) {
            if (c.skippedHoursAgo) {
                row.baptismSkippedAt = room.now.addingSeconds(-*c.skippedHoursAgo * 3600);
            }
            if (c.named) {
                row.name = "Pip";
            }
        });
        if (c.flag) {
            room.flags.insert(RoomSnapshot::reinvitedFlag);
        }
        EXPECT_EQ(room.make().showsBaptismCard(), c.shown) << c.what;
    }
    Room room;
    room.store->saveRecording(take("d", Kind::dictation, 3, march(2)));
    auto services = room.services();
    services.baptize = nullptr;
    auto model = RoomViewModel::create(services);
    room.settle();
    EXPECT_FALSE(model->showsBaptismCard()) << "nobody to name him";
}

TEST(RoomViewModel, AVisitAfterASkipGrantsTheReinvitationOnceForTheRun)
{
    Room room;
    room.store->saveRecording(take("d", Kind::dictation, 3, march(2)));
    room.store->saveIdentity(
        [&room](AppCore::GhostIdentityRow& row) { row.baptismSkippedAt = room.now.addingSeconds(-49 * 3600); });
    auto& model = room.make();
    ASSERT_TRUE(model.showsBaptismCard());
    model.hubOpened();
    room.settle();
    EXPECT_TRUE(room.flags.contains(RoomSnapshot::reinvitedFlag));
    EXPECT_TRUE(model.reinviteGrantedThisSession());
    model.refresh();
    room.settle();
    EXPECT_TRUE(model.showsBaptismCard()) << "the flag is set, but the card stays for this run";

    model.skipBaptism();
    EXPECT_FALSE(model.showsBaptismCard()) << "at once";
    room.settle();
    EXPECT_FALSE(model.showsBaptismCard());
    EXPECT_FALSE(model.reinviteGrantedThisSession());
    const auto skips = room.events("ev_baptism");
    ASSERT_EQ(skips.size(), 1U);
    EXPECT_EQ(skips[0].props, (std::map<std::string, std::string> { { "named", "false" } }));
    EXPECT_EQ(room.store->loadIdentity().baptismSkippedAt, room.now);
    room.now = room.now.addingSeconds(72 * 3600);
    model.refresh();
    room.settle();
    EXPECT_FALSE(model.showsBaptismCard()) << "never again: the flag is set";
}

TEST(RoomViewModel, VisitsLogOnceUntilTheyEnd)
{
    Room room;
    room.director->enqueue(CharacterKit::CeremonyID::milestone, std::nullopt);
    auto& model = room.make();
    model.hubOpened();
    model.hubOpened();
    room.settle();
    model.hubOpened();
    room.settle();
    auto opened = room.events("ev_hub_opened");
    ASSERT_EQ(opened.size(), 1U);
    EXPECT_EQ(opened[0].props, (std::map<std::string, std::string> { { "pending_count", "1" }, { "tab", "room" } }));
    EXPECT_EQ(room.roomOpened, 1);
    EXPECT_TRUE(model.ceremonies()->playingCeremony());

    model.ceremonies()->ceremonyFinished();
    model.visitEnded();
    EXPECT_FALSE(model.visitActive());
    model.hubOpened();
    room.settle();
    opened = room.events("ev_hub_opened");
    ASSERT_EQ(opened.size(), 2U);
    EXPECT_EQ(opened[1].props.at("pending_count"), "0");
    EXPECT_EQ(room.roomOpened, 2);
}

TEST(RoomViewModel, OneCeremonyPlaysTheOthersBecomeAwayLines)
{
    Room room;
    room.director->enqueue(CharacterKit::CeremonyID::milestone, std::nullopt); // id 1, a filler
    room.store->markCeremonyPlayed(1);
    room.director->enqueue(CharacterKit::CeremonyID::milestone, std::nullopt); // 2
    room.store->markCeremonyPlayed(2);
    room.director->enqueue(CharacterKit::CeremonyID::skinUnlock, "skin_scribe"); // 3
    room.director->enqueue(CharacterKit::CeremonyID::milestone, std::nullopt); // 4
    room.store->markCeremonyPlayed(4);
    room.director->enqueue(CharacterKit::CeremonyID::firstDictation, std::nullopt); // 5
    room.director->enqueue(CharacterKit::CeremonyID::milestone, std::nullopt); // 6
    room.store->markCeremonyPlayed(6);
    room.director->enqueue(CharacterKit::CeremonyID::milestone, std::nullopt); // 7
    auto& model = room.make();
    QSignalSpy playing(model.ceremonies(), &CorvelleUI::RoomCeremonies::playingCeremonyChanged);
    model.hubOpened();
    room.settle();
    ASSERT_TRUE(model.ceremonies()->playingCeremony());
    EXPECT_EQ(model.ceremonies()->playingCeremony()->id, 5);
    EXPECT_EQ(model.ceremonies()->playingCeremony()->cerID, "cer_first_dictation");
    EXPECT_EQ(room.takes, std::vector<std::string> { "bigHappyWake" });
    EXPECT_EQ(model.ceremonies()->awaySummaries(),
        (std::vector<std::string> { "a new coat waits in his closet.", "a little milestone passed." }));
    const auto pending = room.store->pendingCeremonies();
    ASSERT_EQ(pending.size(), 1U) << "3 and 7 are marked at once";
    EXPECT_EQ(pending[0].id, 5);
    EXPECT_EQ(playing.count(), 1);

    model.ceremonies()->refreshAwaySummaries();
    EXPECT_EQ(model.ceremonies()->playingCeremony()->id, 5) << "one at a time";
    model.ceremonies()->ceremonyFinished();
    EXPECT_FALSE(model.ceremonies()->playingCeremony());
    EXPECT_TRUE(room.store->pendingCeremonies().empty());
    EXPECT_EQ(model.ceremonies()->awaySummaries().size(), 2U) << "the lines stay until the next visit";
    model.ceremonies()->ceremonyFinished();
    EXPECT_EQ(playing.count(), 2) << "nothing playing, nothing happens";
}

TEST(RoomLabels, AwayLinesTakesAndHoldTimesFollowTheCeremonyKind)
{
    using CeremonyRow = AppCore::QueuedCeremony;
    struct Case {
        std::string cerID;
        std::optional<std::string> payload;
        std::string line;
        std::optional<std::string> take;
        double hold;
        double reducedHold;
    };
    for (const Case& c : {
             Case { "cer_first_dictation", std::nullopt, "his first work \u2014 kept safe.", "bigHappyWake", 4.0, 2.2 },
             Case { "cer_baptism", "Pip", "he took his name: Pip.", "happyWake", 4.0, 2.2 },
             Case { "cer_baptism", std::nullopt, "he took his name: his own.", "happyWake", 4.0, 2.2 },
             Case { "cer_founding", "skin_marble", "the Founding coat arrived \u2014 from day one, with him.", "wave",
                 3.5, 1.8 },
             Case { "cer_skin_unlock", "skin_scribe", "a new coat waits in his closet.", "wave", 3.5, 1.8 },
             Case { "cer_milestone", std::nullopt, "a little milestone passed.", std::nullopt, 3.0, 1.5 },
             Case { "cer_party", std::nullopt, "a little milestone passed.", std::nullopt, 3.0, 1.5 },
         }) {
        EXPECT_EQ(RoomLabels::awayLine(CeremonyRow { 1, c.cerID, c.payload, {} }), c.line) << c.cerID;
        const CorvelleUI::RoomPlayingCeremony playing { 1, c.cerID, c.payload };
        EXPECT_EQ(RoomLabels::takeFor(playing), c.take) << c.cerID;
        EXPECT_DOUBLE_EQ(playing.holdDuration(false), c.hold) << c.cerID;
        EXPECT_DOUBLE_EQ(playing.holdDuration(true), c.reducedHold) << c.cerID;
    }
}

TEST(RoomViewModel, ANewCoatsCeremonyDressesTheStageInIt)
{
    Room room;
    room.director->enqueue(CharacterKit::CeremonyID::skinUnlock, "skin_scribe");
    auto& model = room.make();
    EXPECT_EQ(model.shownSkinID(), QStringLiteral("skin_common"));
    QSignalSpy shown(&model, &RoomViewModel::shownSkinChanged);
    model.ceremonies()->refreshAwaySummaries();
    EXPECT_EQ(model.shownSkinID(), QStringLiteral("skin_scribe"));
    EXPECT_EQ(model.ceremonies()->ceremonySkinName(), QStringLiteral("Scribe"));
    model.ceremonies()->ceremonyFinished();
    EXPECT_EQ(model.shownSkinID(), QStringLiteral("skin_common"));
    EXPECT_EQ(shown.count(), 2);
}

TEST(RoomViewModel, NamingStoresLogsAndQueuesItsCeremonyOnlyTheFirstTime)
{
    Room room;
    room.store->saveRecording(take("d", Kind::dictation, 3, march(2)));
    auto& model = room.make();
    ASSERT_TRUE(model.showsBaptismCard());

    model.baptize(QStringLiteral("   "), false);
    room.settle();
    EXPECT_TRUE(room.baptized.empty()) << "spaces only: nothing called";
    room.refuseBaptism = true;
    model.baptize(QStringLiteral("Pip"), false);
    room.settle();
    EXPECT_TRUE(room.baptized.empty());
    EXPECT_TRUE(room.events("ev_baptism").empty());
    EXPECT_TRUE(room.store->pendingCeremonies().empty()) << "a refused name changes nothing";
    room.refuseBaptism = false;

    model.baptize(QStringLiteral("  Pip \n"), true);
    room.settle();
    EXPECT_EQ(room.baptized, std::vector<std::string> { "Pip" });
    EXPECT_EQ(room.baptismsReported, 1);
    const auto named = room.events("ev_baptism");
    ASSERT_EQ(named.size(), 1U);
    EXPECT_EQ(named[0].props, (std::map<std::string, std::string> {
                                  { "named", "true" }, { "name_len", "3" }, { "via_dice", "true" } }));
    ASSERT_TRUE(model.ceremonies()->playingCeremony()) << "the naming ceremony starts";
    EXPECT_EQ(model.ceremonies()->playingCeremony()->cerID, "cer_baptism");
    EXPECT_EQ(model.ceremonies()->playingCeremony()->payload, "Pip");
    EXPECT_EQ(room.takes, std::vector<std::string> { "happyWake" });
    EXPECT_EQ(model.name(), "Pip");
    EXPECT_FALSE(model.showsBaptismCard());

    model.ceremonies()->ceremonyFinished();
    model.baptize(QStringLiteral("Pippin"), false);
    room.settle();
    EXPECT_EQ(room.baptized.back(), "Pippin");
    EXPECT_EQ(room.events("ev_baptism").size(), 1U) << "a renaming logs nothing";
    EXPECT_FALSE(model.ceremonies()->playingCeremony()) << "and queues nothing";
    EXPECT_EQ(model.name(), "Pippin");
    EXPECT_EQ(room.baptismsReported, 1);
}

TEST(RoomViewModel, TheStageStateArrivesFromTheStreamAndStopsWithTheModel)
{
    Room room;
    std::function<void(const AppCore::CharacterState&)> deliver;
    auto services = room.services();
    services.stateStream = [&deliver](std::function<void(const AppCore::CharacterState&)> callback) {
        deliver = std::move(callback);
        return Support::Subscription();
    };
    auto model = RoomViewModel::create(services);
    room.settle();
    EXPECT_FALSE(model->stageState());
    EXPECT_TRUE(model->stageStateValue().isEmpty());
    const AppCore::CharacterState listening(AppCore::Activity::listening, AppCore::Mood::up, 0.5, 0.3);
    deliver(listening);
    EXPECT_EQ(model->stageState(), listening);
    EXPECT_EQ(model->stageStateValue().value("activity").toString(), QStringLiteral("listening"));
    model.reset();
    deliver(listening); // after the model is gone: dropped
}

TEST(RoomViewModel, ANewerRefreshWinsAndAWaitingVisitRunsOnceItPublishes)
{
    Room room;
    auto& model = room.make();
    room.store->saveRecording(take("d", Kind::dictation, 4, march(10)));
    model.hubOpened(); // refresh 1, with the visit's work waiting
    room.store->saveRecording(take("e", Kind::dictation, 6, march(10)));
    model.refresh(); // refresh 2
    QSignalSpy refreshed(&model, &RoomViewModel::refreshed);
    room.settle();
    EXPECT_EQ(refreshed.count(), 1) << "the older result is dropped";
    EXPECT_EQ(model.deck()->weekDashboard().weekWords, 10);
    EXPECT_EQ(room.events("ev_hub_opened").size(), 1U) << "the visit's work ran after the newer refresh";
}

TEST(RoomViewModel, ABlockedStoreLeavesTheUiThreadFree)
{
    // The store's read waits until the test lets it go; refresh returns meanwhile.
    class GatedStore : public Store::IdentityStore {
    public:
        std::mutex mutex;
        std::condition_variable changed;
        bool entered = false;
        bool open = false;
        AppCore::GhostIdentityRow loadIdentity() override
        {
            std::unique_lock lock(mutex);
            entered = true;
            changed.notify_all();
            changed.wait(lock, [this] { return open; });
            AppCore::GhostIdentityRow row;
            row.equippedSkinID = "skin_frost";
            return row;
        }
        void saveIdentity(const IdentityChange&) override { }
    };
    Room room;
    auto gate = std::make_shared<GatedStore>();
    auto services = room.services();
    services.identity = gate;
    auto pool = std::make_shared<Support::ThreadPoolExecutor>(2);
    services.executor = pool;
    const auto uiThread = std::this_thread::get_id();
    auto model = RoomViewModel::create(services);
    {
        std::unique_lock lock(gate->mutex);
        gate->changed.wait(lock, [&gate] { return gate->entered; });
    }
    EXPECT_EQ(std::this_thread::get_id(), uiThread) << "create returned while the store is blocked";
    EXPECT_EQ(room.main->drain(), 0U);
    EXPECT_EQ(model->stageSkinID(), "skin_common");
    {
        std::lock_guard lock(gate->mutex);
        gate->open = true;
    }
    gate->changed.notify_all();
    while (model->publishedRefreshes() == 0) {
        room.main->drain();
        std::this_thread::yield();
    }
    EXPECT_EQ(model->stageSkinID(), "skin_frost");
}

TEST(RoomViewModel, AStoreThatBlocksForTwoSecondsKeepsTheUiThreadTurningWhileTheRoomRefreshes)
{
    // The identity read takes two seconds; the UI thread's loop runs a probe every 10 ms meanwhile.
    class SlowIdentityStore : public Store::IdentityStore {
    public:
        AppCore::GhostIdentityRow loadIdentity() override
        {
            std::this_thread::sleep_for(std::chrono::seconds(2));
            AppCore::GhostIdentityRow row;
            row.equippedSkinID = "skin_frost";
            return row;
        }
        void saveIdentity(const IdentityChange&) override { }
    };
    const CorvelleUITesting::ProbeApplication application;
    Room room;
    room.store->saveRecording(take("d", Kind::dictation, 42, march(10)));
    auto services = room.services();
    services.identity = std::make_shared<SlowIdentityStore>();
    services.executor = std::make_shared<Support::ThreadPoolExecutor>(2);
    services.mainQueue = std::make_shared<EventLoopQueue>();
    auto model = RoomViewModel::create(services);
    EXPECT_EQ(model->publishedRefreshes(), 0) << "create returned before the store answered";

    const auto run = CorvelleUITesting::runWithProbe(
        [&model] { return model->publishedRefreshes() > 0; }, std::chrono::milliseconds(10));
    ASSERT_TRUE(run.finished) << "the refresh never published";
    EXPECT_GE(run.elapsed, std::chrono::milliseconds(1990)) << "the store really held the refresh";
    EXPECT_LE(run.worstLateness, std::chrono::milliseconds(50))
        << "the probe was held up " << run.worstAt.count() << " ms into the run";
    EXPECT_EQ(model->stageSkinID(), "skin_frost");
    EXPECT_EQ(model->deck()->weekDashboard().weekWords, 42);
}
