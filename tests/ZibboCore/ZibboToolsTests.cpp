#include <gtest/gtest.h>
#include <sqlite3.h>

#include <Support/Json.h>
#include <Support/Text.h>
#include <Support/Uuid.h>
#include <ZibboCore/ZibboTools.h>

#include "ZibboCore/ZibboFixtures.h"

namespace ZibboTests {
namespace {

using AppCore::Recording;
using Kind = AppCore::Recording::Kind;
namespace Tools = ZibboCore::ZibboTools;

// Counts the searches that reach the real searcher.
class CountingSearcher final : public Store::RecordingSearching {
public:
    explicit CountingSearcher(std::shared_ptr<Store::RecordingSearching> inner)
        : inner(std::move(inner))
    {
    }
    std::vector<Store::SearchHit> search(const std::string& query, const std::optional<Support::Date>& earliest,
        const std::optional<Support::Date>& latest, std::int64_t limit) override
    {
        ++calls;
        lastQuery = query;
        lastLimit = limit;
        return inner->search(query, earliest, latest, limit);
    }
    std::shared_ptr<Store::RecordingSearching> inner;
    int calls = 0;
    std::string lastQuery;
    std::int64_t lastLimit = 0;
};

class FailingSearcher final : public Store::RecordingSearching {
public:
    std::vector<Store::SearchHit> search(const std::string&, const std::optional<Support::Date>&,
        const std::optional<Support::Date>&, std::int64_t) override
    {
        throw Store::StoreError(Store::StoreError::Kind::sql, "disk I/O error");
    }
};

// Drops the recordings table through a second connection, so the store's next statements fail.
void dropRecordingsTable(const ScratchLibrary& library)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Store::SQLiteStore::defaultPath(library.folder.path()).c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 3000);
    char* message = nullptr;
    const int result
        = sqlite3_exec(db, "DROP TABLE recordings_fts; DROP TABLE recordings;", nullptr, nullptr, &message);
    const std::string error = message ? message : "";
    sqlite3_free(message);
    sqlite3_close(db);
    ASSERT_EQ(result, SQLITE_OK) << error;
}

std::vector<std::string> ids(const std::vector<Store::SearchHit>& hits)
{
    std::vector<std::string> result;
    for (const auto& hit : hits)
        result.push_back(hit.recordingID);
    return result;
}

TEST(ZibboToolSpecs, AreTheThreeToolsInOrderWithCompactSchemasOfTheExpectedBytes)
{
    const auto& tools = Tools::all();
    ASSERT_EQ(tools.size(), 3u);
    struct Expected {
        const char* name;
        std::size_t descriptionBytes;
        std::size_t schemaBytes;
    };
    const Expected expected[] = {
        { "search_recordings", 219, 469 },
        { "create_note", 111, 257 },
        { "list_recordings", 413, 534 },
    };
    for (std::size_t index = 0; index < 3; ++index) {
        SCOPED_TRACE(expected[index].name);
        EXPECT_EQ(tools[index].name, expected[index].name);
        EXPECT_EQ(tools[index].description.size(), expected[index].descriptionBytes);
        EXPECT_EQ(tools[index].parametersJSONSchema.size(), expected[index].schemaBytes);
        // One line of compact JSON, keys in order, the em dash as the character itself.
        auto parsed = Support::Json::parse(tools[index].parametersJSONSchema);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->dump(), tools[index].parametersJSONSchema);
        EXPECT_EQ(tools[index].parametersJSONSchema.find("\\u"), std::string::npos);
    }
    EXPECT_NE(tools[0].parametersJSONSchema.find("transcript — names"), std::string::npos);
    EXPECT_NE(tools[2].parametersJSONSchema.find(R"("required":[])"), std::string::npos);
    EXPECT_NE(tools[2].description.find("`kinds`"), std::string::npos);
    EXPECT_EQ(Tools::searchRecordingsName, "search_recordings");
    EXPECT_EQ(Tools::createNoteName, "create_note");
    EXPECT_EQ(Tools::listRecordingsName, "list_recordings");
}

// A library of every kind over one week of March 2026, in São Paulo time.
class ZibboToolsOverStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        library.save({
            recording("d1", Kind::dictation, "Budget review with Ana about the Lisbon office", local(2026, 3, 2, 9),
                "Budget"),
            recording("c1", Kind::call, "Weekly sync with Ana and Bruno about the roadmap", local(2026, 3, 3, 14),
                "Weekly sync", "Recap: roadmap agreed, Lisbon next"),
            recording("n1", Kind::note, "Buy milk and eggs", local(2026, 3, 4, 8), "Groceries"),
            recording("d2", Kind::dictation, "Lisbon trip plans at midnight", local(2026, 3, 5, 0, 0, 0)),
            recording("d3", Kind::dictation, "A late Lisbon thought", local(2026, 3, 5, 23, 59, 59), ""),
            recording("d4", Kind::dictation, "Lisbon half a second before midnight",
                local(2026, 3, 5, 23, 59, 59).addingSeconds(0.5)),
            recording("c2", Kind::call, "Vendor call transcript", local(2026, 3, 6, 10), "Vendor call", std::nullopt,
                "User notes on Lisbon"),
            recording("n2", Kind::note, "Ideas for the Lisbon offsite", local(2026, 3, 7, 18), "Offsite"),
        });
    }

    std::vector<std::string> listed(const std::string& arguments)
    {
        return ids(Tools::listRecordings(arguments, *library.store).hits);
    }
    std::vector<std::string> searched(const std::string& arguments)
    {
        return ids(Tools::searchRecordings(arguments, *library.searcher).hits);
    }

    ZonePin zone { testZone };
    ScratchLibrary library;
};

TEST_F(ZibboToolsOverStore, SearchWithoutAUsableQueryAnswersSoWithoutTouchingTheSearcher)
{
    auto counting = std::make_shared<CountingSearcher>(library.searcher);
    for (const char* arguments : { "{}", R"({"query":"   "})", R"({"query":" \n\t"})", R"({"query":5})",
             R"({"query":null})", R"({"query":["Lisbon"]})", "not json", "[\"Lisbon\"]", "", "\"Lisbon\"" }) {
        SCOPED_TRACE(arguments);
        const auto outcome = Tools::searchRecordings(arguments, *counting);
        EXPECT_EQ(outcome.text, "search_recordings needs a non-empty query.");
        EXPECT_TRUE(outcome.hits.empty());
    }
    EXPECT_EQ(counting->calls, 0);
}

TEST_F(ZibboToolsOverStore, SearchPassesTheTrimmedQueryAndGivesEntriesInTheSearchersOrder)
{
    auto counting = std::make_shared<CountingSearcher>(library.searcher);
    const auto outcome = Tools::searchRecordings(R"({"query":"  Lisbon \n"})", *counting);
    EXPECT_EQ(counting->lastQuery, "Lisbon");
    EXPECT_EQ(counting->lastLimit, 8);
    EXPECT_EQ(ids(outcome.hits), (std::vector<std::string> { "n2", "c2", "d4", "d3", "d2", "c1", "d1" }));
    // Each entry: the header, a line break and the searcher's snippet unchanged.
    const auto expectedFirst = "[(note) Offsite — 07 Mar 2026]\n" + outcome.hits[0].snippet;
    EXPECT_TRUE(outcome.text.starts_with(expectedFirst + "\n\n[(call) Vendor call — 06 Mar 2026]\n")) << outcome.text;
    EXPECT_EQ(outcome.text, Tools::formatHits(outcome.hits));
}

TEST_F(ZibboToolsOverStore, BothBoundsOnOneDayCoverThatLocalDayUpTo235959)
{
    const std::string day = R"({"date_from":"2026-03-05","date_to":"2026-03-05"})";
    EXPECT_EQ(listed(day), (std::vector<std::string> { "d3", "d2" }));
    EXPECT_EQ(searched(R"({"query":"Lisbon","date_from":"2026-03-05","date_to":"2026-03-05"})"),
        (std::vector<std::string> { "d3", "d2" }));
    // Spaces around a date are trimmed.
    EXPECT_EQ(listed(R"({"date_from":" 2026-03-05\n","date_to":"\t2026-03-05 "})"),
        (std::vector<std::string> { "d3", "d2" }));
}

TEST_F(ZibboToolsOverStore, ReadsEachFormOfADateArgument)
{
    struct Case {
        const char* arguments;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // A date-time as the upper bound covers the rest of its local day.
        { R"({"date_to":"2026-03-04T09:00:00-03:00"})", { "n1", "c1", "d1" } },
        // Its instant in UTC, late on the 4th in São Paulo: the local day still ends on the 4th.
        { R"({"date_to":"2026-03-05T02:30:00Z"})", { "n1", "c1", "d1" } },
        // As the lower bound it is that instant.
        { R"({"date_from":"2026-03-04T08:00:01-03:00","date_to":"2026-03-05"})", { "d3", "d2" } },
        { R"({"date_from":"2026-03-04T08:00:00-03:00","date_to":"2026-03-04"})", { "n1" } },
        // Dates in words, other shapes and other kinds are no bound.
        { R"({"date_from":"last week","date_to":"2026-03-03"})", { "c1", "d1" } },
        { R"({"date_from":"2026-3-5","date_to":"2026-03-02"})", { "d1" } },
        { R"({"date_from":"2026-03-05T10:00","date_to":"2026-03-02"})", { "d1" } },
        { R"({"date_from":"2026-02-30","date_to":"2026-03-02"})", { "d1" } },
        { R"({"date_from":20260305,"date_to":"2026-03-02"})", { "d1" } },
        { R"({"date_from":"","date_to":"   "})", { "n2", "c2", "d4", "d3", "d2", "c1", "d1", "n1" } },
        // A lower bound after the upper one is not corrected.
        { R"({"date_from":"2026-03-06","date_to":"2026-03-03"})", {} },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.arguments);
        auto expected = entry.expected;
        if (expected.size() == 8) // every recording, newest first
            expected = { "n2", "c2", "d4", "d3", "d2", "n1", "c1", "d1" };
        EXPECT_EQ(listed(entry.arguments), expected);
    }
}

TEST_F(ZibboToolsOverStore, ReadsTheKindsFilter)
{
    struct Case {
        const char* arguments;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        { R"({"kinds":["call"]})", { "c2", "c1" } },
        { R"({"kinds":["note","call"]})", { "n2", "c2", "n1", "c1" } },
        { R"({"kinds":["call","meeting"]})", { "c2", "c1" } },
        { R"({"kinds":["meeting"]})", { "n2", "c2", "d4", "d3", "d2", "n1", "c1", "d1" } },
        { R"({"kinds":["Call"]})", { "n2", "c2", "d4", "d3", "d2", "n1", "c1", "d1" } },
        { R"({"kinds":"call"})", { "n2", "c2", "d4", "d3", "d2", "n1", "c1", "d1" } },
        { R"({"kinds":[]})", { "n2", "c2", "d4", "d3", "d2", "n1", "c1", "d1" } },
        { R"({"kinds":[1,null,"note"]})", { "n2", "n1" } },
        { R"({"kinds":["dictation"],"date_from":"2026-03-05","limit":2})", { "d4", "d3" } },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.arguments);
        EXPECT_EQ(listed(entry.arguments), entry.expected);
    }
}

TEST_F(ZibboToolsOverStore, ListsWithBodiesHeadersAndHitsOfTheSameText)
{
    const auto outcome = Tools::listRecordings(R"({"date_from":"2026-03-03","date_to":"2026-03-06"})", *library.store);
    EXPECT_EQ(outcome.text,
        "[(call) Vendor call — 06 Mar 2026]\nUser notes on Lisbon\n\n"
        "[(dictation) Untitled — 05 Mar 2026]\nLisbon half a second before midnight\n\n"
        "[(dictation) Untitled — 05 Mar 2026]\nA late Lisbon thought\n\n"
        "[(dictation) Untitled — 05 Mar 2026]\nLisbon trip plans at midnight\n\n"
        "[(note) Groceries — 04 Mar 2026]\nBuy milk and eggs\n\n"
        "[(call) Weekly sync — 03 Mar 2026]\nRecap: roadmap agreed, Lisbon next");
    ASSERT_EQ(outcome.hits.size(), 6u);
    EXPECT_EQ(outcome.hits[0],
        (Store::SearchHit { "c2", Kind::call, local(2026, 3, 6, 10), "Vendor call", "User notes on Lisbon" }));
    // The title is kept as stored: absent stays absent, empty stays empty.
    EXPECT_EQ(outcome.hits[1].title, std::nullopt);
    EXPECT_EQ(outcome.hits[2].title, std::optional<std::string>(""));
    EXPECT_EQ(outcome.hits[5].snippet, "Recap: roadmap agreed, Lisbon next");

    EXPECT_EQ(Tools::listRecordings(R"({"date_from":"2027-01-01"})", *library.store),
        (Tools::Outcome { "No recordings in that period.", {} }));
    EXPECT_EQ(Tools::searchRecordings(R"({"query":"zeppelin"})", *library.searcher),
        (Tools::Outcome { "No matching recordings found.", {} }));
}

TEST_F(ZibboToolsOverStore, AnswersStoreFailuresWithTheirShortTexts)
{
    FailingSearcher failing;
    EXPECT_EQ(Tools::searchRecordings(R"({"query":"Lisbon"})", failing),
        (Tools::Outcome { "Search failed — try again with different terms.", {} }));

    // A database whose table went away behind the store's back fails every read and write.
    dropRecordingsTable(library);
    EXPECT_EQ(Tools::searchRecordings(R"({"query":"Lisbon"})", *library.searcher),
        (Tools::Outcome { "Search failed — try again with different terms.", {} }));
    EXPECT_EQ(
        Tools::listRecordings("{}", *library.store), (Tools::Outcome { "Couldn't list recordings — try again.", {} }));
    EXPECT_EQ(Tools::createNote(R"({"content":"Buy milk"})", *library.store, [] { return local(2026, 3, 8); }),
        "Couldn't save the note — try again.");
}

class ZibboLimits : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<Recording> many;
        for (int index = 0; index < 25; ++index) {
            many.push_back(recording("r" + std::to_string(index), Kind::dictation,
                "alpha entry " + std::to_string(index), local(2026, 2, 1, 8).addingSeconds(3600.0 * index)));
        }
        library.save(many);
    }
    ZonePin zone { testZone };
    ScratchLibrary library;
};

TEST_F(ZibboLimits, ClampsTheLimitAsANumberAndFallsBackToTheDefaultForOtherKinds)
{
    struct Case {
        const char* limit;
        std::size_t searchCount;
        std::size_t listCount;
    };
    const Case cases[] = {
        { "0", 1, 1 },
        { "-3", 1, 1 },
        { "50", 20, 20 },
        { "5.9", 5, 5 },
        { "0.5", 1, 1 },
        { "\"5\"", 8, 10 },
        { "null", 8, 10 },
        { "true", 8, 10 },
        { "1e300", 20, 20 },
        { "-1e300", 1, 1 },
        { "18446744073709551616", 20, 20 },
        { "20", 20, 20 },
        { "3", 3, 3 },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.limit);
        const std::string limit = entry.limit;
        const auto search = Tools::searchRecordings(R"({"query":"alpha","limit":)" + limit + "}", *library.searcher);
        EXPECT_EQ(search.hits.size(), entry.searchCount);
        const auto list = Tools::listRecordings(R"({"limit":)" + limit + "}", *library.store);
        EXPECT_EQ(list.hits.size(), entry.listCount);
        // The newest are kept; the oldest are left out.
        ASSERT_FALSE(list.hits.empty());
        EXPECT_EQ(list.hits.front().recordingID, "r24");
    }
}

TEST_F(ZibboToolsOverStore, ModelQueriesInSearchSyntaxAreReadAsWords)
{
    for (const char* query :
        { R"(\"Lisbon)", R"(\"Lisbon\" \"Ana)", "NEAR(Lisbon Ana, 3)", "title:Lisbon", "transcript : Ana", "Lis*", "*",
            "-Lisbon", "- Lisbon", "NOT Lisbon", "Lisbon AND", "OR", "(Lisbon", "Lisbon))", "((", "!!!", "?", "...",
            "^Lisbon", "{transcript title}: Ana", "'", "\\", "Lisbon +", "Ana OR (", "\\u0000Lisbon" }) {
        SCOPED_TRACE(query);
        const auto outcome = Tools::searchRecordings(std::string(R"({"query":")") + query + R"("})", *library.searcher);
        EXPECT_NE(outcome.text, "Search failed — try again with different terms.");
        EXPECT_FALSE(outcome.text.empty());
    }
    // Words beside the syntax still find what holds them.
    EXPECT_EQ(searched(R"x({"query":"NEAR(Lisbon Ana, 3)"})x"), (std::vector<std::string> { "c1", "d1" }));
    EXPECT_FALSE(searched(R"({"query":"title: Lisbon"})").empty());
    EXPECT_EQ(Tools::searchRecordings(R"({"query":"!!!"})", *library.searcher).text, "No matching recordings found.");
}

TEST(ZibboToolEntries, CutBodiesAt200UserPerceivedCharacters)
{
    ZonePin zone { testZone };
    const auto calendar = testCalendar();
    // Accented letters written as a letter and a combining mark, and emoji of several code points.
    const std::string unit = "e\u0301👍🏽ção ";
    std::string text;
    while (Support::Text::graphemeCount(text) < 200)
        text += unit;
    text = Support::Text::graphemeSlice(text, 0, 200);
    ASSERT_EQ(Support::Text::graphemeCount(text), 200u);
    const std::string longer = text + "x";

    struct Case {
        Recording recording;
        std::string body;
    };
    const Case cases[] = {
        { recording("a", Kind::dictation, text, local(2026, 3, 5)), text },
        { recording("b", Kind::dictation, longer, local(2026, 3, 5)), text + "…" },
        { recording("c", Kind::dictation, "  \n" + longer + "\n ", local(2026, 3, 5)), text + "…" },
        // The summary first, an empty one too; then the notes; then the transcript.
        { recording("d", Kind::call, "transcript", local(2026, 3, 5), "T", "", "notes"), "" },
        { recording("e", Kind::call, "transcript", local(2026, 3, 5), "T", std::nullopt, " notes "), "notes" },
        { recording("f", Kind::call, "transcript", local(2026, 3, 5), "T", " recap\n", "notes"), "recap" },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.recording.id);
        EXPECT_EQ(Tools::recordingBody(entry.recording), entry.body);
    }
    EXPECT_EQ(Tools::recordingEntry(cases[3].recording, calendar), "[(call) T — 05 Mar 2026]\n");
}

TEST(ZibboToolEntries, HeadersNameTheKindTheTitleOrUntitledAndTheEnglishDate)
{
    const auto calendar = testCalendar();
    const auto date = local(2026, 3, 5, 23, 30);
    struct Case {
        Store::SearchHit hit;
        std::string entry;
    };
    const Case cases[] = {
        { { "1", Kind::call, date, "Weekly sync", "…roadmap…" }, "[(call) Weekly sync — 05 Mar 2026]\n…roadmap…" },
        { { "2", Kind::note, date, std::nullopt, "x" }, "[(note) Untitled — 05 Mar 2026]\nx" },
        { { "3", Kind::dictation, date, "", "" }, "[(dictation) Untitled — 05 Mar 2026]\n" },
        { { "4", Kind::dictation, date, " spaced ", " s " }, "[(dictation)  spaced  — 05 Mar 2026]\n s " },
        { { "5", Kind::note, local(2026, 12, 1), "Dec", "y" }, "[(note) Dec — 01 Dec 2026]\ny" },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.hit.recordingID);
        EXPECT_EQ(Tools::hitEntry(entry.hit, calendar), entry.entry);
    }
    // The date is the local one: 23:30 in São Paulo is already the 6th in UTC.
    EXPECT_EQ(Tools::hitEntry(cases[0].hit, Support::Calendar::named("UTC")),
        "[(call) Weekly sync — 06 Mar 2026]\n…roadmap…");
    EXPECT_EQ(Tools::formatHits({ cases[1].hit, cases[2].hit }, calendar),
        "[(note) Untitled — 05 Mar 2026]\nx\n\n[(dictation) Untitled — 05 Mar 2026]\n");
    EXPECT_EQ(Tools::formatHits({}, calendar), "No matching recordings found.");
}

TEST(ZibboCreateNote, SavesTheContentUnchangedWithADerivedOrGivenTitle)
{
    ZonePin zone { testZone };
    struct Case {
        std::string arguments;
        std::string transcript;
        std::string title;
    };
    const Case cases[] = {
        { R"({"content":"  Buy milk\n"})", "  Buy milk\n", "Buy milk" },
        { R"({"content":"one two three four five six seven eight nine ten"})",
            "one two three four five six seven eight nine ten", "one two three four five six" },
        { R"({"content":"Call\tAna\n\nabout   Lisbon","title":"   "})", "Call\tAna\n\nabout   Lisbon",
            "Call Ana about Lisbon" },
        { R"({"content":"Buy milk","title":"  Groceries \n"})", "Buy milk", "Groceries" },
        { R"({"content":"Buy milk","title":7})", "Buy milk", "Buy milk" },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.arguments);
        ScratchLibrary library;
        const auto when = local(2026, 3, 8, 12);
        int clockReadings = 0;
        const auto text = Tools::createNote(entry.arguments, *library.store, [&] {
            ++clockReadings;
            return when;
        });
        EXPECT_EQ(text, "Note saved: " + entry.title);
        EXPECT_EQ(clockReadings, 1);
        const auto saved = library.store->allRecordings();
        ASSERT_EQ(saved.size(), 1u);
        const Recording& note = saved.front();
        const auto uuid = Support::Uuid::parse(note.id);
        ASSERT_TRUE(uuid.has_value());
        EXPECT_EQ(note.id, uuid->string()); // upper case
        EXPECT_EQ(note,
            (Recording { .id = note.id,
                .kind = Kind::note,
                .transcript = entry.transcript,
                .durationSeconds = 0,
                .createdAt = when,
                .title = entry.title,
                .updatedAt = when }));
        // A saved note is a note: the listing finds it.
        EXPECT_EQ(Tools::listRecordings(R"({"kinds":["note"]})", *library.store).hits.size(), 1u);
    }
}

TEST(ZibboCreateNote, RefusesContentThatIsMissingBlankOrNotAString)
{
    ScratchLibrary library;
    for (const char* arguments : { "{}", R"({"content":""})", R"({"content":"  \n\t"})", R"({"content":5})",
             R"({"content":["a"]})", R"({"title":"Only a title"})", "{not json", "[]" }) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(Tools::createNote(arguments, *library.store, [] { return Support::Date(); }),
            "create_note needs non-empty content.");
    }
    EXPECT_TRUE(library.store->allRecordings().empty());
    EXPECT_EQ(Tools::noteTitle(" \n "), "Untitled note");
}

} // namespace
} // namespace ZibboTests
