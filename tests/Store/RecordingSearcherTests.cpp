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

} // namespace
