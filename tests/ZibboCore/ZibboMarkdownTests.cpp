#include <gtest/gtest.h>

#include <ZibboCore/ZibboMarkdown.h>

#include "ZibboCore/ZibboFixtures.h"

namespace ZibboTests {
namespace {

using namespace ZibboCore;
using namespace ZibboCore::ZibboMarkdown;
using Blocks = std::vector<Block>;

TEST(ZibboMarkdown, ParsesEachLineRuleAsATable)
{
    struct Case {
        const char* name;
        std::string text;
        Blocks blocks;
    };
    const std::vector<Case> cases {
        { "empty text", "", {} },
        { "blank lines only", " \n\t\n\n", {} },
        { "two lines, one paragraph, indentation kept", "  first \nsecond  ", { Paragraph { "  first \nsecond  " } } },
        { "a blank line between paragraphs", "one\n\ntwo", { Paragraph { "one" }, Paragraph { "two" } } },
        { "headings of three levels", "# One\n## Two\n### Three",
            { Heading { 1, "One" }, Heading { 2, "Two" }, Heading { 3, "Three" } } },
        { "not headings", "#### Four\n#Word\n #Indented\n#\ttab\n###",
            { Paragraph { "#### Four\n#Word\n #Indented\n#\ttab\n###" } } },
        { "an empty heading", "# ", { Heading { 1, "" } } },
        { "rules", "---\n-----\n--", { HorizontalRule {}, HorizontalRule {}, Paragraph { "--" } } },
        { "a bullet of dashes", "- - -", { BulletList { { "- -" } } } },
        { "asterisks and underscores", "***\n___", { Paragraph { "***\n___" } } },
        { "three bullet markers, one list", "- one\n* two\n• three\n   - indented",
            { BulletList { { "one", "two", "three", "indented" } } } },
        { "numbers 1 and 7", "1. first\n7. second", { NumberedList { { "first", "second" } } } },
        { "other numerals", "١. arabic\nⅫ. roman\n½. half", { NumberedList { { "arabic", "roman", "half" } } } },
        { "not numbered", "1) paren\n2.text\n3.\nx. letter", { Paragraph { "1) paren\n2.text\n3.\nx. letter" } } },
        { "bullets then numbers", "- a\n1. b", { BulletList { { "a" } }, NumberedList { { "b" } } } },
        { "a paragraph after a list", "- a\nplain", { BulletList { { "a" } }, Paragraph { "plain" } } },
        { "a heading ends a paragraph", "text\n# Head", { Paragraph { "text" }, Heading { 1, "Head" } } },
        { "quotes", "> one\n>two\n>\n>> nested", { Blockquote { "one\ntwo\n\n> nested" } } },
        { "a blank line splits quotes", "> a\n\n> b", { Blockquote { "a" }, Blockquote { "b" } } },
        { "a table", "| Name | Role |\n|:---|---:|\n| Ana | Lead |",
            { Table { { "Name", "Role" }, { { "Ana", "Lead" } } } } },
        { "a table without rows", "| A | B |\n|---|---|", { Table { { "A", "B" }, {} } } },
        { "a separator of another width", "| A | B |\n|---|\n| 1 | 2 |",
            { Paragraph { "| A | B |\n|---|\n| 1 | 2 |" } } },
        { "ragged rows", "| A | B |\n|---|---|\n| 1 | 2 | 3 |",
            { Paragraph { "| A | B |\n|---|---|\n| 1 | 2 | 3 |" } } },
        { "a separator alone", "|---|---|", { Paragraph { "|---|---|" } } },
        { "a table ends at a line without a bar", "| A |\n|-|\n| 1 |\nafter",
            { Table { { "A" }, { { "1" } } }, Paragraph { "after" } } },
        { "code", "```swift\nlet x = 1\n```", { Code { "let x = 1" } } },
        { "indented fences and four backticks", "  ```\n````\n# not a heading\n\n  ```  ",
            { Code { "````\n# not a heading\n" } } },
        { "a fence with a language does not close", "```\na\n```python\nb", { Code { "a\n```python\nb" } } },
        { "an empty opener", "```", { Code { "" } } },
        { "a note", "```Note\n# Groceries\n\n- milk\n```", { NoteDraft { "Groceries", "- milk" } } },
        { "a note without its heading", "```note\n## Sub\n- milk\n\n",
            { NoteDraft { "Untitled note", "## Sub\n- milk\n\n" } } },
        { "a note with a blank first line", "```note\n\n# Late", { NoteDraft { "Untitled note", "\n# Late" } } },
        { "an empty note", "```note", { NoteDraft { "Untitled note", "" } } },
        { "a note titled by an empty heading", "```note\n# \nbody", { NoteDraft { "Untitled note", "body" } } },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(parse(entry.text), entry.blocks);
    }
}

TEST(ZibboMarkdown, ReadsDraftFencesIntoDraftsWithTheirPosition)
{
    const std::string reply
        = "Here is the draft.\n\n```email\n{\"to\":[\"me\"],\"subject\":\"Recap\",\"body\":\"Hi\"}\n"
          "```\nGood to send?\n```schedule\n{\"title\":\"Sync\",\"durationMinutes\":30}\n```";
    const Blocks blocks = parse(reply);
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[1], Block(EmailDraftBlock { EmailDraft { "#1", { "me" }, "Recap", "Hi", {} } }));
    EXPECT_EQ(
        blocks[3], Block(EventDraftBlock { EventDraft { "#3", "Sync", std::nullopt, std::nullopt, 30, "", {}, {} } }));

    // Unreadable JSON shows as code, and so does a draft still streaming in.
    EXPECT_EQ(parse("```email\n{\"subject\":\"S\",}\n```"), (Blocks { Code { "{\"subject\":\"S\",}" } }));
    EXPECT_EQ(parse("```schedule\n{\"title\":\"Sy"), (Blocks { Code { "{\"title\":\"Sy" } }));
    EXPECT_EQ(parse("Intro\n```schedule\n{\"title\":\"Sync\"}"),
        (Blocks { Paragraph { "Intro" },
            EventDraftBlock { EventDraft { "#1", "Sync", std::nullopt, std::nullopt, std::nullopt, "", {}, {} } } }));
}

TEST(ZibboMarkdown, ReadsCarriageReturnLineFeedsAsLineFeeds)
{
    const std::string text
        = "# Title\n\n- a\n- b\n\n| A | B |\n|---|---|\n| 1 | 2 |\n> q\n```note\n# N\nbody\n```\ntail";
    std::string crlf;
    for (char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(parse(crlf), parse(text));
    EXPECT_EQ(parse(text).size(), 6u);
}

TEST(ZibboMarkdownTable, GivesTheRowsAndTheLinesItTakes)
{
    const std::vector<std::string> lines { "intro", "| A | B |", "| :-: | - |", "| 1 | 2 |", "|x|y|", "", "| z |" };
    const auto table = parseTable(lines, 1);
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(*table, (ParsedTable { { "A", "B" }, { { "1", "2" }, { "x", "y" } }, 4 }));
    EXPECT_FALSE(parseTable(lines, 0).has_value());
    EXPECT_FALSE(parseTable(lines, 2).has_value());
    EXPECT_FALSE(parseTable(lines, 6).has_value());
    EXPECT_FALSE(parseTable(lines, 7).has_value());
    EXPECT_EQ(parseTable({ "|", "|-|" }, 0), (ParsedTable { { "" }, {}, 2 }));
}

TEST(ZibboMarkdownTable, JudgesEachHeaderOfOneRunOfTableLinesByItsOwnWidth)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::size_t index;
        std::optional<ParsedTable> table;
    };
    const std::vector<Case> cases {
        { "a ragged row after the header's body", { "|a|b|", "|-|-|", "|1|2|", "|3|" }, 0, std::nullopt },
        { "the header of the narrower table below it", { "|a|b|", "|-|-|", "|c|", "|-|", "|d|" }, 2,
            ParsedTable { { "c" }, { { "d" } }, 3 } },
        { "a separator never heads a table", { "|a|b|", "|-|-|", "|-|-|" }, 1, std::nullopt },
        { "a separator of another width", { "|a|b|", "|-|" }, 0, std::nullopt },
        { "the run ends at a line that is no table line", { "|a|", "|-|", "|1|", "x", "|1|2|" }, 0,
            ParsedTable { { "a" }, { { "1" } }, 3 } },
        { "a body of separator rows", { "|a|", "|-|", "|:-:|", "|-|" }, 0,
            ParsedTable { { "a" }, { { ":-:" }, { "-" } }, 4 } },
        { "a header on the last line", { "x", "|a|" }, 1, std::nullopt },
        { "past the end", { "|a|", "|-|" }, 2, std::nullopt },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TableFinder(c.lines).at(c.index), c.table) << c.name;
        EXPECT_EQ(parseTable(c.lines, c.index), c.table) << c.name;
    }
}

TEST(ZibboMarkdown, ReadsThousandsOfHeaderPairsAboveOneOddRowAsOneParagraph)
{
    // Every pair's body runs down to the odd row, so none is a table; each header is judged
    // without reading the lines below it again.
    std::string page;
    for (int pair = 0; pair < 4000; ++pair)
        page += "| A | B |\n|---|---|\n";
    const std::string raggedPage = page + "| odd |";
    EXPECT_EQ(parse(raggedPage), (Blocks { Paragraph { raggedPage } }));
    // Without the odd row the first header's body is every line below it.
    const Blocks table = parse(page + "| 1 | 2 |");
    ASSERT_EQ(table.size(), 1u);
    const auto& rows = std::get<Table>(table[0]).rows;
    ASSERT_EQ(rows.size(), 7999u);
    EXPECT_EQ(rows.front(), (std::vector<std::string> { "A", "B" }));
    EXPECT_EQ(rows.back(), (std::vector<std::string> { "1", "2" }));
}

TEST(ZibboExport, WritesTheConversationAsMarkdown)
{
    ZonePin zone { testZone };
    const std::vector<Store::ZibboMessage> messages {
        { "1", "c", Store::ZibboMessage::Role::user, "What about **Lisbon**?", local(2026, 3, 5, 14, 7), {} },
        { "2", "c", Store::ZibboMessage::Role::assistant, "# Plans\n- fly", local(2026, 3, 5, 0, 30),
            { { "R1", "call", std::nullopt, local(2026, 3, 1) } } },
        { "3", "c", Store::ZibboMessage::Role::user, "", local(2026, 12, 25, 12, 0), {} },
    };
    EXPECT_EQ(ZibboExport::markdown("Lisbon / trip", messages),
        "# Lisbon / trip\n\n**You** (Mar 5, 2:07 PM):\nWhat about **Lisbon**?\n\n"
        "**Zibbo** (Mar 5, 12:30 AM):\n# Plans\n- fly\n\n**You** (Dec 25, 12:00 PM):\n\n");
    EXPECT_EQ(ZibboExport::markdown("Empty", {}), "# Empty\n");
    EXPECT_EQ(ZibboExport::markdown("T", { messages[0] }, [](Support::Date) { return std::string("today"); }),
        "# T\n\n**You** (today):\nWhat about **Lisbon**?\n");
}

TEST(ZibboExport, ProposesAFileName)
{
    EXPECT_EQ(ZibboExport::fileName("  Lisbon / trip plans \n"), "Lisbon - trip plans");
    EXPECT_EQ(ZibboExport::fileName("a/b/c"), "a-b-c");
    EXPECT_EQ(ZibboExport::fileName("   "), "Conversation");
    EXPECT_EQ(ZibboExport::fileName(""), "Conversation");
    EXPECT_EQ(ZibboExport::fileName("Café: notes?"), "Café: notes?");
}

} // namespace
} // namespace ZibboTests
