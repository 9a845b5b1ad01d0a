#include "Store/RecordingSearcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>

#include "Store/SQLiteStatement.h"
#include "Store/SQLiteStore.h"
#include "StoreFixture.h"

namespace {

using AppCore::Recording;
using Store::RecordingSearcher;
using Store::SearchHit;
using StoreTesting::bareRecording;
using StoreTesting::StoreFixture;
using StoreTesting::testDate;

class RecordingSearcherTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        searcher = std::make_shared<RecordingSearcher>(store);
    }

    void save(const std::string& id, const std::string& transcript, double seconds,
        std::optional<std::string> title = std::nullopt)
    {
        Recording recording = bareRecording(id, Recording::Kind::call, transcript, testDate(seconds));
        recording.title = std::move(title);
        store->saveRecording(recording);
    }

    std::vector<std::string> found(const std::string& query, std::int64_t limit = 50,
        std::optional<Support::Date> earliest = std::nullopt, std::optional<Support::Date> latest = std::nullopt)
    {
        std::vector<std::string> ids;
        for (const auto& hit : searcher->search(query, earliest, latest, limit))
            ids.push_back(hit.recordingID);
        return ids;
    }

    std::shared_ptr<RecordingSearcher> searcher;
};

TEST(RecordingSearcherExpression, QuotesEveryWordAndJoinsThemWithOr)
{
    const struct {
        std::string text;
        std::optional<std::string> expression;
    } cases[] = {
        { "budget review", "\"budget\" OR \"review\"" },
        { "\"budget review\"", "\"budget\" OR \"review\"" },
        { "  tabs\tand\nlines\u3000ideographic\u00a0nbsp  ",
            "\"tabs\" OR \"and\" OR \"lines\" OR \"ideographic\" OR \"nbsp\"" },
        { "NEAR(a b) title:x -y z* ^w", "\"NEAR(a\" OR \"b)\" OR \"title:x\" OR \"-y\" OR \"z*\" OR \"^w\"" },
        { "ca\"fé", "\"café\"" },
        { "\"", std::nullopt },
        { "  \"\" \t \" ", std::nullopt },
        { "", std::nullopt },
        { std::string("word\0\" more", 11), "\"word\"" },
        // A piece that searches for the same words as an earlier one is written once.
        { "b B b. (b) \"b\" b,b B.B budget", "\"b\" OR \"b,b\" OR \"budget\"" },
        { "café Café café", "\"café\" OR \"Café\"" },
        { ". , ...", "\".\"" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(RecordingSearcher::ftsExpression(c.text), c.expression) << c.text;
}

TEST_F(RecordingSearcherTest, FindsAnyOfTheWordsNewestFirst)
{
    save("old", "the budget is tight", 10);
    save("new", "please review this", 30);
    save("both", "budget review meeting", 20);
    save("neither", "lunch plans", 40);

    EXPECT_EQ(found("budget review"), (std::vector<std::string> { "new", "both", "old" }));
    // Quotes do not make a phrase: the two words are still searched separately.
    EXPECT_EQ(found("\"budget review\""), (std::vector<std::string> { "new", "both", "old" }));
    // Repeated words find what the words once find.
    EXPECT_EQ(found("budget Budget, review budget review."), (std::vector<std::string> { "new", "both", "old" }));
}

TEST_F(RecordingSearcherTest, MatchesWordsWithAccentsAndCaseDifferences)
{
    save("pt", "Reunião sobre o orçamento do café", 10);
    EXPECT_EQ(found("orçamento"), std::vector<std::string> { "pt" });
    EXPECT_EQ(found("REUNIÃO"), std::vector<std::string> { "pt" });
    EXPECT_EQ(found("cafe"), std::vector<std::string> { "pt" });
}

TEST_F(RecordingSearcherTest, ReadsHostileQueriesAsPlainWords)
{
    save("target", "alpha beta gamma", 10);
    save("bystander", "zeta eta", 20);
    save("keyword", "do not NEAR me", 30);
    save("columns", "x", 40, std::string("review"));

    const std::string hostile[] = {
        "\"",
        "\"alpha",
        "alpha\"",
        "NEAR(alpha beta)",
        "alpha*",
        "-alpha",
        "(alpha OR",
        "transcript:alpha",
        "{transcript title}:alpha",
        "^alpha",
        "alpha AND",
        "NOT",
        "OR OR OR",
        "\"\"\"",
        "*",
        "-",
        "()",
        ":",
        "+",
        std::string("alpha\0\"(", 9),
    };
    for (const auto& query : hostile)
        EXPECT_NO_THROW(searcher->search(query, std::nullopt, std::nullopt, 10)) << query;

    // NOT is a word, not a negation; a star is no prefix; a column filter is two words.
    EXPECT_EQ(found("NOT"), std::vector<std::string> { "keyword" });
    EXPECT_EQ(found("alp*"), std::vector<std::string> {});
    EXPECT_EQ(found("alpha NOT zeta"), (std::vector<std::string> { "keyword", "bystander", "target" }));
    EXPECT_EQ(found("title:review"), std::vector<std::string> {});
    EXPECT_EQ(found("(alpha"), std::vector<std::string> { "target" });
    EXPECT_EQ(found("\"\" \""), std::vector<std::string> {});
}

TEST_F(RecordingSearcherTest, AppliesInclusiveBoundsAndTheLimit)
{
    for (int i = 1; i <= 5; ++i)
        save("r" + std::to_string(i), "common word", i * 10);

    EXPECT_EQ(found("common", 50, testDate(20), testDate(40)), (std::vector<std::string> { "r4", "r3", "r2" }));
    EXPECT_EQ(found("common", 50, testDate(40)), (std::vector<std::string> { "r5", "r4" }));
    EXPECT_EQ(found("common", 50, std::nullopt, testDate(10)), (std::vector<std::string> { "r1" }));
    EXPECT_EQ(found("common", 2), (std::vector<std::string> { "r5", "r4" }));
    EXPECT_EQ(found("common", 1, testDate(10), testDate(30)), (std::vector<std::string> { "r3" }));
    EXPECT_TRUE(found("common", 0).empty());
    EXPECT_EQ(found("common", -1).size(), 5u);
}

TEST_F(RecordingSearcherTest, ReturnsHitsWithTitlesAndSnippets)
{
    save("titled", "nothing relevant here", 10, std::string("Quarterly roadmap"));
    save("untitled",
        "first second third fourth fifth sixth seventh eighth ninth tenth eleventh twelfth thirteenth "
        "fourteenth fifteenth sixteenth keyword seventeenth eighteenth nineteenth twentieth twentyfirst "
        "twentysecond twentythird twentyfourth twentyfifth",
        20);

    const auto titled = searcher->search("roadmap", std::nullopt, std::nullopt, 10);
    ASSERT_EQ(titled.size(), 1u);
    EXPECT_EQ(titled[0],
        (SearchHit { "titled", Recording::Kind::call, testDate(10), "Quarterly roadmap", "Quarterly roadmap" }));

    const auto untitled = searcher->search("keyword", std::nullopt, std::nullopt, 10);
    ASSERT_EQ(untitled.size(), 1u);
    EXPECT_EQ(untitled[0].title, std::nullopt);
    const std::string& snippet = untitled[0].snippet;
    EXPECT_NE(snippet.find("keyword"), std::string::npos) << snippet;
    EXPECT_EQ(snippet.rfind("…", 0), 0u) << snippet;
    EXPECT_EQ(snippet.substr(snippet.size() - std::string("…").size()), "…") << snippet;
    EXPECT_EQ(snippet.find("fifth sixth"), std::string::npos) << snippet;
}

TEST_F(RecordingSearcherTest, ReadsAnUnknownKindAsDictation)
{
    save("r", "strange kind", 10);
    StoreTesting::RawConnection(databasePath()).exec("UPDATE recordings SET kind = 'memo';");
    const auto hits = searcher->search("strange", std::nullopt, std::nullopt, 10);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].kind, Recording::Kind::dictation);
}

// The plain single statement: a snippet for every match, then the order and the limit.
std::vector<SearchHit> searchInOnePass(const StoreTesting::RawConnection& raw, const std::string& query,
    const std::optional<Support::Date>& earliest, const std::optional<Support::Date>& latest, std::int64_t limit)
{
    std::string sql = "SELECT r.id, r.kind, r.created_at, r.title,\n"
                      "snippet(recordings_fts, -1, '', '', '…', 12)\n"
                      "FROM recordings_fts f JOIN recordings r ON r.rowid = f.rowid\n"
                      "WHERE recordings_fts MATCH ?";
    if (earliest)
        sql += " AND r.created_at >= ?";
    if (latest)
        sql += " AND r.created_at <= ?";
    sql += " ORDER BY r.created_at DESC, r.id DESC LIMIT ?;";
    Store::SQLiteStatement statement(raw.get(), sql);
    int position = 1;
    statement.bindText(position++, *RecordingSearcher::ftsExpression(query));
    if (earliest)
        statement.bindDate(position++, *earliest);
    if (latest)
        statement.bindDate(position++, *latest);
    statement.bindInt64(position, limit);
    std::vector<SearchHit> hits;
    while (statement.step()) {
        hits.push_back({ statement.text(0),
            AppCore::recordingKindFromString(statement.text(1)).value_or(Recording::Kind::dictation), statement.date(2),
            statement.optionalText(3), statement.text(4) });
    }
    return hits;
}

TEST_F(RecordingSearcherTest, GivesTheSameHitsAndSnippetsAsOneSnippetPerMatchWhateverTheNumberOfMatches)
{
    // 600 recordings, each with a distinct time saved out of order: "common" in every second (more than are looked up
    // one by one), "sparse" in every fiftieth, "rare" in two; titles and summaries on some.
    const std::vector<std::string> filler { "alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel" };
    for (int i = 0; i < 600; ++i) {
        std::string text;
        for (int w = 0; w < 30; ++w)
            text += filler[static_cast<std::size_t>((i * 7 + w * 3) % 8)] + " ";
        if (i % 2 == 0)
            text.insert(static_cast<std::size_t>(i % 40) * 4, "common ");
        if (i % 50 == 0)
            text += "sparse ending";
        if (i == 17 || i == 420)
            text = "rare " + text;
        Recording recording = bareRecording("r" + std::to_string(i),
            i % 4 == 0 ? Recording::Kind::note : Recording::Kind::dictation, text, testDate((i * 389) % 600));
        if (i % 5 == 0)
            recording.title = "Title " + filler[static_cast<std::size_t>(i % 8)] + (i % 10 == 0 ? " common" : "");
        if (i % 7 == 0)
            recording.summary = "summary with sparse words";
        store->saveRecording(recording);
    }
    StoreTesting::RawConnection raw(databasePath());
    const struct {
        const char* query;
        std::optional<Support::Date> earliest;
        std::optional<Support::Date> latest;
        std::int64_t limit;
    } cases[] = {
        { "common", std::nullopt, std::nullopt, 20 },
        { "common", testDate(100), testDate(300), 20 },
        { "common", std::nullopt, testDate(50), 7 },
        { "common", testDate(590), std::nullopt, 20 },
        { "common sparse", std::nullopt, std::nullopt, -1 },
        { "common", std::nullopt, std::nullopt, 0 },
        { "sparse", std::nullopt, std::nullopt, 20 },
        { "sparse words", testDate(200), std::nullopt, 3 },
        { "rare", std::nullopt, std::nullopt, 20 },
        { "rare", testDate(0), testDate(599), 1 },
        { "absent", std::nullopt, std::nullopt, 20 },
    };
    for (const auto& test : cases) {
        const auto hits = searcher->search(test.query, test.earliest, test.latest, test.limit);
        EXPECT_EQ(hits, searchInOnePass(raw, test.query, test.earliest, test.latest, test.limit)) << test.query;
        if (test.limit == 20 && std::string(test.query) == "common" && !test.earliest && !test.latest)
            EXPECT_EQ(hits.size(), 20u);
    }
}

TEST_F(RecordingSearcherTest, OrdersEqualTimesByDescendingIdWhateverTheNumberOfMatches)
{
    for (int count : { 3, 300 }) {
        for (int i = 0; i < count; ++i)
            save("tie" + std::to_string(count) + "-" + std::to_string(1000 + i), "tied" + std::to_string(count), 5);
        const auto ids = found("tied" + std::to_string(count), 3);
        const std::string prefix = "tie" + std::to_string(count) + "-";
        EXPECT_EQ(ids,
            (std::vector<std::string> { prefix + std::to_string(999 + count), prefix + std::to_string(998 + count),
                prefix + std::to_string(997 + count) }));
    }
}

// The order in which a library's recordings were stored, by their order of creation.
enum class SavedOrder {
    asMade,
    newestFirst,
    twoDevicesOneAfterTheOther,
    twoDevicesThenTheNewestAsMade,
    oldOnesImportedLast
};

std::vector<int> savedOrder(SavedOrder order, int count)
{
    std::vector<int> indexes(static_cast<std::size_t>(count));
    std::iota(indexes.begin(), indexes.end(), 0);
    switch (order) {
    case SavedOrder::asMade:
        break;
    case SavedOrder::newestFirst:
        std::reverse(indexes.begin(), indexes.end());
        break;
    case SavedOrder::twoDevicesOneAfterTheOther:
        std::stable_partition(indexes.begin(), indexes.end(), [](int i) { return i % 2 == 0; });
        break;
    case SavedOrder::twoDevicesThenTheNewestAsMade:
        std::stable_partition(indexes.begin(), indexes.end() - 100, [](int i) { return i % 2 == 0; });
        break;
    case SavedOrder::oldOnesImportedLast:
        // Every thirtieth recording arrives after all the others, and two of them are among the newest.
        std::stable_partition(
            indexes.begin(), indexes.end(), [count](int i) { return i % 30 != 0 || i == count - 30; });
        break;
    }
    return indexes;
}

TEST_F(RecordingSearcherTest, GivesTheSameHitsAndSnippetsAsOneSnippetPerMatchWhateverTheOrderOfStoring)
{
    // 3 000 recordings of which runs of three and one run of 150 share their creation time (some
    // a fraction of a microsecond apart), stored in one transaction in each order: "every" in all, "half" in every
    // second, "fifth" in every fifth, "seldom" in every fortieth (few enough to be sorted directly), "newest" in the
    // newest forty only, "oldest" in the oldest three hundred only.
    constexpr int count = 3000;
    const std::vector<std::string> filler { "alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf" };
    const auto createdAt = [](int i) { return testDate(i >= 1200 && i < 1350 ? 1200 : i / 3 * 3); };
    for (const auto order : { SavedOrder::asMade, SavedOrder::newestFirst, SavedOrder::twoDevicesOneAfterTheOther,
             SavedOrder::twoDevicesThenTheNewestAsMade, SavedOrder::oldOnesImportedLast }) {
        StoreTesting::RawConnection raw(databasePath());
        raw.exec("DELETE FROM recordings; BEGIN;");
        for (const int i : savedOrder(order, count)) {
            std::string text = "every";
            for (int w = 0; w < 12; ++w)
                text += " " + filler[static_cast<std::size_t>((i * 5 + w) % 7)];
            if (i % 2 == 0)
                text += " half";
            if (i % 5 == 0)
                text.insert(0, "fifth ");
            if (i % 40 == 0)
                text += " seldom";
            if (i >= count - 40)
                text += " newest";
            if (i < 300)
                text += " oldest";
            Recording recording = bareRecording("id-" + std::to_string(i % 7) + "-" + std::to_string(i),
                i % 3 == 0 ? Recording::Kind::note : Recording::Kind::dictation, text, createdAt(i));
            if (i % 11 == 0)
                recording.title = "Title of " + std::to_string(i) + (i % 22 == 0 ? " seldom" : "");
            Store::SQLiteStatement insert(raw.get(),
                "INSERT INTO recordings (" + Store::SQLiteStore::recordingColumns()
                    + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);");
            Store::SQLiteStore::bindRecording(insert, recording);
            insert.run();
        }
        raw.exec("COMMIT;");
        // Times another program wrote, finer than the microseconds a date keeps.
        raw.exec("UPDATE recordings SET created_at = created_at + 0.0000004 WHERE rowid % 3 = 0;");
        const struct {
            const char* query;
            std::optional<Support::Date> earliest;
            std::optional<Support::Date> latest;
            std::int64_t limit;
            bool noneWithinTheDates = false;
        } cases[] = {
            { "every", std::nullopt, std::nullopt, 8 },
            { "every", std::nullopt, std::nullopt, 4 },
            { "every half fifth", std::nullopt, std::nullopt, 20 },
            { "half", std::nullopt, std::nullopt, 500 },
            { "fifth", std::nullopt, std::nullopt, -1 },
            { "fifth", createdAt(400), createdAt(2000), 100 },
            { "every", createdAt(1200), createdAt(1200), 200 },
            { "half", std::nullopt, createdAt(1300), 70 },
            { "seldom", std::nullopt, std::nullopt, 8 },
            { "seldom half", std::nullopt, std::nullopt, 8 },
            { "newest oldest", std::nullopt, std::nullopt, 50 },
            { "oldest", std::nullopt, std::nullopt, 8 },
            { "oldest", createdAt(100), std::nullopt, -1 },
            { "absent", std::nullopt, std::nullopt, 8 },
            // Dated searches far below the newest recordings, of a word every recording has and of
            // one a few have, and dates that hold no recording at all.
            { "every", createdAt(300), createdAt(330), 5 },
            { "every half", createdAt(30), createdAt(2400), -1 },
            { "seldom", createdAt(0), createdAt(900), 8 },
            { "oldest newest", createdAt(290), createdAt(2965), 30 },
            { "every", testDate(301), testDate(302), 8, true },
        };
        for (const auto& test : cases) {
            const auto hits = searcher->search(test.query, test.earliest, test.latest, test.limit);
            const auto expected = searchInOnePass(raw, test.query, test.earliest, test.latest, test.limit);
            EXPECT_EQ(hits, expected) << test.query << " limit " << test.limit << " saved in order "
                                      << static_cast<int>(order);
            if (test.noneWithinTheDates) {
                EXPECT_TRUE(expected.empty()) << test.query;
            } else if (std::string(test.query) != "absent") {
                EXPECT_FALSE(expected.empty()) << test.query;
            }
        }
    }
}

TEST_F(RecordingSearcherTest, GivesTheSameHitsForAWordLastSaidLongAgo)
{
    // 18 000 short recordings stored as made; "topic" only in thirty of the oldest thousand, and
    // "recent" in those thirty and the newest three.
    constexpr int count = 18000;
    StoreTesting::RawConnection raw(databasePath());
    raw.exec("BEGIN;");
    for (int i = 0; i < count; ++i) {
        std::string text = i % 2 == 0 ? "plain words" : "other words";
        if (i < 1000 && i % 33 == 0)
            text += " topic recent";
        if (i >= count - 3)
            text += " recent";
        Store::SQLiteStatement insert(raw.get(),
            "INSERT INTO recordings (" + Store::SQLiteStore::recordingColumns()
                + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);");
        Store::SQLiteStore::bindRecording(
            insert, bareRecording("r" + std::to_string(i), Recording::Kind::dictation, text, testDate(i)));
        insert.run();
    }
    raw.exec("COMMIT;");
    const struct {
        const char* query;
        std::optional<Support::Date> earliest;
        std::int64_t limit;
    } cases[] = {
        { "topic", std::nullopt, 8 },
        { "topic", std::nullopt, 40 },
        { "topic", testDate(500), 8 },
        { "recent", std::nullopt, 8 },
    };
    for (const auto& test : cases) {
        const auto hits = searcher->search(test.query, test.earliest, std::nullopt, test.limit);
        const auto expected = searchInOnePass(raw, test.query, test.earliest, std::nullopt, test.limit);
        EXPECT_EQ(hits, expected) << test.query << " limit " << test.limit;
        EXPECT_FALSE(expected.empty()) << test.query;
    }
}

// 600 recordings stored in the order they were made, "budget" in every one: the searcher reads
// the newest matches from the highest rowid down and learns on the way that no older rowid
// holds a newer recording. A recording moved to the newest place afterwards, by the store or by
// another connection, comes first in the next search.
TEST_F(RecordingSearcherTest, FindsARecordingMovedToTheNewestPlaceAfterASearch)
{
    for (int i = 0; i < 600; ++i)
        save("r" + std::to_string(i), "budget meeting number " + std::to_string(i), i);
    StoreTesting::RawConnection raw(databasePath());
    const struct {
        const char* how;
        const char* id;
        std::function<void(const std::string&, Support::Date)> move;
    } cases[] = {
        { "saved again by the store", "r5",
            [&](const std::string& id, Support::Date at) {
                store->saveRecording(bareRecording(id, Recording::Kind::call, "budget meeting moved", at));
            } },
        { "changed by another connection", "r9",
            [&](const std::string& id, Support::Date at) {
                Store::SQLiteStatement update(raw.get(), "UPDATE recordings SET created_at = ? WHERE id = ?;");
                update.bindDate(1, at);
                update.bindText(2, id);
                update.run();
            } },
    };
    double newest = 600;
    for (const auto& test : cases) {
        EXPECT_EQ(searcher->search("budget", std::nullopt, std::nullopt, 8),
            searchInOnePass(raw, "budget", std::nullopt, std::nullopt, 8))
            << test.how;
        test.move(test.id, testDate(newest += 100));
        const auto hits = searcher->search("budget", std::nullopt, std::nullopt, 8);
        EXPECT_EQ(hits, searchInOnePass(raw, "budget", std::nullopt, std::nullopt, 8)) << test.how;
        ASSERT_FALSE(hits.empty()) << test.how;
        EXPECT_EQ(hits.front().recordingID, test.id) << test.how;
    }
}

// What one search learned of the order of the newest recordings is joined to what a later
// search of older ones reads: a recording stored early with a time among the later ones still
// takes its place.
TEST_F(RecordingSearcherTest, GivesTheSameHitsWhenAnEarlierSearchLearnedTheNewestOrder)
{
    // r0…r599 stored in the order made, but r5 is made between r25 and r26; "omega" in r5 and
    // in every tenth of the first forty.
    for (int i = 0; i < 600; ++i) {
        std::string text = "alpha words";
        if (i == 5 || (i < 40 && i % 10 == 0))
            text += " omega";
        save("r" + std::to_string(i), text, i == 5 ? 25.5 : i);
    }
    StoreTesting::RawConnection raw(databasePath());
    const struct {
        const char* query;
        std::optional<Support::Date> latest;
        std::int64_t limit;
    } searches[] = {
        { "alpha", std::nullopt, 8 },
        { "omega", std::nullopt, 2 },
        { "omega", std::nullopt, 3 },
        { "alpha", std::nullopt, 30 },
        { "omega", testDate(28), 2 },
        { "alpha", testDate(300), 8 },
        { "omega", testDate(300), 1 },
        { "alpha", std::nullopt, 600 },
    };
    for (const auto& test : searches) {
        const auto hits = searcher->search(test.query, std::nullopt, test.latest, test.limit);
        EXPECT_EQ(hits, searchInOnePass(raw, test.query, std::nullopt, test.latest, test.limit))
            << test.query << " limit " << test.limit;
        if (std::string(test.query) == "omega" && test.limit >= 2 && !test.latest) {
            ASSERT_GE(hits.size(), 2u);
            EXPECT_EQ(std::vector<std::string>({ hits[0].recordingID, hits[1].recordingID }),
                std::vector<std::string>({ "r30", "r5" }));
        }
    }
}

} // namespace
