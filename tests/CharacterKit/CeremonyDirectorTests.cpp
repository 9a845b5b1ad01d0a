#include "CharacterKit/CeremonyDirector.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CharacterKit/ProgressionFakes.h"
#include "Support/Log.h"

// The suite compiles a few files to an object; this file's helpers keep their own names.
namespace CeremonyDirectorTests {

using CharacterKit::CeremonyDirector;
using CharacterKit::CeremonyID;
using CharacterKitTesting::eventProps;
using CharacterKitTesting::FlakyStore;

namespace {

const Support::Date fixedNow = Support::Date::fromSecondsSince1970(1'780'000'000);

// A queue whose rows the test sets, with chosen ids and creation times.
class ScriptedQueue final : public Store::CeremonyQueueStore {
public:
    std::vector<AppCore::QueuedCeremony> rows;
    std::vector<std::int64_t> markCalls;
    bool failReads = false;
    bool failMarks = false;

    std::vector<AppCore::QueuedCeremony> pendingCeremonies() override
    {
        if (failReads)
            throw std::runtime_error("disk I/O error");
        return rows;
    }
    void enqueueCeremony(const std::string& cerID, const std::optional<std::string>& payload) override
    {
        rows.push_back({ nextID++, cerID, payload, fixedNow });
    }
    void markCeremonyPlayed(std::int64_t queueID) override
    {
        markCalls.push_back(queueID);
        if (failMarks)
            throw std::runtime_error("database is locked");
        std::erase_if(rows, [&](const auto& row) { return row.id == queueID; });
    }

    std::int64_t nextID = 100;
};

AppCore::QueuedCeremony row(std::int64_t id, std::string cerID, Support::Date createdAt = fixedNow)
{
    return { id, std::move(cerID), std::nullopt, createdAt };
}

std::vector<std::int64_t> idsOf(const std::vector<AppCore::QueuedCeremony>& rows)
{
    std::vector<std::int64_t> ids;
    for (const auto& r : rows)
        ids.push_back(r.id);
    return ids;
}

} // namespace

TEST(CeremonyID, RawValuesRoundTripAndNothingElseParses)
{
    const std::vector<std::pair<CeremonyID, std::string>> cases { { CeremonyID::firstDictation, "cer_first_dictation" },
        { CeremonyID::baptism, "cer_baptism" }, { CeremonyID::founding, "cer_founding" },
        { CeremonyID::skinUnlock, "cer_skin_unlock" }, { CeremonyID::milestone, "cer_milestone" } };
    for (const auto& [id, raw] : cases) {
        EXPECT_EQ(CharacterKit::toString(id), raw);
        EXPECT_EQ(CharacterKit::ceremonyIDFromString(raw), id);
    }
    for (const auto* text : { "", "cer_Baptism", "baptism", "cer_baptism " })
        EXPECT_FALSE(CharacterKit::ceremonyIDFromString(text)) << text;
}

TEST(CeremonyDirector, PlaysByPriorityThenAge)
{
    auto queue = std::make_shared<ScriptedQueue>();
    queue->rows = { row(3, "cer_skin_unlock"), row(4, "cer_skin_unlock"), row(5, "cer_baptism") };
    CeremonyDirector director(queue, nullptr, [] { return fixedNow; });

    auto pending = director.pendingCeremonies();
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->first.id, 5);
    EXPECT_EQ(idsOf(pending->second), (std::vector<std::int64_t> { 3, 4 }));

    director.markPlayed(5);
    pending = director.pendingCeremonies();
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->first.id, 3);
    EXPECT_EQ(idsOf(pending->second), (std::vector<std::int64_t> { 4 }));
}

TEST(CeremonyDirector, AnUnknownCeremonyComesLastButStillComes)
{
    auto queue = std::make_shared<ScriptedQueue>();
    queue->rows = { row(1, "cer_fireworks"), row(2, "cer_milestone") };
    CeremonyDirector director(queue, nullptr, [] { return fixedNow; });

    EXPECT_EQ(director.pendingCeremonies()->first.id, 2);
    director.markPlayed(2);
    auto pending = director.pendingCeremonies();
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->first.cerID, "cer_fireworks");
    EXPECT_TRUE(pending->second.empty());
}

TEST(CeremonyDirector, ReportsOnlyTurnsBetweenEmptyAndWaiting)
{
    auto store = std::make_shared<Store::MemoryStore>();
    CeremonyDirector director(store, store, [] { return fixedNow; });
    std::vector<bool> reported;
    director.onPendingChanged = [&](bool pending) { reported.push_back(pending); };
    EXPECT_FALSE(director.hasPending());

    director.enqueue(CeremonyID::skinUnlock, "skin_tailor");
    director.enqueue(CeremonyID::baptism, "Boo");
    EXPECT_EQ(reported, std::vector<bool> { true });
    EXPECT_TRUE(director.hasPending());

    auto pending = director.pendingCeremonies();
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->first.cerID, "cer_baptism");
    EXPECT_EQ(pending->first.payload, "Boo");
    director.markPlayed(pending->first.id);
    director.markPlayed(pending->second.at(0).id);

    EXPECT_EQ(reported, (std::vector<bool> { true, false }));
    EXPECT_FALSE(director.hasPending());
    EXPECT_FALSE(director.pendingCeremonies());
}

TEST(CeremonyDirector, ACallbackMayPlayTheQueueAtOnce)
{
    auto store = std::make_shared<Store::MemoryStore>();
    CeremonyDirector director(store, nullptr, [] { return fixedNow; });
    std::vector<bool> reported;
    director.onPendingChanged = [&](bool pending) {
        reported.push_back(pending);
        if (auto waiting = director.pendingCeremonies())
            director.markPlayed(waiting->first.id);
    };

    director.enqueue(CeremonyID::founding, "skin_launch_night");

    EXPECT_EQ(reported, (std::vector<bool> { true, false }));
    EXPECT_FALSE(director.hasPending());
}

TEST(CeremonyDirector, StartsFromWhatTheQueueHolds)
{
    auto store = std::make_shared<Store::MemoryStore>();
    store->enqueueCeremony("cer_skin_unlock", "skin_scribe");

    CeremonyDirector director(store, nullptr, [] { return fixedNow; });
    std::vector<bool> reported;
    director.onPendingChanged = [&](bool pending) { reported.push_back(pending); };
    director.enqueue(CeremonyID::milestone, std::nullopt);

    EXPECT_TRUE(director.hasPending());
    EXPECT_TRUE(reported.empty());
}

TEST(CeremonyDirector, LogsTheWaitRoundedAndNeverNegative)
{
    struct Case {
        double queuedSecondsAgo;
        const char* expected;
    };
    const std::vector<Case> cases { { 90.5, "91" }, { 90.4, "90" }, { 0, "0" }, { -30, "0" } };
    for (const auto& c : cases) {
        auto queue = std::make_shared<ScriptedQueue>();
        auto log = std::make_shared<Store::MemoryStore>();
        queue->rows = { row(7, "cer_skin_unlock", fixedNow.addingSeconds(-c.queuedSecondsAgo)) };
        CeremonyDirector director(queue, log, [] { return fixedNow; });

        director.markPlayed(7);

        using Props = std::vector<std::map<std::string, std::string>>;
        EXPECT_EQ(eventProps(*log, "ev_ceremony_played"),
            (Props { { { "cer_id", "cer_skin_unlock" }, { "surface", "hub" }, { "queued_s", c.expected } } }))
            << c.queuedSecondsAgo;
    }
}

TEST(CeremonyDirector, MarksAnUnknownRowWithoutLoggingIt)
{
    auto queue = std::make_shared<ScriptedQueue>();
    auto log = std::make_shared<Store::MemoryStore>();
    queue->rows = { row(1, "cer_baptism") };
    CeremonyDirector director(queue, log, [] { return fixedNow; });

    director.markPlayed(42);

    EXPECT_EQ(queue->markCalls, std::vector<std::int64_t> { 42 });
    EXPECT_TRUE(eventProps(*log, "ev_ceremony_played").empty());
    EXPECT_TRUE(director.hasPending());
}

TEST(CeremonyDirector, AFailedMarkIsLoggedAndTheCeremonyOfferedAgain)
{
    auto queue = std::make_shared<ScriptedQueue>();
    auto log = std::make_shared<Store::MemoryStore>();
    queue->rows = { row(9, "cer_baptism") };
    queue->failMarks = true;
    CeremonyDirector director(queue, log, [] { return fixedNow; });
    Support::Log::Capture capture;

    director.markPlayed(9);

    EXPECT_TRUE(capture.contains("Corvelle: ceremony markPlayed failed (9): database is locked"));
    EXPECT_TRUE(eventProps(*log, "ev_ceremony_played").empty());
    EXPECT_EQ(director.pendingCeremonies()->first.id, 9);
}

TEST(CeremonyDirector, AFailedEnqueueIsLoggedAndLost)
{
    auto store = std::make_shared<FlakyStore>();
    store->failWrites = true;
    CeremonyDirector director(store, nullptr, [] { return fixedNow; });
    std::vector<bool> reported;
    director.onPendingChanged = [&](bool pending) { reported.push_back(pending); };
    Support::Log::Capture capture;

    director.enqueue(CeremonyID::skinUnlock, "skin_scribe");

    EXPECT_TRUE(capture.contains("Corvelle: ceremony enqueue failed (cer_skin_unlock): database is locked"));
    EXPECT_FALSE(director.hasPending());
    EXPECT_TRUE(reported.empty());
}

TEST(CeremonyDirector, FailedReadsKeepTheLastKnownState)
{
    auto queue = std::make_shared<ScriptedQueue>();
    queue->rows = { row(1, "cer_baptism") };
    CeremonyDirector director(queue, nullptr, [] { return fixedNow; });
    std::vector<bool> reported;
    director.onPendingChanged = [&](bool pending) { reported.push_back(pending); };

    queue->failReads = true;
    director.markPlayed(1);

    EXPECT_EQ(queue->markCalls, std::vector<std::int64_t> { 1 });
    EXPECT_TRUE(director.hasPending());
    EXPECT_FALSE(director.pendingCeremonies());
    EXPECT_TRUE(reported.empty());
}

TEST(CeremonyDirector, AnUnreadableQueueStartsWithNothingWaiting)
{
    auto queue = std::make_shared<ScriptedQueue>();
    queue->rows = { row(1, "cer_baptism") };
    queue->failReads = true;

    CeremonyDirector director(queue, nullptr, [] { return fixedNow; });

    EXPECT_FALSE(director.hasPending());
}

} // namespace CeremonyDirectorTests
