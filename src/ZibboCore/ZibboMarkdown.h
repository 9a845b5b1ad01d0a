#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Store/ChatRecords.h"
#include "Support/Date.h"
#include "ZibboCore/ActionDrafts.h"

// The reply's small Markdown dialect as a list of blocks, with the fenced drafts ("note",
// "email", "schedule") read into their records. Line-based, one pass, never fails: what is not
// recognised is paragraph text, an unclosed fence runs to the end, so a reply still streaming in
// parses to something sensible. Pure; the same text always gives the same blocks.
namespace ZibboCore::ZibboMarkdown {

struct Heading {
    int level = 1; // 1...3
    std::string text;
    bool operator==(const Heading&) const = default;
};
struct BulletList {
    std::vector<std::string> items;
    bool operator==(const BulletList&) const = default;
};
struct NumberedList {
    std::vector<std::string> items; // the numbers are not kept
    bool operator==(const NumberedList&) const = default;
};
struct Paragraph {
    std::string text; // raw lines joined with "\n"
    bool operator==(const Paragraph&) const = default;
};
struct Code {
    std::string text; // the fence's body; its language is not kept
    bool operator==(const Code&) const = default;
};
struct NoteDraft {
    std::string title;
    std::string body;
    bool operator==(const NoteDraft&) const = default;
};
struct EmailDraftBlock {
    EmailDraft draft;
    bool operator==(const EmailDraftBlock&) const = default;
};
struct EventDraftBlock {
    EventDraft draft;
    bool operator==(const EventDraftBlock&) const = default;
};
struct Table {
    std::vector<std::string> headers;
    std::vector<std::vector<std::string>> rows; // each as long as `headers`
    bool operator==(const Table&) const = default;
};
struct Blockquote {
    std::string text; // quote texts joined with "\n"
    bool operator==(const Blockquote&) const = default;
};
struct HorizontalRule {
    bool operator==(const HorizontalRule&) const = default;
};

using Block = std::variant<Heading, BulletList, NumberedList, Paragraph, Code, NoteDraft, EmailDraftBlock,
    EventDraftBlock, Table, Blockquote, HorizontalRule>;

// The blocks of one reply. A draft's id is "#" and the position its block takes in the list.
std::vector<Block> parse(std::string_view text);

struct ParsedTable {
    std::vector<std::string> headers;
    std::vector<std::vector<std::string>> rows;
    // Lines the table occupies from its header on: two or more.
    std::size_t lineCount = 0;
    bool operator==(const ParsedTable&) const = default;
};
// The tables of a list of lines. Each line's cells are read once when it is made, and a header's
// table is then judged in constant time, so asking at every line of a page costs time linear in
// the page (plus the rows handed out). Holds a reference to `lines`, which must outlive it.
class TableFinder {
public:
    explicit TableFinder(const std::vector<std::string>& lines);

    // The table whose header is line `index`: a header row, a separator row of as many cells, and
    // body rows up to the first line that is not a table line; none when the rows are ragged.
    std::optional<ParsedTable> at(std::size_t index) const;

private:
    const std::vector<std::string>& lines_;
    // Per line: its cell count, 0 when it is no table line.
    std::vector<std::size_t> widths_;
    std::vector<bool> separators_;
    // Per table line: the first line after it that is no table line.
    std::vector<std::size_t> runEnds_;
    // Per table line: the first line after it that is no table line of its width.
    std::vector<std::size_t> sameWidthEnds_;
};

// `TableFinder(lines).at(index)`, for a single question.
std::optional<ParsedTable> parseTable(const std::vector<std::string>& lines, std::size_t index);

} // namespace ZibboCore::ZibboMarkdown

// A conversation as a Markdown document, and the name proposed for its file.
namespace ZibboCore::ZibboExport {

using DateLabel = std::function<std::string(Support::Date)>;

// "Mar 5, 2:07 PM" in English and the zone current at the call.
std::string defaultDateLabel(Support::Date date);

// "# <title>", then per message "**You** (<date>):" or "**Zibbo** (<date>):", a line feed and
// the content as it is; the parts joined by a blank line, with a final line feed.
std::string markdown(const std::string& title, const std::vector<Store::ZibboMessage>& messages,
    const DateLabel& dateLabel = defaultDateLabel);

// The trimmed title with "/" turned into "-"; "Conversation" when nothing is left. No extension.
std::string fileName(std::string_view title);

} // namespace ZibboCore::ZibboExport
