// The dashboard tab's model: its phases and the newest load winning, the eight weeks counted
// back from the reference day, the people's rows and the user's own counts, and the texts and
// shapes its view draws.

#include <gtest/gtest.h>

#include <deque>
#include <limits>
#include <mutex>
#include <variant>

#include "CorvelleUI/Channels/ChannelModelFixture.h"
#include "CorvelleUI/Channels/Dashboard/ChannelDashboardViewModel.h"
#include "CorvelleUI/Channels/Dashboard/DashboardCharts.h"

namespace {

using namespace ChannelModelTesting;
using CorvelleUI::ChannelDashboardViewModel;
using CorvelleUI::ChannelDateFormatter;
using CorvelleUI::ChannelMemberDisplay;
using CorvelleUI::DashboardBarLayout;
using Phase = ChannelDashboardViewModel::Phase;
using PersonRow = ChannelDashboardViewModel::PersonRow;
using PersonMetric = DashboardSnapshot::PersonMetric;

// Each dashboard call takes the next scripted answer at the moment it runs: a snapshot or a
// failure.
class DashboardService final : public ChannelsService {
public:
    using Answer = std::variant<DashboardSnapshot, std::exception_ptr>;
    std::mutex mutex;
    std::deque<Answer> answers;
    std::vector<std::string> requested;

    // Nothing else is asked of this service.
    ChannelsIdentity currentIdentity(std::stop_token) override { return { "token-a", "u-ana", "ana@example.com" }; }
    std::vector<Channel> listChannels(std::stop_token) override { return {}; }
    Channel createChannel(const std::string&, std::stop_token) override { throw ChannelsError::server("unused"); }
    std::vector<ChannelMember> listMembers(const std::string&, std::stop_token) override { return {}; }
    std::optional<ProfileLookup> lookupProfileByEmail(const std::string&, std::stop_token) override
    {
        return std::nullopt;
    }
    ChannelMember addMember(const std::string&, const std::string&, std::stop_token) override
    {
        throw ChannelsError::server("unused");
    }
    ChannelMember addSelfAsOwner(const std::string&, std::stop_token) override
    {
        throw ChannelsError::server("unused");
    }
    std::vector<ChannelMessage> listMessages(const std::string&, std::stop_token) override { return {}; }
    ChannelMessage postMessage(const std::string&, const std::string&, std::stop_token) override
    {
        throw ChannelsError::server("unused");
    }
    std::vector<ChannelTask> listTasks(const std::string&, std::stop_token) override { return {}; }
    ChannelTask createTask(const std::string&, const std::string&, ChannelTaskStatus, std::optional<std::int64_t>,
        const OptionalText&, std::int64_t, std::stop_token) override
    {
        throw ChannelsError::server("unused");
    }
    ChannelTask updateTask(const std::string&, const TaskPatch&, std::stop_token) override
    {
        throw ChannelsError::server("unused");
    }

    DashboardSnapshot dashboard(const std::string& channelID, std::stop_token) override
    {
        Answer answer;
        {
            std::lock_guard lock(mutex);
            requested.push_back(channelID);
            if (answers.empty()) {
                throw ChannelsError::server("nothing scripted");
            }
            answer = answers.front();
            answers.pop_front();
        }
        if (const auto* failure = std::get_if<std::exception_ptr>(&answer)) {
            std::rethrow_exception(*failure);
        }
        return std::get<DashboardSnapshot>(answer);
    }
};

std::exception_ptr policyOffError()
{
    return std::make_exception_ptr(ChannelsError(ChannelsError::Kind::dashboardOff));
}
std::exception_ptr serverError()
{
    return std::make_exception_ptr(ChannelsError::server("boom"));
}
std::exception_ptr foreignError()
{
    return std::make_exception_ptr(std::runtime_error("socket closed"));
}

Support::Date at(const char* iso)
{
    return *Support::Date::parseIso8601(iso);
}

struct DashboardFixture : ModelFixture {
    std::shared_ptr<DashboardService> dashboards = std::make_shared<DashboardService>();
    Support::Calendar utc = Support::Calendar::named("UTC");
    // A Wednesday: its week starts on Monday 2024-05-06.
    Support::Date reference = at("2024-05-08T09:00:00Z");

    std::shared_ptr<ChannelDashboardViewModel> make(
        std::optional<DashboardSnapshot> seed = std::nullopt, bool startsPolicyOff = false, bool withService = true)
    {
        auto& context = contexts.make(Channel { .id = "c1", .name = "design" },
            withService ? std::shared_ptr<ChannelsService>(dashboards) : nullptr, runtime());
        auto model = std::make_shared<ChannelDashboardViewModel>(
            context, reference, utc, ChannelDateFormatter("yyyy-MM-dd", utc), std::move(seed), startsPolicyOff);
        return model;
    }
};

DashboardSnapshot figures(std::int64_t meetings)
{
    return DashboardSnapshot { .meetingsTotal = meetings };
}

// --- Construction and loading ---------------------------------------------------------------

TEST(ChannelDashboardViewModel, StartsIdleLoadedFromASeedOrInPolicyOffWhichIgnoresTheSeed)
{
    DashboardFixture f;
    const auto idle = f.make();
    EXPECT_EQ(idle->phase(), Phase::idle);
    EXPECT_FALSE(idle->snapshot().has_value());
    EXPECT_EQ(idle->refreshEpoch(), 0);

    const auto seeded = f.make(figures(4));
    EXPECT_EQ(seeded->phase(), Phase::loaded);
    EXPECT_EQ(seeded->snapshot()->meetingsTotal, 4);

    const auto off = f.make(figures(4), true);
    EXPECT_EQ(off->phase(), Phase::policyOff);
    EXPECT_FALSE(off->snapshot().has_value());
}

TEST(ChannelDashboardViewModel, EachAnswerOfALoadEndsInItsPhase)
{
    struct Case {
        const char* name;
        std::optional<DashboardSnapshot> shown;
        DashboardService::Answer answer;
        Phase whileLoading;
        Phase after;
        std::optional<std::int64_t> meetingsAfter;
    };
    const std::vector<Case> cases {
        { "first success", std::nullopt, figures(7), Phase::loading, Phase::loaded, 7 },
        { "first refusal", std::nullopt, policyOffError(), Phase::loading, Phase::policyOff, std::nullopt },
        { "first failure", std::nullopt, serverError(), Phase::loading, Phase::failed, std::nullopt },
        { "non-channel failure", std::nullopt, foreignError(), Phase::loading, Phase::failed, std::nullopt },
        { "refresh success", figures(2), figures(9), Phase::loaded, Phase::loaded, 9 },
        { "refresh failure keeps the numbers", figures(2), serverError(), Phase::loaded, Phase::failed, 2 },
        { "refresh refusal clears them", figures(2), policyOffError(), Phase::loaded, Phase::policyOff, std::nullopt },
    };
    for (const auto& c : cases) {
        DashboardFixture f;
        f.dashboards->answers.push_back(c.answer);
        const auto model = f.make(c.shown);
        model->load();
        EXPECT_EQ(model->phase(), c.whileLoading) << c.name;
        EXPECT_EQ(model->refreshEpoch(), 1) << c.name;
        f.settle();
        EXPECT_EQ(model->phase(), c.after) << c.name;
        ASSERT_EQ(model->snapshot().has_value(), c.meetingsAfter.has_value()) << c.name;
        if (c.meetingsAfter) {
            EXPECT_EQ(model->snapshot()->meetingsTotal, *c.meetingsAfter) << c.name;
        }
        EXPECT_EQ(f.dashboards->requested, std::vector<std::string> { "c1" }) << c.name;
    }
}

TEST(ChannelDashboardViewModel, AfterPolicyOffOrAFailedFirstLoadTheNextLoadShowsLoadingAgain)
{
    for (const auto& first : { policyOffError(), serverError() }) {
        DashboardFixture f;
        f.dashboards->answers = { first, figures(3) };
        const auto model = f.make();
        model->load();
        f.settle();
        model->load();
        EXPECT_EQ(model->phase(), Phase::loading);
        f.settle();
        EXPECT_EQ(model->phase(), Phase::loaded);
        EXPECT_EQ(model->snapshot()->meetingsTotal, 3);
    }
}

TEST(ChannelDashboardViewModel, OnlyTheNewestLoadStoresItsAnswerWhateverOrderTheyArriveIn)
{
    struct Case {
        const char* name;
        // What the older load's answer is; the newer load answers 20 meetings.
        DashboardService::Answer older;
    };
    const std::vector<Case> cases {
        { "an older snapshot", figures(10) },
        { "an older refusal", policyOffError() },
        { "an older failure", serverError() },
    };
    for (const auto& c : cases) {
        DashboardFixture f;
        const auto model = f.make();
        model->load();
        model->load();
        EXPECT_EQ(model->refreshEpoch(), 2);
        // The newer request reaches the backend first and its answer lands first.
        f.dashboards->answers = { figures(20), c.older };
        ASSERT_TRUE(f.executor->runNewest());
        f.drainMain();
        EXPECT_EQ(model->phase(), Phase::loaded) << c.name;
        EXPECT_EQ(model->snapshot()->meetingsTotal, 20) << c.name;
        // The overtaken one lands last and changes nothing.
        ASSERT_TRUE(f.executor->runNext());
        f.drainMain();
        EXPECT_EQ(model->phase(), Phase::loaded) << c.name;
        ASSERT_TRUE(model->snapshot().has_value()) << c.name;
        EXPECT_EQ(model->snapshot()->meetingsTotal, 20) << c.name;
    }
}

TEST(ChannelDashboardViewModel, WithoutAServiceALoadDoesNothing)
{
    DashboardFixture f;
    const auto model = f.make(std::nullopt, false, false);
    model->load();
    f.settle();
    EXPECT_EQ(model->phase(), Phase::idle);
    EXPECT_EQ(model->refreshEpoch(), 0);
    EXPECT_TRUE(f.dashboards->requested.empty());
}

TEST(ChannelDashboardViewModel, AModelGoneBeforeItsAnswerIsLeftAlone)
{
    DashboardFixture f;
    f.dashboards->answers = { figures(1) };
    auto model = f.make();
    model->load();
    model.reset();
    f.settle();
    EXPECT_EQ(f.dashboards->requested.size(), 1u);
}

TEST(ChannelDashboardViewModel, TheFaceFollowsThePhaseAndAnIdleTabShowsTheSpinner)
{
    DashboardFixture f;
    EXPECT_EQ(f.make()->face(), "loading");
    EXPECT_EQ(f.make(figures(1))->face(), "loaded");
    EXPECT_EQ(f.make(std::nullopt, true)->face(), "policyOff");
    f.dashboards->answers = { serverError() };
    const auto failed = f.make();
    failed->load();
    f.settle();
    EXPECT_EQ(failed->face(), "failed");
}

// --- Weeks ------------------------------------------------------------------------------------

TEST(ChannelDashboardViewModel, WeekCountsSumEachWeeksEntriesAndIgnoreWeeksOutsideTheEight)
{
    struct Case {
        const char* name;
        std::optional<DashboardSnapshot> snapshot;
        std::vector<std::int64_t> counts;
    };
    using Week = DashboardSnapshot::WeeklyPoint;
    const std::vector<Case> cases {
        { "no snapshot", std::nullopt, { 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "oldest and current", DashboardSnapshot { .meetingsWeekly = { { "2024-03-18", 2 }, { "2024-05-06", 5 } } },
            { 2, 0, 0, 0, 0, 0, 0, 5 } },
        { "same key twice",
            DashboardSnapshot { .meetingsWeekly = { Week { "2024-04-29", 1 }, Week { "2024-04-29", 3 } } },
            { 0, 0, 0, 0, 0, 0, 4, 0 } },
        { "too old, not a Monday, unreadable",
            DashboardSnapshot { .meetingsWeekly = { { "2024-03-11", 9 }, { "2024-05-07", 9 }, { "week 19", 9 } } },
            { 0, 0, 0, 0, 0, 0, 0, 0 } },
    };
    for (const auto& c : cases) {
        DashboardFixture f;
        const auto model = c.snapshot ? f.make(c.snapshot) : f.make();
        EXPECT_EQ(model->weekCounts(), c.counts) << c.name;
    }
}

// --- Derived values ---------------------------------------------------------------------------

TEST(ChannelDashboardViewModel, EmptyMeansNoMeetingsSidesHoursOrOpenAndDoneTasks)
{
    struct Case {
        const char* name;
        std::optional<DashboardSnapshot> snapshot;
        bool empty;
    };
    const std::vector<Case> cases {
        { "no snapshot", std::nullopt, false },
        { "all zero", DashboardSnapshot {}, true },
        { "time saved and overdue do not count",
            DashboardSnapshot { .timeSavedHours = 3, .tasksOverdue = 2, .tasksBornFromCalls = 4 }, true },
        { "a little transcribed", DashboardSnapshot { .hoursTranscribed = 0.05 }, false },
        { "one meeting", DashboardSnapshot { .meetingsTotal = 1 }, false },
        { "one side", DashboardSnapshot { .sidesShared = 1 }, false },
        { "one open", DashboardSnapshot { .tasksOpen = 1 }, false },
        { "one done", DashboardSnapshot { .tasksDone = 1 }, false },
    };
    for (const auto& c : cases) {
        DashboardFixture f;
        const auto model = c.snapshot ? f.make(c.snapshot) : f.make();
        EXPECT_EQ(model->isEmpty(), c.empty) << c.name;
    }
}

TEST(ChannelDashboardViewModel, PerPersonShowsOnlyForTheWholeChannelsScope)
{
    DashboardFixture f;
    EXPECT_TRUE(f.make()->showsPerPerson());
    EXPECT_TRUE(f.make(DashboardSnapshot { .scope = "all" })->showsPerPerson());
    EXPECT_FALSE(f.make(DashboardSnapshot { .scope = "self" })->showsPerPerson());
    EXPECT_FALSE(f.make(DashboardSnapshot { .scope = "All" })->showsPerPerson());
}

TEST(ChannelDashboardViewModel, PersonRowsNameMembersByAddressOrInitialsAndStrangersByTheirIDsStart)
{
    DashboardFixture f;
    const auto model = f.make(DashboardSnapshot { .perPerson = {
                                                      { .userID = "u-ben", .open = 3, .done = 1, .overdue = 0 },
                                                      { .userID = "u-carol", .open = 0, .done = 2, .overdue = 1 },
                                                      { .userID = "a1b2c3d4-e5f6", .open = 1 },
                                                      { .userID = "\u00e9t\u00e9-zo\u00e9-42", .done = 4 },
                                                  } });
    EXPECT_TRUE(f.make()->personRows().empty());
    // Without a provider, everyone is a stranger.
    EXPECT_EQ(model->personRows()[0].name, "u-ben");
    model->displayProvider = [](const std::string& userID) -> std::optional<ChannelMemberDisplay> {
        if (userID == "u-ben") {
            return ChannelMemberDisplay { "u-ben", "ben.stone@example.com", "member" };
        }
        if (userID == "u-carol") {
            return ChannelMemberDisplay { "u-carol", std::nullopt, "admin" };
        }
        return std::nullopt;
    };
    const std::vector<PersonRow> expected {
        { "u-ben", "ben.stone@example.com", "BS", 3, 1, 0 },
        { "u-carol", "UC", "UC", 0, 2, 1 },
        { "a1b2c3d4-e5f6", "a1b2c3d4", "A1", 1, 0, 0 },
        // Eight characters, not eight bytes.
        { "\u00e9t\u00e9-zo\u00e9-42", "\u00e9t\u00e9-zo\u00e9-", "\u00c9T", 0, 4, 0 },
    };
    EXPECT_EQ(model->personRows(), expected);
    EXPECT_EQ(CorvelleUI::ChannelDashboardCopy::personAccessibleLabel({ "u-ops", "ops", "OP", 3, 1, 0 }),
        "ops: 3 open, 1 done, 0 overdue");
}

TEST(ChannelDashboardViewModel, OwnMetricIsTheUsersRowElseTheFirstElseZeros)
{
    const std::vector<PersonMetric> people { { "u-ben", 1, 2, 3 }, { "u-ana", 4, 5, 6 } };
    struct Case {
        const char* name;
        std::optional<std::string> me;
        bool provider;
        std::optional<DashboardSnapshot> snapshot;
        PersonMetric own;
    };
    const std::vector<Case> cases {
        { "my row", "u-ana", true, DashboardSnapshot { .perPerson = people }, { "u-ana", 4, 5, 6 } },
        { "no row of mine", "u-zed", true, DashboardSnapshot { .perPerson = people }, { "u-ben", 1, 2, 3 } },
        { "no id", std::nullopt, true, DashboardSnapshot { .perPerson = people }, { "u-ben", 1, 2, 3 } },
        { "no provider", std::nullopt, false, DashboardSnapshot { .perPerson = people }, { "u-ben", 1, 2, 3 } },
        { "nobody", "u-ana", true, DashboardSnapshot {}, { "u-ana", 0, 0, 0 } },
        { "no snapshot", "u-ana", true, std::nullopt, { "u-ana", 0, 0, 0 } },
        { "no snapshot, no id", std::nullopt, true, std::nullopt, { "", 0, 0, 0 } },
    };
    for (const auto& c : cases) {
        DashboardFixture f;
        const auto model = c.snapshot ? f.make(c.snapshot) : f.make();
        if (c.provider) {
            model->myUserIDProvider = [me = c.me] { return me; };
        }
        EXPECT_EQ(model->ownMetric(), c.own) << c.name;
    }
}

// --- Texts and shapes -------------------------------------------------------------------------

TEST(ChannelDashboardViewModel, StatCardsGroupTheNumbersOnScreenAndReadThemPlain)
{
    DashboardFixture f;
    const auto model = f.make(DashboardSnapshot {
        .meetingsTotal = 12000, .sidesShared = 1234, .hoursTranscribed = 12.04, .timeSavedHours = 3.75 });
    const auto cards = model->property("statCards").toList();
    ASSERT_EQ(cards.size(), 4);
    struct Expected {
        const char* identifier;
        const char* value;
        const char* label;
        const char* help;
        const char* accessible;
    };
    const std::vector<Expected> expected {
        { "channel-dashboard-stat-meetings", "12,000", "Meetings", "", "Meetings: 12000" },
        { "channel-dashboard-stat-sides", "1,234", "Sides shared", "", "Sides shared: 1234" },
        { "channel-dashboard-stat-hours", "12h", "Hours transcribed", "", "Hours transcribed: 12h" },
        { "channel-dashboard-stat-time-saved", "3.8h", "Time saved", "Estimated at 30% of transcribed time.",
            "Time saved: 3.8h. Estimated at 30% of transcribed time." },
    };
    for (qsizetype i = 0; i < cards.size(); ++i) {
        const auto card = cards[i].toMap();
        const auto& want = expected[static_cast<std::size_t>(i)];
        EXPECT_EQ(card.value("identifier").toString().toStdString(), want.identifier);
        EXPECT_EQ(card.value("value").toString().toStdString(), want.value) << want.identifier;
        EXPECT_EQ(card.value("label").toString().toStdString(), want.label) << want.identifier;
        EXPECT_EQ(card.value("help").toString().toStdString(), want.help) << want.identifier;
        EXPECT_EQ(card.value("accessibleLabel").toString().toStdString(), want.accessible) << want.identifier;
    }
}

TEST(ChannelDashboardViewModel, ChipsCarryTheirTextsTintsAndIdentifiers)
{
    DashboardFixture f;
    const auto model = f.make(DashboardSnapshot { .meetingsByType = { { "Design review", 1 }, { "Standup", 1200 } },
        .tasksOpen = 1200,
        .tasksDone = 2,
        .tasksOverdue = 0,
        .perPerson = { { .userID = "u-ben", .open = 1, .done = 0, .overdue = 2 } } });
    const auto texts = [](const QVariantList& chips, const char* field) {
        std::vector<std::string> values;
        for (const auto& chip : chips) {
            values.push_back(chip.toMap().value(field).toString().toStdString());
        }
        return values;
    };
    const auto totals = model->property("totalChips").toList();
    EXPECT_EQ(texts(totals, "text"), (std::vector<std::string> { "1200 open", "2 done", "0 overdue" }));
    EXPECT_EQ(texts(totals, "tint"), (std::vector<std::string> { "royal", "secondary", "tertiary" }));
    EXPECT_EQ(texts(totals, "identifier"),
        (std::vector<std::string> {
            "channel-dashboard-chip-open", "channel-dashboard-chip-done", "channel-dashboard-chip-overdue" }));
    const auto person = model->property("personRows").toList().at(0).toMap();
    EXPECT_EQ(person.value("identifier").toString(), QStringLiteral("channel-dashboard-person-u-ben"));
    const auto personChips = person.value("chips").toList();
    EXPECT_EQ(texts(personChips, "tint"), (std::vector<std::string> { "royal", "secondary", "alarm" }));
    EXPECT_EQ(texts(personChips, "identifier"),
        (std::vector<std::string> { "channel-dashboard-chip-person-u-ben-open",
            "channel-dashboard-chip-person-u-ben-done", "channel-dashboard-chip-person-u-ben-overdue" }));
    EXPECT_EQ(texts(model->property("ownChips").toList(), "identifier"),
        (std::vector<std::string> { "channel-dashboard-chip-own-open", "channel-dashboard-chip-own-done",
            "channel-dashboard-chip-own-overdue" }));
    const auto types = model->property("typeChips").toList();
    EXPECT_EQ(texts(types, "countText"), (std::vector<std::string> { "1", "1200" }));
    EXPECT_EQ(texts(types, "accessibleLabel"),
        (std::vector<std::string> { "Design review: 1 meetings", "Standup: 1200 meetings" }));
}

} // namespace
