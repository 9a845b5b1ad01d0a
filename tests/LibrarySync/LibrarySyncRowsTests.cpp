#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "LibrarySync/LibrarySyncClient.h"
#include "LibrarySync/LibrarySyncReconcile.h"
#include "LibrarySync/LibrarySyncRows.h"
#include "LibrarySync/SyncCursors.h"

namespace {

using namespace LibrarySync;

Date at(const char* text)
{
    return *Date::parseIso8601(text);
}

TEST(LibrarySyncRows, WritesEveryRecordingKeyWithTheElevenAbsentOptionalsAsNull)
{
    LibraryRecordingDTO row;
    row.id = "r1";
    row.kind = "dictation";
    row.transcript = "hello";
    row.durationSeconds = 1.5;
    row.createdAt = at("2025-01-31T08:15:00Z");
    row.updatedAt = at("2025-01-31T08:15:00.900Z");
    const auto json = toJson(row);
    EXPECT_EQ(json.size(), 18u);
    int nulls = 0;
    for (const auto& [key, value] : json.items())
        nulls += value.is_null();
    EXPECT_EQ(nulls, 11);
    EXPECT_EQ(json["updated_at"], "2025-01-31T08:15:00.900000Z");
    EXPECT_EQ(json["deleted"], false);
    EXPECT_EQ(rowFromJson<LibraryRecordingDTO>(json), row);
}

TEST(LibrarySyncRows, WritesTheMetaRowWithoutANameAsItsTimeAlone)
{
    const auto json = toJson(LibraryMetaDTO { std::nullopt, at("2025-01-31T08:15:00Z") });
    EXPECT_EQ(json.dump(), R"({"updated_at":"2025-01-31T08:15:00.000000Z"})");
    EXPECT_FALSE(rowFromJson<LibraryMetaDTO>(Json::parse(R"({"ghost_name":null,"updated_at":"2025-01-31T08:15:00Z"})"))
                     .ghostName);
    EXPECT_NE((LibraryMetaDTO { std::nullopt, Date {} }), (LibraryMetaDTO { std::string(), Date {} }));
}

TEST(LibrarySyncRows, DictionaryRowsWriteAMissingLastUseAsNull)
{
    LibraryDictionaryDTO row { "d1", std::nullopt, "Corvelle", "vocab", "manual", 1, 0, false, false,
        at("2025-01-31T08:15:00Z"), std::nullopt, at("2025-01-31T08:15:00Z"), false };
    EXPECT_TRUE(toJson(row)["last_used_at"].is_null());
    row.lastUsedAt = at("2025-02-01T10:00:00.250Z");
    EXPECT_EQ(toJson(row)["last_used_at"], "2025-02-01T10:00:00.250000Z");
    EXPECT_EQ(rowFromJson<LibraryDictionaryDTO>(toJson(row)), row);
}

TEST(LibrarySyncRows, MicrosecondsSurviveTheWireBothWays)
{
    const auto time = Date::fromMicrosecondsSince1970(1'738'311'300'123'457);
    EXPECT_EQ(parseTimestamp(writeTimestamp(time)), time);
}

TEST(LibrarySyncRows, ReadsExactlyTheTwoTimestampForms)
{
    struct Case {
        const char* text;
        std::optional<std::int64_t> micros;
    };
    const Case cases[] = {
        { "2025-01-31T08:15:00.123+00:00", 1'738'311'300'123'000 },
        { "2025-01-31T08:15:00.123Z", 1'738'311'300'123'000 },
        { "2025-01-31T08:15:00Z", 1'738'311'300'000'000 },
        { "2025-01-31T10:15:00+02:00", 1'738'311'300'000'000 },
        { "2025-01-31", std::nullopt },
        { "2025-01-31T08:15:00", std::nullopt },
        { "2025-01-31 08:15:00Z", std::nullopt },
        { "2025-01-31T08:15:00.Z", std::nullopt },
        { "2025-01-31T08:15:00+0200", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases) {
        const auto parsed = parseTimestamp(c.text);
        EXPECT_EQ(parsed.has_value(), c.micros.has_value()) << c.text;
        if (parsed && c.micros) {
            EXPECT_EQ(parsed->microsecondsSince1970(), *c.micros) << c.text;
        }
    }
}

TEST(LibrarySyncRows, OneBadRowFailsTheWholeReply)
{
    const std::string good = R"({"id":"f1","scope":"note","name":"N","created_at":"2025-01-31T08:15:00Z",
        "updated_at":"2025-01-31T08:15:00Z","deleted":false,"user_id":"u","extra":1})";
    EXPECT_EQ(decodeReply<LibraryFolderDTO>("[" + good + "]").size(), 1u);
    struct Case {
        const char* name;
        std::string body;
        std::string message;
    };
    const Case cases[] = {
        { "deleted missing", R"([{"id":"f1","scope":"note","name":"N","created_at":"2025-01-31T08:15:00Z",
            "updated_at":"2025-01-31T08:15:00Z"}])",
            "" },
        { "deleted null", R"([{"id":"f1","scope":"note","name":"N","created_at":"2025-01-31T08:15:00Z",
            "updated_at":"2025-01-31T08:15:00Z","deleted":null}])",
            "" },
        { "name a number", R"([{"id":"f1","scope":"note","name":3,"created_at":"2025-01-31T08:15:00Z",
            "updated_at":"2025-01-31T08:15:00Z","deleted":false}])",
            "" },
        { "date alone", "[" + good + R"(,{"id":"f2","scope":"note","name":"N","created_at":"2025-01-31",
            "updated_at":"2025-01-31T08:15:00Z","deleted":false}])",
            "Unparseable timestamp: 2025-01-31" },
        { "not JSON", "[{", "" },
        { "not an array", good, "" },
    };
    for (const auto& c : cases) {
        try {
            decodeReply<LibraryFolderDTO>(c.body);
            ADD_FAILURE() << c.name << " decoded";
        } catch (const RowDecodeError& error) {
            if (!c.message.empty()) {
                EXPECT_EQ(error.what(), c.message) << c.name;
            }
        }
    }
}

TEST(LibrarySyncRows, RefusesToWriteADurationThatIsNotFinite)
{
    LibraryRecordingDTO row;
    row.durationSeconds = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(toJson(row), RowEncodeError);
    row.durationSeconds = std::numeric_limits<double>::infinity();
    EXPECT_THROW(toJson(row), RowEncodeError);
}

TEST(LibrarySyncRows, PushOrderSortsEqualTimesById)
{
    const auto early = at("2025-01-31T08:00:00Z");
    const auto late = at("2025-01-31T09:00:00Z");
    std::vector<LibraryFolderDTO> rows {
        { "b", "note", "b", late, late, false },
        { "z", "note", "z", early, early, false },
        { "a", "note", "a", late, late, false },
        { "c", "note", "c", late, late, false },
    };
    sortForPush(rows);
    std::string order;
    for (const auto& row : rows)
        order += row.id;
    EXPECT_EQ(order, "zabc");
}

TEST(SyncCursors, StoresSortedKeysWithTheOwnerAndTheKeysets)
{
    SyncCursors cursors;
    cursors.owner = "user-1";
    cursors.push["meta"] = { at("2025-01-31T08:15:00Z"), "" };
    cursors.push["folders"] = { at("2025-01-31T08:15:00.5Z"), "f9" };
    EXPECT_EQ(cursors.encode(),
        R"({"owner":"user-1","pull":{},"push":{"folders":"2025-01-31T08:15:00.500000Z","meta":"2025-01-31T08:15:00.000000Z"},"pushIds":{"folders":"f9"}})");
    EXPECT_EQ(SyncCursors::decode(cursors.encode()), cursors);
}

TEST(SyncCursors, ReadsTheOlderFormAndRefusesAnotherOwnersText)
{
    const auto older = SyncCursors::decode(R"({"pull":{"recordings":"2025-01-31T08:15:00Z"},"push":{}})");
    ASSERT_TRUE(older);
    EXPECT_FALSE(older->owner);
    EXPECT_EQ(older->pull.at("recordings"), (KeysetCursor { at("2025-01-31T08:15:00Z"), "" }));

    const auto mine = SyncCursors::decodeFor(R"({"pull":{"recordings":"2025-01-31T08:15:00Z"},"push":{}})", "u2");
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->owner, "u2");
    EXPECT_EQ(mine->pull.size(), 1u);

    const auto foreign
        = SyncCursors::decodeFor(R"({"owner":"u1","pull":{"recordings":"2025-01-31T08:15:00Z"},"push":{}})", "u2");
    ASSERT_TRUE(foreign);
    EXPECT_TRUE(foreign->empty());
    EXPECT_EQ(foreign->owner, "u2");

    for (const char* bad : { "", "[]", R"({"pull":{}})", R"({"pull":{"a":"2025-01-31"},"push":{}})",
             R"({"owner":3,"pull":{},"push":{}})" })
        EXPECT_FALSE(SyncCursors::decode(bad)) << bad;
}

TEST(LibrarySyncClient, QuotesTheIdOfTheContinuationFilter)
{
    EXPECT_EQ(keysetFilter({ at("2025-01-31T08:15:00Z"), R"(a"b\c,)" }),
        R"((updated_at.gt.2025-01-31T08:15:00.000000Z,and(updated_at.eq.2025-01-31T08:15:00.000000Z,id.gt."a\"b\\c,")))");
}

TEST(LibrarySyncReconcile, NamesIdsInAListNoIdCanSplitOrEnd)
{
    struct Case {
        std::vector<std::string> ids;
        const char* filter;
    };
    const Case cases[] = {
        { { "r1" }, R"(in.("r1"))" },
        { { "a,b", "c" }, R"(in.("a,b","c"))" },
        { { R"(q"x)", R"(back\slash)" }, R"(in.("q\"x","back\\slash"))" },
        { { "p)", "(", "in.(x)" }, R"f(in.("p)","(","in.(x)"))f" },
        { { "", " " }, R"(in.(""," "))" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(idListFilter(c.ids), c.filter);
}

TEST(LibrarySyncReconcile, FetchesARowThisComputerLacksOrHoldsOlder)
{
    const Date time = at("2025-01-31T08:15:00Z");
    struct Case {
        const char* name;
        bool deleted;
        std::optional<Date> local;
        bool fetched;
    };
    const Case cases[] = {
        { "a live row missing here", false, std::nullopt, true },
        { "a tombstone of a row missing here", true, std::nullopt, false },
        { "a live row held older", false, time.addingSeconds(-0.000001), true },
        { "a tombstone of a row held older", true, time.addingSeconds(-1), true },
        { "a row held at the same time", false, time, false },
        { "a tombstone held at the same time", true, time, false },
        { "a row changed here later", false, time.addingSeconds(0.000001), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(needsFetch({ "r1", std::nullopt, time, c.deleted }, c.local), c.fetched) << c.name;
}

TEST(LibrarySyncReconcile, ReadsAPageOfStampsStrictly)
{
    EXPECT_EQ(stampColumns(LibrarySyncTable::folders), "id,updated_at,deleted,scope");
    EXPECT_EQ(stampColumns(LibrarySyncTable::recordings), "id,updated_at,deleted");
    const auto stamps = decodeReply<LibraryRowStamp>(
        R"([{"id":"f1","updated_at":"2025-01-31T08:15:00.5Z","deleted":false,"scope":"note"},)"
        R"({"id":"r1","updated_at":"2025-01-31T09:15:00+01:00","deleted":true,"other":1}])");
    ASSERT_EQ(stamps.size(), 2u);
    EXPECT_EQ(stamps[0], (LibraryRowStamp { "f1", "note", at("2025-01-31T08:15:00.5Z"), false }));
    EXPECT_EQ(stamps[1], (LibraryRowStamp { "r1", std::nullopt, at("2025-01-31T08:15:00Z"), true }));
    for (const char* bad : { R"([{"updated_at":"2025-01-31T08:15:00Z","deleted":false}])",
             R"([{"id":"r1","updated_at":"2025-01-31","deleted":false}])",
             R"([{"id":"r1","updated_at":"2025-01-31T08:15:00Z"}])",
             R"([{"id":"r1","updated_at":"2025-01-31T08:15:00Z","deleted":null}])",
             R"([{"id":7,"updated_at":"2025-01-31T08:15:00Z","deleted":false}])", R"({"id":"r1"})" })
        EXPECT_THROW(decodeReply<LibraryRowStamp>(bad), RowDecodeError) << bad;
}

} // namespace
