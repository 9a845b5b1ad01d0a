#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <ZibboCore/InlineMarkdown.h>

namespace ZibboTests {
// The suite compiles a few files to an object; this file's helpers keep their own names.
namespace InlineMarkdownTests {
namespace {

using namespace ZibboCore::InlineMarkdown;
using ZibboCore::InlineMarkdown::parse;

std::string tag(const StyledRange& range)
{
    switch (range.style) {
    case Style::strong:
        return "S";
    case Style::emphasis:
        return "E";
    case Style::code:
        return "C";
    case Style::strikethrough:
        return "X";
    case Style::link:
        return "L(" + range.target + ")";
    }
    return "?";
}

// The display string with each style written around its text: "{S:bold}", "{L(target):text}".
std::string marked(const Run& run)
{
    std::string out;
    std::vector<const StyledRange*> open;
    std::size_t next = 0;
    for (std::size_t position = 0; position <= run.display.size(); ++position) {
        while (!open.empty() && open.back()->end == position) {
            out += "}";
            open.pop_back();
        }
        while (next < run.ranges.size() && run.ranges[next].begin == position) {
            out += "{" + tag(run.ranges[next]) + ":";
            open.push_back(&run.ranges[next++]);
        }
        if (position < run.display.size())
            out += run.display[position];
    }
    EXPECT_EQ(next, run.ranges.size()) << "ranges out of order in " << out;
    EXPECT_TRUE(open.empty()) << "ranges not nested in " << out;
    return out;
}

TEST(InlineMarkdown, StylesRunsAsATable)
{
    struct Case {
        const char* name;
        std::string text;
        std::string marked;
    };
    const std::vector<Case> cases {
        { "strong and emphasis", "**strong** and *em*", "{S:strong} and {E:em}" },
        { "underscores inside a word stay", "snake_case_name and __init__", "snake_case_name and {S:init}" },
        { "underscore emphasis", "_under_ score", "{E:under} score" },
        { "both at once", "***both***", "{E:{S:both}}" },
        { "strong inside emphasis", "*a **b** c*", "{E:a {S:b} c}" },
        { "emphasis inside strong", "**a *b* c**", "{S:a {E:b} c}" },
        { "code keeps its markers", "`code *not* em`", "{C:code *not* em}" },
        { "a longer code fence holds a backtick", "``a ` b``", "{C:a ` b}" },
        { "one space each side is stripped", "` `` `", "{C:``}" },
        { "code inside strong", "**see `x`**", "{S:see {C:x}}" },
        { "strike-through", "~~gone~~ kept", "{X:gone} kept" },
        { "a single tilde is text", "~one~", "~one~" },
        { "escapes", "\\*not\\* \\` \\\\ \\q", "*not* ` \\ \\q" },
        { "an unclosed code span", "`unclosed", "`unclosed" },
        { "an unmatched opener", "*unmatched and **half*", "*unmatched and *{E:half}" },
        { "spaces around markers", "a * b * c", "a * b * c" },
        { "line feeds stay", "line one\nline *two*", "line one\nline {E:two}" },
        { "an https link", "[site](https://example.com/a?b=c)", "{L(https://example.com/a?b=c):site}" },
        { "a mailto link", "[write](mailto:ana@example.com)", "{L(mailto:ana@example.com):write}" },
        { "schemes in any case", "[x](HTTP://A.B)", "{L(HTTP://A.B):x}" },
        { "a link with a title and parentheses", "[x](https://a.b/(c) \"T\")", "{L(https://a.b/(c)):x}" },
        { "styles inside a link", "[**bold** link](https://x.y)", "{L(https://x.y):{S:bold} link}" },
        { "no link inside a link", "[a [b](https://x.y)](https://z.w)", "[a {L(https://x.y):b}](https://z.w)" },
        { "emphasis does not cross a link", "*[a*](https://x.y)", "*{L(https://x.y):a*}" },
        { "javascript: stays text", "[x](javascript:alert(1))", "[x](javascript:alert(1))" },
        { "file: stays text", "[x](file:///etc/passwd)", "[x](file:///etc/passwd)" },
        { "data: stays text", "[x](data:text/html,<b>hi</b>)", "[x](data:text/html,<b>hi</b>)" },
        { "a scheme-less target stays text", "[x](example.com)", "[x](example.com)" },
        { "HTML and entities are literal", "<b>bold</b> &amp; <img src=x onerror=y>",
            "<b>bold</b> &amp; <img src=x onerror=y>" },
        { "images are literal", "![img](https://x.y/p.png)", "![img](https://x.y/p.png)" },
        { "angle-bracket links are literal", "<https://x.y> [a](<https://x.y>)", "<https://x.y> [a](<https://x.y>)" },
        { "an unclosed bracket", "[open (https://x.y)", "[open (https://x.y)" },
        { "a style widens to whole characters", "e*\u0301*", "{E:e\u0301}" },
        { "ill-formed bytes read as replacement characters", "a\xff*b*", "a\uFFFD{E:b}" },
        { "a carriage return before a line feed is one character", "`a\r`\nb", "{C:a\r\n}b" },
    };
    for (const Case& test : cases)
        EXPECT_EQ(marked(parse(test.text)), test.marked) << test.name;
}

TEST(InlineMarkdown, ReadsDeepAndLongRunsWithoutFailing)
{
    struct Case {
        const char* name;
        std::string text;
    };
    const auto repeated = [](std::string_view piece, int times) {
        std::string text;
        for (int index = 0; index < times; ++index)
            text += piece;
        return text;
    };
    const std::vector<Case> cases {
        { "nested brackets", repeated("[", 10000) + "x" + repeated("](https://a.b)", 10000) },
        { "nested emphasis", repeated("*a ", 10000) + repeated(" b*", 10000) },
        { "backtick runs of every length",
            [] {
                std::string text;
                for (int length = 1; length < 300; ++length)
                    text += std::string(static_cast<std::size_t>(length), '`') + " ";
                return text;
            }() },
        { "open parentheses in targets", repeated("[a](", 10000) },
        { "a megabyte line", repeated("word **strong** _em_ [l](https://x.y) ", 1024 * 1024 / 38) },
    };
    for (const Case& test : cases) {
        const ZibboCore::InlineMarkdown::Run run = parse(test.text);
        EXPECT_FALSE(run.display.empty()) << test.name;
        for (const StyledRange& range : run.ranges)
            ASSERT_TRUE(range.begin < range.end && range.end <= run.display.size()) << test.name;
    }
    // Nested emphasis closes from the inside out, so ten thousand levels are ten thousand ranges.
    EXPECT_EQ(parse(repeated("*a ", 10000) + repeated(" b*", 10000)).ranges.size(), 10000U);
}

TEST(InlineMarkdown, OpensOnlyWebAndMailTargets)
{
    const std::vector<std::pair<std::string, bool>> cases {
        { "https://example.com", true },
        { "http://example.com", true },
        { "MailTo:a@b.c", true },
        { "javascript:alert(1)", false },
        { "file:///etc/passwd", false },
        { "data:text/html,x", false },
        { "ftp://example.com", false },
        { "https:", false },
        { "", false },
    };
    for (const auto& [target, openable] : cases)
        EXPECT_EQ(isOpenableTarget(target), openable) << target;
}

TEST(InlineMarkdown, AMailLinkKeepsOnlyItsRecipientsSubjectAndBody)
{
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases {
        { "mailto:ana@example.com", "mailto:ana@example.com" },
        { "mailto:ana@example.com?subject=Hi&body=See%20you", "mailto:ana@example.com?subject=Hi&body=See%20you" },
        { "mailto:?to=a@b.c&cc=c@d.e&bcc=f@g.h&subject=s&body=b",
            "mailto:?to=a@b.c&cc=c@d.e&bcc=f@g.h&subject=s&body=b" },
        // A file to attach, a header of its own or a field without a value never reach the client.
        { "mailto:ana@example.com?attach=/etc/passwd", "mailto:ana@example.com" },
        { "mailto:ana@example.com?subject=Hi&attach=file:///home/u/.ssh/id_rsa&body=x",
            "mailto:ana@example.com?subject=Hi&body=x" },
        { "mailto:ana@example.com?attach=%2Fetc%2Fpasswd&subject=Hi", "mailto:ana@example.com?subject=Hi" },
        { "mailto:a@b.c?In-Reply-To=%3Cx%40y%3E&X-Mailer=z&attachment=f", "mailto:a@b.c" },
        { "mailto:a@b.c?attach&subject", "mailto:a@b.c?subject" },
        // Names in any letter case and with escapes are read as the client would read them.
        { "mailto:a@b.c?SUBJECT=Hi&Body=x&ATTACH=f", "mailto:a@b.c?SUBJECT=Hi&Body=x" },
        { "mailto:a@b.c?%61ttach=f&%73ubject=Hi", "mailto:a@b.c?%73ubject=Hi" },
        // Empty fields and a fragment go too.
        { "mailto:a@b.c?&&subject=Hi&", "mailto:a@b.c?subject=Hi" },
        { "mailto:a@b.c?subject=Hi#attach=f", "mailto:a@b.c?subject=Hi" },
        { "MailTo:a@b.c?Attach=f", "MailTo:a@b.c" },
        // Web addresses are kept as they are; other schemes are not opened at all.
        { "https://example.com/p?attach=1#top", "https://example.com/p?attach=1#top" },
        { "javascript:alert(1)", std::nullopt },
        { "file:///etc/passwd", std::nullopt },
    };
    for (const auto& [target, opened] : cases)
        EXPECT_EQ(openableLink(target), opened) << target;
}

TEST(InlineMarkdown, CacheSharesRunsAndDropsTheLeastRecentlyUsed)
{
    Cache cache(2, 1024);
    const auto first = cache.parsed("**a**");
    EXPECT_EQ(cache.parsed("**a**"), first) << "the same text shares one entry";
    const auto other = cache.parsed("**b**");
    EXPECT_NE(other, first) << "texts differing in one character are separate entries";
    EXPECT_EQ(cache.parsed("**a**"), first); // a is now the most recently used
    cache.parsed("**c**");
    EXPECT_EQ(cache.size(), 2U);
    EXPECT_EQ(cache.parsed("**a**"), first) << "a stayed";
    EXPECT_NE(cache.parsed("**b**"), other) << "b was dropped and parsed again";
    EXPECT_EQ(*cache.parsed("**b**"), *other);
}

TEST(InlineMarkdown, CacheKeepsWithinItsByteBudget)
{
    Cache cache(100, 200);
    const std::string large(500, 'x');
    const auto run = cache.parsed(large);
    EXPECT_EQ(run->display, large);
    EXPECT_EQ(cache.size(), 0U) << "a run larger than the budget is not kept";
    for (int index = 0; index < 20; ++index)
        cache.parsed("run number " + std::to_string(index));
    EXPECT_LE(cache.bytes(), 200U);
    EXPECT_GT(cache.size(), 0U);
    EXPECT_LT(cache.size(), 20U);
}

} // namespace
} // namespace InlineMarkdownTests
} // namespace ZibboTests
