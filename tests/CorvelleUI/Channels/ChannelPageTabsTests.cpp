// A channel page's six tab models: made once, seeded or new, wired to the page weakly; the two
// role tests; the report composer and the catch-up of scheduled reports.

#include <gtest/gtest.h>

#include <thread>

#include <QSignalSpy>

#include "CorvelleUI/Channels/Agenda/ChannelAgendaViewModel.h"
#include "CorvelleUI/Channels/Calls/ChannelCallsViewModel.h"
#include "CorvelleUI/Channels/ChannelModelFixture.h"
#include "CorvelleUI/Channels/ChannelPageShell.h"
#include "CorvelleUI/Channels/ChannelPageViewModel.h"
#include "CorvelleUI/Channels/Chat/ChannelChatFeedModel.h"
#include "CorvelleUI/Channels/Chat/ChannelChatViewModel.h"
#include "CorvelleUI/Channels/Dashboard/ChannelDashboardViewModel.h"
#include "CorvelleUI/Channels/Overview/ChannelOverviewViewModel.h"
#include "CorvelleUI/Channels/Reports/ChannelReportGenerator.h"
#include "CorvelleUI/Channels/Reports/ChannelReportsViewModel.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsViewModel.h"
#include "Support/Clock.h"

namespace {

using namespace ChannelModelTesting;
using CorvelleUI::ChannelAgendaViewModel;
using CorvelleUI::ChannelCallsViewModel;
using CorvelleUI::ChannelDashboardViewModel;
using CorvelleUI::ChannelMemberDisplay;
using CorvelleUI::ChannelOverviewMode;
using CorvelleUI::ChannelPageViewModel;
using CorvelleUI::ChannelsLoadPhase;
using CorvelleUI::ChannelSubTab;
using CorvelleUI::ReportPeriodOption;

const std::string tabsMe = "u-ana";

struct TabsFixture : ModelFixture {
    Channel channel { .id = "c1", .ownerID = tabsMe, .name = "design", .dashboardPolicy = "all" };
    std::shared_ptr<Support::ManualClock> clock
        = std::make_shared<Support::ManualClock>(*Support::Date::parseIso8601("2024-05-08T09:00:00Z"));
    std::optional<ChannelsIdentity> identity = ChannelsIdentity { "token-a", tabsMe, "ana@example.com" };
    std::vector<ChannelMember> members { ChannelMember {
                                             .channelID = "c1", .userID = tabsMe, .role = ChannelRole::owner },
        ChannelMember { .channelID = "c1", .userID = "u-bo" } };
    std::shared_ptr<ChannelPageViewModel> page;

    void build(ChannelPageViewModel::Seeds seeds = {})
    {
        seeds.members = members;
        service->members = members;
        auto run = runtime();
        run.clock = clock;
        page = ChannelPageViewModel::create(channel, service, identity, std::move(seeds), run);
        page->callbacks = callbacks();
    }
};

// --- The getters ------------------------------------------------------------------------------

TEST(ChannelPageTabs, EachGetterMakesItsModelOnceAndHandsOutTheSameInstance)
{
    TabsFixture f;
    f.build();
    struct Case {
        const char* tab;
        std::function<QObject*(ChannelPageViewModel&)> get;
    };
    const std::vector<Case> cases {
        { "overview", [](ChannelPageViewModel& p) -> QObject* { return p.overviewViewModel().get(); } },
        { "agenda", [](ChannelPageViewModel& p) -> QObject* { return p.agendaViewModel().get(); } },
        { "calls", [](ChannelPageViewModel& p) -> QObject* { return p.callsViewModel().get(); } },
        { "dashboard", [](ChannelPageViewModel& p) -> QObject* { return p.dashboardViewModel().get(); } },
        { "reports", [](ChannelPageViewModel& p) -> QObject* { return p.reportsViewModel().get(); } },
        { "settings", [](ChannelPageViewModel& p) -> QObject* { return p.settingsViewModel().get(); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        auto* first = c.get(*f.page);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(c.get(*f.page), first);
        EXPECT_EQ(first->property("phase").toInt(), static_cast<int>(ChannelsLoadPhase::idle));
    }
    EXPECT_EQ(f.executor->pending(), 0u) << "no tab loads by itself";
    EXPECT_TRUE(f.service->takeCalls().empty());
}

TEST(ChannelPageTabs, NewModelsStartWithThePagesValuesAndEmptySeeds)
{
    TabsFixture f;
    f.build();
    const auto now = *Support::Date::parseIso8601("2024-05-08T09:00:00Z");

    const auto overview = f.page->overviewViewModel();
    EXPECT_EQ(overview->channel().id, "c1");
    EXPECT_EQ(overview->service(), f.service);
    EXPECT_EQ(overview->mode(), ChannelOverviewMode::preview);
    EXPECT_EQ(overview->draft(), "");
    EXPECT_FALSE(overview->hasLoaded());

    const auto agenda = f.page->agendaViewModel();
    EXPECT_EQ(agenda->referenceNow(), now);
    EXPECT_EQ(agenda->members(), f.page->context().memberDisplays());
    EXPECT_EQ(agenda->isAdmin(), f.page->canManage());
    EXPECT_TRUE(agenda->meetings().empty());
    EXPECT_FALSE(agenda->googleConnected());
    EXPECT_EQ(agenda->contactSearch()->nextPageToken(), std::nullopt);

    const auto calls = f.page->callsViewModel();
    EXPECT_TRUE(calls->sessions().empty());
    EXPECT_TRUE(calls->contributorsBySession().empty());
    EXPECT_FALSE(calls->enrich()) << "the page was handed no analysis";
    EXPECT_TRUE(calls->onReanalyzeSession) << "the tab re-analyses by itself until its owner says otherwise";

    const auto dashboard = f.page->dashboardViewModel();
    EXPECT_EQ(dashboard->referenceNow(), now);
    EXPECT_EQ(dashboard->snapshot(), std::nullopt);
    EXPECT_EQ(dashboard->refreshEpoch(), 0);
    EXPECT_TRUE(dashboard->showsPerPerson());
    EXPECT_EQ(dashboard->weekKeyFormat().pattern(), "yyyy-MM-dd");

    const auto reports = f.page->reportsViewModel();
    EXPECT_EQ(reports->generator().selectedPeriod(), ReportPeriodOption::thisWeek);
    EXPECT_EQ(reports->generator().selectedKitID(), std::nullopt);
    EXPECT_FALSE(reports->generator().isGenerating());
    EXPECT_FALSE(reports->generator().showingGenerateForm());
    EXPECT_EQ(reports->generator().error(), std::nullopt);
    EXPECT_TRUE(reports->reports().empty() && reports->kits().empty());

    const auto settings = f.page->settingsViewModel();
    EXPECT_EQ(settings->identity()->userID, tabsMe);
    EXPECT_EQ(settings->emailByUserID(), (std::map<std::string, std::string> { { tabsMe, "ana@example.com" } }));
    EXPECT_TRUE(settings->membersEditor()->invitesEditor()->invites().empty()
        && settings->meetingTypesEditor()->meetingTypes().empty() && settings->lensesEditor()->lenses().empty());
}

TEST(ChannelPageTabs, EveryTabReadsTheChannelItsServiceAndTheUserFromThePagesContext)
{
    TabsFixture f;
    f.build();
    struct Case {
        const char* tab;
        std::function<const Channel&(ChannelPageViewModel&)> channel;
        std::function<const std::shared_ptr<ChannelsService>&(ChannelPageViewModel&)> service;
    };
    const std::vector<Case> cases {
        { "overview", [](ChannelPageViewModel& p) -> const Channel& { return p.overviewViewModel()->channel(); },
            [](ChannelPageViewModel& p) -> const std::shared_ptr<ChannelsService>& { return p.overviewViewModel()->service(); } },
        { "agenda", [](ChannelPageViewModel& p) -> const Channel& { return p.agendaViewModel()->channel(); },
            [](ChannelPageViewModel& p) -> const std::shared_ptr<ChannelsService>& { return p.agendaViewModel()->service(); } },
        { "calls", [](ChannelPageViewModel& p) -> const Channel& { return p.callsViewModel()->channel(); },
            [](ChannelPageViewModel& p) -> const std::shared_ptr<ChannelsService>& { return p.callsViewModel()->service(); } },
        { "dashboard", [](ChannelPageViewModel& p) -> const Channel& { return p.dashboardViewModel()->channel(); },
            [](ChannelPageViewModel& p) -> const std::shared_ptr<ChannelsService>& { return p.dashboardViewModel()->service(); } },
        { "reports", [](ChannelPageViewModel& p) -> const Channel& { return p.reportsViewModel()->channel(); },
            [](ChannelPageViewModel& p) -> const std::shared_ptr<ChannelsService>& { return p.reportsViewModel()->service(); } },
    };
    // A rename stored through the settings tab reaches every other tab already made.
    for (const auto& c : cases) {
        c.channel(*f.page);
    }
    auto renamed = f.channel;
    renamed.name = "design-review";
    f.page->settingsViewModel()->onChannelChanged(renamed);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        EXPECT_EQ(&c.channel(*f.page), &f.page->context().channel());
        EXPECT_EQ(c.channel(*f.page).name, "design-review");
        EXPECT_EQ(&c.service(*f.page), &f.page->context().service());
    }
    EXPECT_EQ(&f.page->overviewViewModel()->identity(), &f.page->context().identity());
    EXPECT_EQ(&f.page->agendaViewModel()->identity(), &f.page->context().identity());
    EXPECT_EQ(f.page->agendaViewModel()->identity()->userID, tabsMe);
    EXPECT_EQ(&f.page->callsViewModel()->runtime(), &f.page->context().runtime());
    EXPECT_EQ(f.page->reportsViewModel()->runtime().clock, f.clock);
    EXPECT_EQ(f.page->dashboardViewModel()->runtime().executor, f.executor);
}

TEST(ChannelPageTabs, ASeededCallsModelIsTheOneHandedOutWithAllSevenCallbacksSet)
{
    TabsFixture f;
    auto seeded = std::make_shared<ChannelCallsViewModel>(f.contexts.make(Channel { .id = "c1" }, nullptr), nullptr,
        std::vector<CallSession> { CallSession { .id = "s1", .channelID = "c1" } }, std::vector<MeetingType> {},
        std::map<std::string, std::vector<ChannelRecording>> {});
    f.build({ .seededCalls = seeded });
    const auto calls = f.page->callsViewModel();
    EXPECT_EQ(calls, seeded);
    EXPECT_TRUE(calls->rosterProvider && calls->displayProvider && calls->myUserIDProvider && calls->isAdminProvider
        && calls->membersProvider && calls->onOpenSessionChanged && calls->onSchedule);
    EXPECT_EQ(calls->phase(), ChannelsLoadPhase::loaded) << "seeded sessions are a loaded tab";
    EXPECT_EQ(calls->myUserIDProvider(), tabsMe);
}

TEST(ChannelPageTabs, TheOverviewsSeededEmailsHoldExactlyTheIdentitysAddress)
{
    for (const bool signedIn : { true, false }) {
        SCOPED_TRACE(signedIn);
        TabsFixture f;
        if (!signedIn) {
            f.identity.reset();
        }
        f.build();
        const auto expected = signedIn ? std::map<std::string, std::string> { { tabsMe, "ana@example.com" } }
                                       : std::map<std::string, std::string> {};
        EXPECT_EQ(f.page->overviewViewModel()->seededEmails(), expected);
    }
}

TEST(ChannelPageTabs, TheAgendaGetsOnlyTheServicesThePageHas)
{
    TabsFixture f;
    f.build();
    EXPECT_FALSE(f.page->agendaViewModel()->scheduler.has_value());
    EXPECT_FALSE(f.page->agendaViewModel()->contactsProvider.has_value());
    EXPECT_FALSE(f.page->agendaViewModel()->googleConnectedProvider);

    TabsFixture g;
    g.build();
    int created = 0;
    g.page->callbacks.calendarScheduler = CorvelleUI::AgendaCalendarScheduling {
        .createEvent =
            [&](const CorvelleUI::AgendaCalendarEvent&, std::stop_token) {
                ++created;
                return std::pair<std::string, std::optional<std::string>>("e1", std::nullopt);
            },
    };
    g.page->callbacks.googleConnected = [] { return true; };
    const auto agenda = g.page->agendaViewModel();
    ASSERT_TRUE(agenda->scheduler.has_value());
    agenda->scheduler->createEvent({}, {});
    EXPECT_EQ(created, 1);
    EXPECT_TRUE(agenda->googleConnectedProvider());
    EXPECT_FALSE(agenda->contactsProvider.has_value());
    // The services were copied at the first call; a later change does not reach the tab.
    g.page->callbacks.calendarScheduler.reset();
    EXPECT_TRUE(g.page->agendaViewModel()->scheduler.has_value());
}

TEST(ChannelPageTabs, TheSettingsModelStartsWithTheMembersOfItsFirstCall)
{
    TabsFixture f;
    f.build();
    const auto settings = f.page->settingsViewModel();
    ASSERT_EQ(settings->membersEditor()->members().size(), 2u);
    EXPECT_EQ(f.page->property("settingsModel").value<QObject*>(), settings.get()) << "the view gets the same model";
    f.service->members.push_back(ChannelMember { .channelID = "c1", .userID = "u-cy" });
    f.page->feed().refresh();
    f.settle();
    EXPECT_EQ(f.page->context().members().size(), 3u);
    EXPECT_EQ(f.page->settingsViewModel()->membersEditor()->members().size(), 2u)
        << "only its own loading brings members";
}

TEST(ChannelPageTabs, TheTabsCallbacksActOnThePage)
{
    TabsFixture f;
    f.build();
    std::vector<std::string> renamed;
    f.page->onChannelChanged = [&](const Channel& channel) { renamed.push_back(channel.name); };
    bool deleted = false;
    f.page->onChannelDeleted = [&] { deleted = true; };

    const auto settings = f.page->settingsViewModel();
    auto changed = f.channel;
    changed.name = "design-2";
    settings->onChannelChanged(changed);
    EXPECT_EQ(f.page->context().channel().name, "design-2");
    EXPECT_EQ(renamed, (std::vector<std::string> { "design-2" }));
    settings->onMembersChanged({ ChannelMember { .channelID = "c1", .userID = tabsMe, .role = ChannelRole::member } });
    EXPECT_EQ(f.page->context().members().size(), 1u);
    EXPECT_FALSE(f.page->canManage());
    settings->onChannelDeleted();
    EXPECT_TRUE(deleted);

    const auto overview = f.page->overviewViewModel();
    overview->onDirtyChanged(true);
    EXPECT_TRUE(f.page->overviewDirty());
    EXPECT_EQ(overview->emailResolver(tabsMe), "ana@example.com");
    EXPECT_EQ(overview->emailResolver("u-nobody"), std::nullopt);

    f.page->agendaViewModel()->onInvite();
    EXPECT_EQ(f.page->subTab(), ChannelSubTab::settings);
    f.page->callsViewModel()->onSchedule();
    EXPECT_EQ(f.page->subTab(), ChannelSubTab::agenda);
}

TEST(ChannelPageTabs, OpeningASessionInTheCallsTabRestartsTheFeedWithItsRecordings)
{
    TabsFixture f;
    f.build();
    f.page->feed().load();
    f.settle();
    ASSERT_EQ(f.feeds.size(), 1u);
    f.page->callsViewModel()->onOpenSessionChanged(std::string("s1"));
    EXPECT_EQ(f.feeds[0]->starts, 2);
    ASSERT_EQ(f.feeds[0]->lastTopics.size(), 1u);
    // The messages, the tasks' inserts and updates, then the session's recordings.
    ASSERT_EQ(f.feeds[0]->lastTopics[0].postgresChanges.size(), 4u);
    EXPECT_EQ(f.feeds[0]->lastTopics[0].postgresChanges[3].table, "channel_recordings");
    f.page->callsViewModel()->onOpenSessionChanged(std::nullopt);
    EXPECT_EQ(f.feeds[0]->lastTopics[0].postgresChanges.size(), 3u);
}

TEST(ChannelPageTabs, TheDashboardsDisplayKnowsOnlyMembersWhereTheCallsTabsKnowsEveryone)
{
    TabsFixture f;
    f.build();
    EXPECT_EQ(f.page->dashboardViewModel()->displayProvider("u-stranger"), std::nullopt);
    const auto shown = f.page->callsViewModel()->displayProvider("u-stranger");
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->role, "member");
    EXPECT_EQ(f.page->dashboardViewModel()->displayProvider("u-bo")->userID, "u-bo");
    EXPECT_EQ(f.page->reportsViewModel()->displayProvider("u-stranger")->role, "member");
}

// One name for a member on the whole page: the header's avatars, Settings' member list, the chat's
// authors and the dashboard's people all take it from the e-mails the page knows, whichever tab
// learnt one; and the dashboard counts the tasks the board shows (the backend's snapshot here
// names no one, as the tests' backend does).
TEST(ChannelPageTabs, EveryTabNamesAMemberAsTheHeaderDoesAndTheDashboardCountsTheBoardsTasks)
{
    TabsFixture f;
    f.members.push_back(ChannelMember { .channelID = "c1", .userID = "u-cy" });
    f.service->profiles
        = { { "bo@example.com", { "u-bo", "bo@example.com" } }, { "cy@example.com", { "u-cy", "cy@example.com" } } };
    f.service->snapshot = DashboardSnapshot { .meetingsTotal = 1, .tasksOpen = 0, .scope = "all" };
    f.service->tasks = { ChannelTask { .id = "t1", .channelID = "c1", .title = "Ship it", .assigneeID = "u-bo" },
        ChannelTask {
            .id = "t2", .channelID = "c1", .title = "Old", .status = ChannelTaskStatus::done, .assigneeID = "u-bo" },
        ChannelTask { .id = "t3", .channelID = "c1", .title = "Late", .assigneeID = tabsMe, .dueDate = "2024-05-01" } };
    f.service->messages
        = { message("m1", "u-bo", "2024-05-08T08:00:00Z"), message("m2", "u-cy", "2024-05-08T08:01:00Z") };
    f.build();
    CorvelleUI::ChannelChatViewModel chat;
    chat.setPage(f.page.get());
    // The page was made with its members; its other rows come with a refresh.
    f.page->feed().refresh();
    f.settle();
    const auto settings = f.page->settingsViewModel();
    settings->load();
    f.settle();
    const auto dashboard = f.page->dashboardViewModel();
    dashboard->load();
    f.settle();
    auto& feed = *chat.feed();

    // Bo's address is learnt through the header's add field, Cy's through Settings' invite field.
    f.page->memberForm().setEmail("bo@example.com");
    f.page->memberForm().add();
    f.settle();
    settings->membersEditor()->invitesEditor()->setInviteEmail("cy@example.com");
    settings->membersEditor()->invitesEditor()->sendInvite();
    f.settle();

    const auto settingsName = [&](const std::string& userID) {
        const auto rows = settings->membersEditor()->memberRows();
        return rows
            ->data(rows->index(rows->rowOf(QString::fromStdString(userID)), 0),
                CorvelleUI::ChannelSettingsViewModel::memberNameRole)
            .toString()
            .toStdString();
    };
    const auto chatName = [&](int row) {
        return feed.data(feed.index(row, 0), CorvelleUI::ChannelChatFeedModel::AuthorNameRole).toString().toStdString();
    };
    const auto avatars = CorvelleUI::ChannelPageShell::avatarsOf(f.page->context().memberDisplays(), tabsMe);
    const auto initials = [&](const std::string& userID) {
        for (const auto& avatar : avatars) {
            if (avatar.userID == userID)
                return avatar.initials;
        }
        return std::string("(none)");
    };
    EXPECT_EQ(initials("u-bo"), "BO");
    EXPECT_EQ(initials("u-cy"), "CY") << "learnt in Settings, known to the header";
    EXPECT_EQ(settingsName("u-bo"), "bo@example.com") << "learnt in the header, known to Settings";
    EXPECT_EQ(settingsName("u-cy"), "cy@example.com");
    EXPECT_EQ(settingsName(tabsMe), "ana@example.com");
    ASSERT_EQ(feed.rowCount(), 2);
    EXPECT_EQ(chatName(0), "bo@example.com");
    EXPECT_EQ(chatName(1), "cy@example.com");

    // Bo has one open task and one done on the board, Ana one overdue: the dashboard says so,
    // in the board's order of people.
    const auto people = dashboard->personRows();
    ASSERT_EQ(people.size(), 2u) << "the board has tasks for two people";
    EXPECT_EQ(people[0], (ChannelDashboardViewModel::PersonRow { tabsMe, "ana@example.com", "AN", 1, 0, 1 }));
    EXPECT_EQ(people[1], (ChannelDashboardViewModel::PersonRow { "u-bo", "bo@example.com", "BO", 1, 1, 0 }));
    EXPECT_EQ(dashboard->ownMetric(), (DashboardSnapshot::PersonMetric { tabsMe, 1, 0, 1 }));
    EXPECT_EQ(dashboard->taskTotals(), (DashboardSnapshot::PersonMetric { "", 2, 1, 1 }));
    EXPECT_FALSE(dashboard->isEmpty());
    // A task done on the board is done on the dashboard.
    QSignalSpy changed(dashboard.get(), &ChannelDashboardViewModel::snapshotChanged);
    const auto shipIt = std::find_if(f.page->tasks().list().begin(), f.page->tasks().list().end(),
        [](const ChannelTask& task) { return task.id == "t1"; });
    ASSERT_NE(shipIt, f.page->tasks().list().end());
    f.page->tasks().moveTask(*shipIt, ChannelTaskStatus::done);
    f.settle();
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(dashboard->personRows()[1].done, 2);
}

TEST(ChannelPageTabs, ATabThatOutlivesItsPageGetsTheEmptyAnswers)
{
    TabsFixture f;
    f.build();
    const auto overview = f.page->overviewViewModel();
    const auto agenda = f.page->agendaViewModel();
    const auto calls = f.page->callsViewModel();
    const auto dashboard = f.page->dashboardViewModel();
    const auto reports = f.page->reportsViewModel();
    const auto settings = f.page->settingsViewModel();
    ASSERT_TRUE(calls->isAdminProvider()) << "the owner manages while the page lives";
    f.page.reset();

    EXPECT_FALSE(calls->isAdminProvider());
    EXPECT_FALSE(agenda->isAdminProvider());
    EXPECT_TRUE(calls->membersProvider().empty());
    EXPECT_TRUE(agenda->membersProvider().empty());
    EXPECT_TRUE(calls->rosterProvider().empty());
    EXPECT_EQ(calls->displayProvider(tabsMe), std::nullopt);
    EXPECT_EQ(calls->myUserIDProvider(), std::nullopt);
    EXPECT_EQ(dashboard->displayProvider(tabsMe), std::nullopt);
    EXPECT_EQ(dashboard->myUserIDProvider(), std::nullopt);
    EXPECT_EQ(reports->myUserIDProvider(), std::nullopt);
    EXPECT_EQ(overview->emailResolver(tabsMe), std::nullopt);
    EXPECT_FALSE(reports->composeProvider()) << "a gone page gives no composition";
    EXPECT_TRUE(f.service->takeCalls().empty()) << "a gone page composes nothing";
    // The rest do nothing, and nothing breaks.
    overview->onDirtyChanged(true);
    agenda->onInvite();
    calls->onSchedule();
    calls->onOpenSessionChanged(std::string("s1"));
    settings->onChannelChanged(Channel { .id = "c1" });
    settings->onChannelDeleted();
    settings->onMembersChanged({});
}

// --- Roles -------------------------------------------------------------------------------------

TEST(ChannelPageTabs, CanSeeDashboardFollowsTheRoleAndTheExactPolicyText)
{
    struct Case {
        ChannelRole role;
        const char* policy;
        bool manages;
        bool sees;
    };
    const std::vector<Case> cases {
        { ChannelRole::owner, "none", true, true },
        { ChannelRole::admin, "none", true, true },
        { ChannelRole::admin, "all", true, true },
        { ChannelRole::member, "none", false, false },
        { ChannelRole::member, "None", false, true },
        { ChannelRole::member, "all", false, true },
        { ChannelRole::member, "own", false, true },
        { ChannelRole::member, "", false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(ChannelsKit::toString(c.role)) + " / \"" + c.policy + "\"");
        TabsFixture f;
        f.channel.dashboardPolicy = c.policy;
        f.members = { ChannelMember { .channelID = "c1", .userID = tabsMe, .role = c.role } };
        f.build();
        EXPECT_EQ(f.page->canManage(), c.manages);
        EXPECT_EQ(f.page->canSeeDashboard(), c.sees);
    }
}

TEST(ChannelPageTabs, ASignedOutPageManagesNothing)
{
    TabsFixture f;
    f.identity.reset();
    f.channel.dashboardPolicy = "none";
    f.build();
    EXPECT_FALSE(f.page->canManage());
    EXPECT_FALSE(f.page->canSeeDashboard());
}

// --- The report composer --------------------------------------------------------------------------

// A blocking call made on a worker while the test thread plays the UI thread.
template <class Call> auto offTheUIThread(TabsFixture& f, Call call)
{
    std::optional<decltype(call())> result;
    std::atomic<bool> done = false;
    std::thread worker([&] {
        result = call();
        done = true;
    });
    while (!done) {
        f.mainQueue->drain();
        std::this_thread::yield();
    }
    worker.join();
    f.mainQueue->drain();
    return std::move(*result);
}

const ReportKit weeklyKit {
    .id = "k1", .channelID = "c1", .name = "Weekly", .visibility = "admins", .schedule = "weekly"
};

CallSession sessionOn(std::string id, std::string visibility, std::string startedAt)
{
    return CallSession { .id = std::move(id),
        .channelID = "c1",
        .title = "Sync",
        .visibility = std::move(visibility),
        .startedAt = std::move(startedAt) };
}

std::optional<std::pair<std::string, std::string>> composeWeek19(TabsFixture& f, const std::string& policy)
{
    const auto composer = f.page->reportComposer();
    return offTheUIThread(f, [&] { return composer.compose(weeklyKit, "2024-W19", "Week 19, 2024", policy, {}); });
}

TEST(ChannelReportComposer, APolicyOfNoneNeverAsksForTheDashboard)
{
    TabsFixture f;
    f.build();
    const auto report = composeWeek19(f, "none");
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->first, "Weekly — Week 19, 2024");
    EXPECT_EQ(report->second, "No calls this period.") << "no snapshot, no task figures";
    EXPECT_EQ(f.service->takeCalls(), (std::vector<std::string> { "listSessions", "fetchAnalyses" }));
}

TEST(ChannelReportComposer, AnUnreadableDashboardOrSessionListGivesNoReport)
{
    struct Case {
        const char* policy;
        const char* failing;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases {
        { "all", "dashboard", { "dashboard" } },
        { "own", "dashboard", { "dashboard" } },
        { "all", "listSessions", { "dashboard", "listSessions" } },
        { "none", "listSessions", { "listSessions" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.policy) + " / " + c.failing);
        TabsFixture f;
        f.service->snapshot = DashboardSnapshot {};
        f.service->sessions = { sessionOn("s1", "channel", "2024-05-07T10:00:00Z") };
        f.service->failures[c.failing] = std::make_exception_ptr(ChannelsError::server("down"));
        f.build();
        EXPECT_EQ(composeWeek19(f, c.policy), std::nullopt);
        EXPECT_EQ(f.service->takeCalls(), c.calls);
    }
}

TEST(ChannelReportComposer, OnlyTheChannelSessionsOfThePeriodHaveTheirAnalysesAsked)
{
    TabsFixture f;
    f.service->snapshot = DashboardSnapshot { .sidesShared = 2 };
    f.service->sessions = { sessionOn("s-private", "restricted", "2024-05-07T10:00:00Z"),
        sessionOn("s-shared", "channel", "2024-05-08T10:00:00Z"),
        sessionOn("s-earlier", "channel", "2024-04-02T10:00:00Z") };
    f.service->analyses = { SessionAnalysis {
        .sessionID = "s-shared", .summary = "We picked the blue deck.", .visibility = "inherit" } };
    f.build();
    const auto report = composeWeek19(f, "all");
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(f.service->analysisRequests, (std::vector<TextList> { { "s-shared" } }));
    EXPECT_NE(report->second.find("1 call this period · 2 sides shared."), std::string::npos) << report->second;
    EXPECT_NE(report->second.find("- Sync: We picked the blue deck."), std::string::npos) << report->second;
}

TEST(ChannelReportComposer, APeriodWithoutSessionsStillAsksForAnalysesWithNoIDs)
{
    TabsFixture f;
    f.service->snapshot = DashboardSnapshot { .tasksDone = 3 };
    f.build();
    ASSERT_TRUE(composeWeek19(f, "all").has_value());
    EXPECT_EQ(f.service->analysisRequests, (std::vector<TextList> { {} }));
}

TEST(ChannelReportComposer, FailedAnalysesOnlyThinTheReport)
{
    TabsFixture f;
    f.service->snapshot = DashboardSnapshot {};
    f.service->sessions = { sessionOn("s1", "channel", "2024-05-07T10:00:00Z") };
    f.service->analyses = { SessionAnalysis { .sessionID = "s1", .summary = "Shipped.", .visibility = "inherit" } };
    f.service->failures["fetchAnalyses"] = std::make_exception_ptr(ChannelsError::server("down"));
    f.build();
    const auto report = composeWeek19(f, "all");
    ASSERT_TRUE(report.has_value());
    EXPECT_NE(report->second.find("1 call this period"), std::string::npos);
    EXPECT_EQ(report->second.find("Highlights:"), std::string::npos);
}

TEST(ChannelReportComposer, PeopleAreNamedFromTheMembersOfTheMomentTheReportIsAskedFor)
{
    TabsFixture f;
    f.service->snapshot = DashboardSnapshot { .perPerson
        = { { .userID = tabsMe, .open = 1 }, { .userID = "u-bo", .open = 2 }, { .userID = "u-zed", .open = 3 } } };
    f.service->sessions = { sessionOn("s1", "channel", "2024-05-07T10:00:00Z") };
    f.build();
    const auto report = composeWeek19(f, "all");
    ASSERT_TRUE(report.has_value());
    // The owner by the local part of her address, a member without one by initials, and someone
    // who is no member by the start of the id.
    EXPECT_NE(report->second.find("- ana: 1 open"), std::string::npos) << report->second;
    EXPECT_NE(report->second.find("- UB: 2 open"), std::string::npos) << report->second;
    EXPECT_NE(report->second.find("- u-zed: 3 open"), std::string::npos) << report->second;
}

TEST(ChannelReportComposer, AGonePageComposesNothing)
{
    TabsFixture f;
    f.service->snapshot = DashboardSnapshot {};
    f.build();
    const auto composer = f.page->reportComposer();
    f.page.reset();
    EXPECT_EQ(composer.compose(weeklyKit, "2024-W19", "Week 19, 2024", "all", {}), std::nullopt);
}

TEST(ChannelReportComposer, TheReportsTabComposesWithThePolicyTheChannelHasNow)
{
    TabsFixture f;
    f.channel.dashboardPolicy = "none";
    f.service->snapshot = DashboardSnapshot {};
    f.build();
    const auto reports = f.page->reportsViewModel();
    auto changed = f.channel;
    changed.dashboardPolicy = "all";
    f.page->settingsViewModel()->onChannelChanged(changed);
    const auto compose = reports->composeProvider();
    ASSERT_TRUE(compose);
    const auto report = offTheUIThread(f, [&] { return compose(weeklyKit, "2024-W19", "Week 19, 2024"); });
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(f.service->takeCalls(), (std::vector<std::string> { "dashboard", "listSessions", "fetchAnalyses" }));
}

// The composition runs on a worker with what the page knew when it was asked for: it never waits
// for the UI thread, so a UI thread that never turns again cannot hold a report up.
TEST(ChannelReportComposer, AComposerRunsWithoutTheUIThread)
{
    TabsFixture f;
    f.service->snapshot = DashboardSnapshot { .perPerson = { { .userID = tabsMe, .open = 1 } } };
    f.service->sessions = { sessionOn("s1", "channel", "2024-05-07T10:00:00Z") };
    f.build();
    const auto compose = f.page->reportsViewModel()->composeProvider();
    ASSERT_TRUE(compose);
    std::optional<std::pair<std::string, std::string>> report;
    std::thread worker([&] { report = compose(weeklyKit, "2024-W19", "Week 19, 2024"); });
    worker.join();
    ASSERT_TRUE(report.has_value());
    EXPECT_NE(report->second.find("- ana: 1 open"), std::string::npos) << report->second;
}

// --- The catch-up of scheduled reports -------------------------------------------------------------

TEST(ChannelReportCatchUp, KitsThatAreNotScheduledStartNoRun)
{
    struct Case {
        const char* name;
        std::vector<ReportKit> kits;
    };
    const std::vector<Case> cases {
        { "no kits", {} },
        { "disabled", { ReportKit { .id = "k1", .schedule = "weekly", .enabled = false } } },
        { "off", { ReportKit { .id = "k1", .schedule = "off" }, ReportKit { .id = "k2", .schedule = "off" } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TabsFixture f;
        f.service->kits = c.kits;
        f.build();
        f.page->feed().load();
        f.settle();
        const auto calls = f.service->takeCalls();
        EXPECT_NE(std::find(calls.begin(), calls.end(), "listReportKits"), calls.end());
        EXPECT_EQ(std::find(calls.begin(), calls.end(), "serverNow"), calls.end());
    }
}

TEST(ChannelReportCatchUp, AFailedKitListEndsItQuietly)
{
    TabsFixture f;
    f.service->failures["listReportKits"] = std::make_exception_ptr(ChannelsError::server("down"));
    f.build();
    f.page->feed().load();
    f.settle();
    EXPECT_EQ(f.page->feed().phase(), ChannelsLoadPhase::loaded);
    const auto calls = f.service->takeCalls();
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "serverNow"), calls.end());
}

TEST(ChannelReportCatchUp, ADueWeeklyKitIsComposedByThePageAndPosted)
{
    TabsFixture f;
    const auto executor = std::make_shared<ThreadedExecutor>();
    f.service->kits = { weeklyKit };
    f.service->snapshot = DashboardSnapshot { .tasksOpen = 4 };
    f.service->serverNowMs = Support::Date::parseIso8601("2024-05-15T09:00:00Z")->secondsSince1970() * 1000;
    f.service->sessions = { sessionOn("s1", "channel", "2024-05-07T10:00:00Z") };
    auto run = f.runtime();
    run.executor = executor;
    f.page = ChannelPageViewModel::create(f.channel, f.service, f.identity, {}, run);
    f.page->callbacks = f.callbacks();
    f.page->feed().load();
    executor->settle(*f.mainQueue);
    ASSERT_EQ(f.service->generated.size(), 1u);
    EXPECT_EQ(f.service->generated[0][0], "k1");
    EXPECT_EQ(f.service->generated[0][1], "2024-W19") << "the week that ended last";
    EXPECT_EQ(f.service->generated[0][2], "Weekly — Week 19, 2024");
    EXPECT_NE(f.service->generated[0][3].find("1 call this period"), std::string::npos);
    EXPECT_NE(f.service->generated[0][3].find("Tasks (channel total): 4 open"), std::string::npos)
        << "the channel's policy lets the dashboard in";
}

TEST(ChannelReportCatchUp, APageGoneBeforeTheRunPostsNothing)
{
    TabsFixture f;
    f.service->kits = { weeklyKit };
    f.service->snapshot = DashboardSnapshot {};
    f.service->serverNowMs = Support::Date::parseIso8601("2024-05-15T09:00:00Z")->secondsSince1970() * 1000;
    f.build();
    f.page->feed().load();
    // The load's steps until the feed starts; the catch-up is then queued behind them.
    while (f.feeds.empty()) {
        ASSERT_TRUE(f.executor->runNext() || f.mainQueue->drain() > 0);
        f.drainMain();
    }
    const std::weak_ptr<ChannelPageViewModel> weak = f.page;
    f.page.reset();
    ASSERT_TRUE(weak.expired());
    f.settle();
    EXPECT_TRUE(f.service->generated.empty());
    const auto calls = f.service->takeCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "claimReportKit:k1:2024-W19"), calls.end());
}

} // namespace
