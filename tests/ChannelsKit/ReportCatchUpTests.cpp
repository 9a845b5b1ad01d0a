#include <gtest/gtest.h>

#include <barrier>
#include <thread>

#include "ChannelsFixture.h"
#include "ChannelsKit/ReportCatchUp.h"
#include "ChannelsKit/RoutinePeriod.h"

namespace ReportCatchUpTestSupport {

using namespace ChannelsKit;
using Event = ReportCatchUp::Event;
using K = Event::Kind;

// A channel service whose four catch-up calls follow a script and are counted.
class ScriptedService : public ChannelsService {
public:
    ChannelsIdentity currentIdentity(std::stop_token) override { throw ChannelsError::server("unused"); }
    std::vector<Channel> listChannels(std::stop_token) override { throw ChannelsError::server("unused"); }
    Channel createChannel(const std::string&, std::stop_token) override { throw ChannelsError::server("unused"); }
    std::vector<ChannelMember> listMembers(const std::string&, std::stop_token) override
    {
        throw ChannelsError::server("unused");
    }
    std::optional<ProfileLookup> lookupProfileByEmail(const std::string&, std::stop_token) override
    {
        throw ChannelsError::server("unused");
    }
    ChannelMember addMember(const std::string&, const std::string&, std::stop_token) override
    {
        throw ChannelsError::server("unused");
    }
    ChannelMember addSelfAsOwner(const std::string&, std::stop_token) override
    {
        throw ChannelsError::server("unused");
    }
    std::vector<ChannelMessage> listMessages(const std::string&, std::stop_token) override
    {
        throw ChannelsError::server("unused");
    }
    ChannelMessage postMessage(const std::string&, const std::string&, std::stop_token) override
    {
        throw ChannelsError::server("unused");
    }
    std::vector<ChannelTask> listTasks(const std::string&, std::stop_token) override
    {
        throw ChannelsError::server("unused");
    }
    ChannelTask createTask(const std::string&, const std::string&, ChannelTaskStatus, std::optional<std::int64_t>,
        const OptionalText&, std::int64_t, std::stop_token) override
    {
        throw ChannelsError::server("unused");
    }
    ChannelTask updateTask(const std::string&, const TaskPatch&, std::stop_token) override
    {
        throw ChannelsError::server("unused");
    }

    double serverNow(std::stop_token) override
    {
        ++clockCalls;
        if (clockFails)
            throw std::runtime_error("offline");
        return nowMs;
    }
    bool claimReportKit(const std::string& kit, const std::string& period, std::stop_token) override
    {
        claims.push_back(kit + "@" + period);
        if (failClaim.contains(kit))
            throw std::runtime_error("down");
        return !loseClaim.contains(kit);
    }
    std::string generateReport(const std::string& kit, const std::string& period, const std::string& label,
        const std::string& title, const std::string& body, std::stop_token) override
    {
        generated.push_back(kit + "@" + period + "|" + label + "|" + title + "|" + body);
        if (failGenerate.contains(kit))
            throw 42; // not even an exception type
        return "report";
    }
    void confirmReportKit(const std::string& kit, const std::string& period, std::stop_token) override
    {
        confirms.push_back(kit + "@" + period);
        if (failConfirm.contains(kit))
            throw ChannelsError::server("no");
    }

    double nowMs = 0;
    bool clockFails = false;
    std::set<std::string> loseClaim, failClaim, failGenerate, failConfirm;
    int clockCalls = 0;
    std::vector<std::string> claims, generated, confirms;
};

ReportKit kit(std::string id, std::string schedule, std::optional<std::string> last = {}, bool enabled = true)
{
    ReportKit k;
    k.id = k.name = std::move(id);
    k.channelID = "c";
    k.schedule = std::move(schedule);
    k.lastPostedPeriod = std::move(last);
    k.enabled = enabled;
    return k;
}

double ms(const char* iso)
{
    return double(Support::Date::parseIso8601(iso)->microsecondsSince1970()) / 1000;
}

struct Outcome {
    std::vector<Event> events;
    std::vector<std::string> composed;
};

Outcome run(ScriptedService& service, const std::vector<ReportKit>& kits, std::set<std::string> noReport = {})
{
    Outcome result;
    ReportCatchUp::run(
        service, kits,
        [&](const ReportKit& k, const std::string& key,
            const std::string& label) -> std::optional<std::pair<std::string, std::string>> {
            result.composed.push_back(k.id + "@" + key + "|" + label);
            if (noReport.contains(k.id))
                return std::nullopt;
            return std::pair { "T " + k.id, "B " + key };
        },
        [&](const Event& e) { result.events.push_back(e); });
    return result;
}

TEST(ReportCatchUp, SchedulesMapToPeriodKinds)
{
    struct Case {
        const char* schedule;
        std::optional<RoutineKind> kind;
    };
    for (const Case& c : std::vector<Case> { { "daily", RoutineKind::daily }, { "weekly", RoutineKind::weekly },
             { "monthly", RoutineKind::monthly }, { "off", std::nullopt }, { "hourly", std::nullopt },
             { "Weekly", std::nullopt }, { "", std::nullopt } })
        EXPECT_EQ(ReportCatchUp::routineKindOfSchedule(c.schedule), c.kind) << c.schedule;
}

TEST(ReportCatchUp, ClockFailureEndsTheRunBeforeAnyKit)
{
    ScriptedService service;
    service.clockFails = true;
    Outcome r = run(service, { kit("w", "weekly") });
    EXPECT_EQ(r.events, (std::vector<Event> { { K::clockUnavailable, "", "" } }));
    EXPECT_TRUE(service.claims.empty());
    EXPECT_TRUE(service.generated.empty());
    EXPECT_TRUE(service.confirms.empty());
}

TEST(ReportCatchUp, PostsOnlyThePeriodThatEndedLast)
{
    ScriptedService service;
    service.nowMs = ms("2024-02-14T10:00:00Z");
    Outcome r = run(service,
        { kit("off", "off"), kit("hourly", "hourly"), kit("disabled", "weekly", {}, false),
            kit("done", "weekly", "2024-W06"), kit("behind", "weekly", "2024-W05"), kit("never", "weekly"),
            kit("old", "weekly", "2024-W03") });
    EXPECT_EQ(r.events,
        (std::vector<Event> { { K::notDue, "done", "" }, { K::generated, "behind", "2024-W06" },
            { K::generated, "never", "2024-W06" }, { K::generated, "old", "2024-W06" } }));
    EXPECT_EQ(service.claims, (std::vector<std::string> { "behind@2024-W06", "never@2024-W06", "old@2024-W06" }));
    EXPECT_EQ(service.generated.front(), "behind@2024-W06|Week 6, 2024|T behind|B 2024-W06");
    EXPECT_EQ(service.confirms.size(), 3u);
    EXPECT_EQ(service.clockCalls, 1);

    ScriptedService march;
    march.nowMs = ms("2024-03-01T00:30:00Z");
    Outcome m = run(march, { kit("d", "daily"), kit("m", "monthly") });
    EXPECT_EQ(m.composed, (std::vector<std::string> { "d@2024-02-29|Feb 29, 2024", "m@2024-02|February 2024" }));
}

TEST(ReportCatchUp, EveryFailureIsItsKitsEventAndTheNextKitGoesOn)
{
    ScriptedService service;
    service.nowMs = ms("2024-02-14T10:00:00Z");
    service.loseClaim = { "lost" };
    service.failClaim = { "claimfail" };
    service.failGenerate = { "genfail" };
    service.failConfirm = { "conffail" };
    Outcome r = run(service,
        { kit("lost", "weekly"), kit("claimfail", "weekly"), kit("nocompose", "weekly"), kit("genfail", "weekly"),
            kit("conffail", "weekly"), kit("fine", "weekly") },
        { "nocompose" });
    EXPECT_EQ(r.events,
        (std::vector<Event> { { K::claimLost, "lost", "2024-W06" }, { K::claimFailed, "claimfail", "2024-W06" },
            { K::composeUnavailable, "nocompose", "2024-W06" }, { K::generateFailed, "genfail", "2024-W06" },
            { K::generateFailed, "conffail", "2024-W06" }, { K::generated, "fine", "2024-W06" } }));
    // Lost and failed claims compose nothing; no report, no post; a failed post is not confirmed.
    EXPECT_EQ(r.composed.size(), 4u);
    EXPECT_EQ(service.generated.size(), 3u);
    EXPECT_EQ(service.confirms, (std::vector<std::string> { "conffail@2024-W06", "fine@2024-W06" }));
}

TEST(ReportCatchUp, AStopEndsTheRunBetweenKitsAndNoObserverIsFine)
{
    ScriptedService service;
    service.nowMs = ms("2024-02-14T10:00:00Z");
    std::stop_source source;
    std::vector<Event> events;
    ReportCatchUp::run(
        service, { kit("a", "weekly"), kit("b", "weekly") },
        [](const ReportKit&, const std::string&, const std::string&) {
            return std::optional<std::pair<std::string, std::string>>({ "t", "b" });
        },
        [&](const Event& e) {
            events.push_back(e);
            source.request_stop();
        },
        source.get_token());
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(service.claims.size(), 1u);

    ScriptedService quiet;
    quiet.nowMs = ms("2024-02-14T10:00:00Z");
    ReportCatchUp::run(quiet, { kit("a", "weekly") }, {}, {});
    EXPECT_EQ(quiet.claims.size(), 1u);
    EXPECT_TRUE(quiet.generated.empty()); // no composer, no report
}

TEST(ReportCatchUp, TwoMembersAtOnceGetOneReportPerKitAndPeriod)
{
    ChannelsKitTests::ChannelsFixture fixture;
    auto& alice = fixture.user("alice@example.com");
    auto& bob = fixture.user("bob@example.com");
    std::string channel = fixture.channelOf(alice, { &bob });
    fixture.backend.channels().setServerNow(ms("2024-02-14T10:00:00Z"));
    for (const char* schedule : { "weekly", "monthly" })
        fixture.backend.channels().put("channel_report_kits",
            { { "channel_id", channel }, { "name", std::string("Kit ") + schedule }, { "schedule", schedule },
                { "visibility", "channel" }, { "enabled", true }, { "created_by", alice.identity.userID } });

    auto compose = [](const ReportKit& k, const std::string& key, const std::string& label) {
        return std::optional<std::pair<std::string, std::string>>({ k.name + " " + label, "Body " + key });
    };
    std::mutex mutex;
    std::vector<Event> events;
    auto runAll = [&](ChannelsKitTests::ChannelsFixture::User* users[2]) {
        std::vector<std::vector<ReportKit>> kits { users[0]->client->listReportKits(channel),
            users[1]->client->listReportKits(channel) };
        std::barrier start(2);
        std::vector<std::thread> threads;
        for (int i = 0; i < 2; ++i)
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                ReportCatchUp::run(*users[i]->client, kits[i], compose, [&](const Event& e) {
                    std::lock_guard lock(mutex);
                    events.push_back(e);
                });
            });
        for (std::thread& thread : threads)
            thread.join();
    };
    ChannelsKitTests::ChannelsFixture::User* both[2] = { &alice, &bob };
    runAll(both);

    std::vector<ReportKit> kits = alice.client->listReportKits(channel);
    ASSERT_EQ(kits.size(), 2u);
    std::vector<ChannelReport> reports = alice.client->fetchReports(channel);
    ASSERT_EQ(reports.size(), 2u);
    std::set<std::string> keys;
    for (const ChannelReport& report : reports)
        keys.insert(report.periodKey.value_or(""));
    EXPECT_EQ(keys, (std::set<std::string> { "2024-W06", "2024-01" }));
    for (const ReportKit& k : kits) {
        std::string due = k.schedule == "weekly" ? "2024-W06" : "2024-01";
        EXPECT_EQ(k.lastPostedPeriod, due);
        EXPECT_EQ(std::count(events.begin(), events.end(), Event { K::generated, k.id, due }), 1) << k.schedule;
        EXPECT_EQ(std::count(events.begin(), events.end(), Event { K::claimLost, k.id, due }), 1) << k.schedule;
    }
    EXPECT_EQ(events.size(), 4u);

    events.clear();
    runAll(both);
    EXPECT_EQ(events.size(), 4u);
    for (const Event& e : events)
        EXPECT_EQ(e.kind, K::notDue);
    EXPECT_EQ(alice.client->fetchReports(channel).size(), 2u);
}

} // namespace ReportCatchUpTestSupport
