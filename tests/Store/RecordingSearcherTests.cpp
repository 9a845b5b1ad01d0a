#include "Store/RecordingSearcher.h"

#include <gtest/gtest.h>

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
    sql += " ORDER BY r.created_at DESC LIMIT ?;";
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

} // namespace
