#include <gtest/gtest.h>

#include <ZibboCore/ZibboPrompt.h>

#include "ZibboCore/ZibboFixtures.h"

namespace ZibboTests {
namespace {

namespace Prompt = ZibboCore::ZibboPrompt;

std::size_t lineBreaks(std::string_view text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(ZibboPrompt, PiecesHoldTheirTextByteForByte)
{
    // Piece A names the user's computer; the rest is unchanged.
    EXPECT_EQ(Prompt::pieceA.size(), 312u);
    EXPECT_TRUE(Prompt::pieceA.starts_with("You are Zibbo — a friendly ghost who lives on the user's computer and has "
                                           "quietly heard their week:"));
    EXPECT_TRUE(Prompt::pieceA.ends_with("remember everything.\n\nToday is "));
    EXPECT_EQ(lineBreaks(Prompt::pieceA), 2u);

    EXPECT_EQ(Prompt::pieceB.size(), 5379u);
    EXPECT_TRUE(Prompt::pieceB.starts_with(" timezone. Weeks start on Monday. Use it to resolve"));
    EXPECT_TRUE(Prompt::pieceB.ends_with("Keep replies short and human. Lead with the answer."));
    EXPECT_EQ(lineBreaks(Prompt::pieceB), 27u);
    for (std::string_view piece : { "—", "→", "…", "ú", "õ", "ç", "```email", "```schedule",
             "2026-07-09T14:00:00-03:00", "\"grounded:<recordingID>\"" })
        EXPECT_NE(Prompt::pieceB.find(piece), std::string_view::npos) << piece;
    // Straight quotation marks and apostrophes only.
    for (std::string_view curly : { "“", "”", "‘", "’" })
        EXPECT_EQ(Prompt::pieceB.find(curly), std::string_view::npos) << curly;

    EXPECT_EQ(Prompt::coachParagraph.size(), 264u);
    EXPECT_EQ(lineBreaks(Prompt::coachParagraph), 0u);
    EXPECT_TRUE(Prompt::coachParagraph.starts_with("You are riding along a LIVE call."));
}

TEST(ZibboPrompt, NamesTheDayInEnglishAndTheCurrentZone)
{
    struct Case {
        const char* zone;
        Support::Date now;
        std::string line;
    };
    const auto thursday = Support::Calendar::named("America/Sao_Paulo").date(2026, 3, 5, 23, 59, 59);
    const Case cases[] = {
        { "America/Sao_Paulo", thursday, "Today is Thursday, 2026-03-05 in the America/Sao_Paulo timezone." },
        // The same instant is already Friday in Berlin.
        { "Europe/Berlin", thursday, "Today is Friday, 2026-03-06 in the Europe/Berlin timezone." },
        { "UTC", Support::Date::fromSecondsSince1970(0), "Today is Thursday, 1970-01-01 in the UTC timezone." },
        { "Asia/Tokyo", Support::Calendar::named("Asia/Tokyo").date(2027, 1, 3),
            "Today is Sunday, 2027-01-03 in the Asia/Tokyo timezone." },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.zone);
        ZonePin zone { entry.zone };
        const std::string prompt = Prompt::system(entry.now, std::nullopt);
        EXPECT_EQ(prompt.find(entry.line), Prompt::pieceA.size() - std::string_view("Today is ").size());
        EXPECT_TRUE(prompt.starts_with(Prompt::pieceA));
        EXPECT_TRUE(prompt.ends_with(Prompt::pieceB));
    }
    // A change of zone shows in the next prompt.
    ZonePin first { "UTC" };
    const auto before = Prompt::system(thursday, std::nullopt);
    ZonePin second { "Pacific/Auckland" };
    const auto after = Prompt::system(thursday, std::nullopt);
    EXPECT_NE(before.find("Friday, 2026-03-06 in the UTC timezone"), std::string::npos);
    EXPECT_NE(after.find("Friday, 2026-03-06 in the Pacific/Auckland timezone"), std::string::npos);
}

TEST(ZibboPrompt, AppendsTheCoachParagraphAndTheTranscriptUnchangedDuringACall)
{
    ZonePin zone { "UTC" };
    const auto now = Support::Date::fromSecondsSince1970(1'772'000'000);
    const std::string plain = Prompt::system(now, std::nullopt);
    EXPECT_TRUE(plain.ends_with("Keep replies short and human. Lead with the answer."));

    struct Case {
        std::string transcript;
    };
    std::string longTranscript;
    for (int line = 0; line < 2000; ++line)
        longTranscript += "[" + std::to_string(line) + ":00] Ana: we keep talking about Lisbon  \n";
    const Case cases[] = { { "" }, { "[00:01] Me: hi\n[00:03] Them: hello " }, { "  spaced\n\n" }, { longTranscript } };
    for (const auto& entry : cases) {
        const std::string prompt = Prompt::system(now, entry.transcript);
        EXPECT_EQ(prompt, plain + "\n\n" + std::string(Prompt::coachParagraph) + "\n\n" + entry.transcript);
    }
    EXPECT_TRUE(Prompt::system(now, std::string()).ends_with("\n\n"));
}

} // namespace
} // namespace ZibboTests
