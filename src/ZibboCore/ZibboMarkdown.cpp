#include "ZibboCore/ZibboMarkdown.h"

#include <algorithm>

#include "Support/Text.h"
#include "ZibboCore/EnglishDates.h"

namespace ZibboCore::ZibboMarkdown {

namespace {

std::string trim(std::string_view text)
{
    return trimmedSpacesAndTabs(text);
}

bool isBlank(std::string_view line)
{
    return trim(line).empty();
}

std::string joinLines(const std::vector<std::string>& lines, std::size_t from = 0)
{
    std::string text;
    for (std::size_t index = from; index < lines.size(); ++index) {
        if (index > from)
            text += '\n';
        text += lines[index];
    }
    return text;
}

std::vector<std::string> splitLines(std::string_view text)
{
    std::string normalised;
    normalised.reserve(text.size());
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] == '\r' && index + 1 < text.size() && text[index + 1] == '\n')
            continue;
        normalised += text[index];
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = normalised.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(normalised.substr(start));
            break;
        }
        lines.push_back(normalised.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::optional<std::string> fenceLanguage(std::string_view line)
{
    const std::string trimmed = trim(line);
    if (!trimmed.starts_with("```"))
        return std::nullopt;
    return trim(std::string_view(trimmed).substr(3));
}

std::optional<Heading> headingLine(std::string_view raw)
{
    std::size_t hashes = 0;
    while (hashes < raw.size() && raw[hashes] == '#')
        ++hashes;
    if (hashes < 1 || hashes > 3 || hashes >= raw.size() || raw[hashes] != ' ')
        return std::nullopt;
    return Heading { static_cast<int>(hashes), trim(raw.substr(hashes + 1)) };
}

bool isHorizontalRule(std::string_view line)
{
    const std::string trimmed = trim(line);
    return trimmed.size() > 2 && std::all_of(trimmed.begin(), trimmed.end(), [](char c) { return c == '-'; });
}

std::optional<std::string> quoteText(std::string_view line)
{
    const std::string trimmed = trim(line);
    if (!trimmed.starts_with('>'))
        return std::nullopt;
    std::string_view rest = std::string_view(trimmed).substr(1);
    if (rest.starts_with(' '))
        rest.remove_prefix(1);
    return std::string(rest);
}

std::optional<std::vector<std::string>> tableCells(std::string_view line)
{
    const std::string trimmed = trim(line);
    if (!trimmed.starts_with('|'))
        return std::nullopt;
    std::string_view rest = std::string_view(trimmed).substr(1);
    if (rest.ends_with('|'))
        rest.remove_suffix(1);
    std::vector<std::string> cells;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = rest.find('|', start);
        cells.push_back(trim(rest.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start)));
        if (bar == std::string_view::npos)
            break;
        start = bar + 1;
    }
    return cells;
}

bool isSeparatorCell(std::string_view cell)
{
    if (cell.starts_with(':'))
        cell.remove_prefix(1);
    if (cell.ends_with(':'))
        cell.remove_suffix(1);
    return !cell.empty() && std::all_of(cell.begin(), cell.end(), [](char c) { return c == '-'; });
}

std::optional<std::string> bulletItem(std::string_view line)
{
    const std::string trimmed = trim(line);
    for (std::string_view marker : { std::string_view("- "), std::string_view("* "), std::string_view("• ") }) {
        if (trimmed.starts_with(marker))
            return trim(std::string_view(trimmed).substr(marker.size()));
    }
    return std::nullopt;
}

std::optional<std::string> numberedItem(std::string_view line)
{
    const std::string trimmed = trim(line);
    const std::size_t dot = trimmed.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 >= trimmed.size() || trimmed[dot + 1] != ' ')
        return std::nullopt;
    const std::u32string number = Support::Text::codePoints(std::string_view(trimmed).substr(0, dot));
    if (!std::all_of(number.begin(), number.end(), Support::Text::hasNumericType))
        return std::nullopt;
    return trim(std::string_view(trimmed).substr(dot + 2));
}

NoteDraft noteParts(const std::vector<std::string>& body)
{
    const auto heading = body.empty() ? std::nullopt : headingLine(body.front());
    if (!heading || heading->level != 1)
        return { "Untitled note", joinLines(body) };
    std::size_t first = 1;
    while (first < body.size() && isBlank(body[first]))
        ++first;
    return { heading->text.empty() ? std::string("Untitled note") : heading->text, joinLines(body, first) };
}

// The list or paragraph being gathered.
class OpenRun {
public:
    enum class Kind { none, paragraph, bullets, numbers };

    void close(std::vector<Block>& blocks)
    {
        switch (kind_) {
        case Kind::none:
            return;
        case Kind::paragraph:
            blocks.emplace_back(Paragraph { joinLines(lines_) });
            break;
        case Kind::bullets:
            blocks.emplace_back(BulletList { std::move(lines_) });
            break;
        case Kind::numbers:
            blocks.emplace_back(NumberedList { std::move(lines_) });
            break;
        }
        kind_ = Kind::none;
        lines_.clear();
    }

    void add(Kind kind, std::string line, std::vector<Block>& blocks)
    {
        if (kind_ != kind)
            close(blocks);
        kind_ = kind;
        lines_.push_back(std::move(line));
    }

private:
    Kind kind_ = Kind::none;
    std::vector<std::string> lines_;
};

} // namespace

TableFinder::TableFinder(const std::vector<std::string>& lines)
    : lines_(lines)
    , widths_(lines.size(), 0)
    , separators_(lines.size(), false)
    , runEnds_(lines.size(), 0)
    , sameWidthEnds_(lines.size(), 0)
{
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const auto cells = tableCells(lines[index]);
        if (!cells)
            continue;
        widths_[index] = cells->size();
        separators_[index] = std::all_of(cells->begin(), cells->end(), isSeparatorCell);
    }
    for (std::size_t index = lines.size(); index-- > 0;) {
        if (widths_[index] == 0)
            continue;
        const bool nextIsTableLine = index + 1 < lines.size() && widths_[index + 1] != 0;
        runEnds_[index] = nextIsTableLine ? runEnds_[index + 1] : index + 1;
        sameWidthEnds_[index]
            = nextIsTableLine && widths_[index + 1] == widths_[index] ? sameWidthEnds_[index + 1] : index + 1;
    }
}

std::optional<ParsedTable> TableFinder::at(std::size_t index) const
{
    if (index + 1 >= lines_.size() || widths_[index] == 0 || separators_[index])
        return std::nullopt;
    const std::size_t width = widths_[index];
    if (!separators_[index + 1] || widths_[index + 1] != width)
        return std::nullopt;
    // The body runs to the end of the table lines and must be as wide as the header throughout.
    const std::size_t body = index + 2;
    const std::size_t end = runEnds_[index];
    if (body < end && (widths_[body] != width || sameWidthEnds_[body] != end))
        return std::nullopt;
    ParsedTable table { *tableCells(lines_[index]), {}, end - index };
    table.rows.reserve(end - body);
    for (std::size_t row = body; row < end; ++row)
        table.rows.push_back(*tableCells(lines_[row]));
    return table;
}

std::optional<ParsedTable> parseTable(const std::vector<std::string>& lines, std::size_t index)
{
    return TableFinder(lines).at(index);
}

std::vector<Block> parse(std::string_view text)
{
    const std::vector<std::string> lines = splitLines(text);
    const TableFinder tables(lines);
    std::vector<Block> blocks;
    OpenRun run;
    std::size_t index = 0;
    while (index < lines.size()) {
        const std::string& line = lines[index];
        if (isBlank(line)) {
            run.close(blocks);
            ++index;
            continue;
        }
        if (auto language = fenceLanguage(line)) {
            run.close(blocks);
            std::vector<std::string> body;
            std::size_t next = index + 1;
            while (next < lines.size() && trim(lines[next]) != "```")
                body.push_back(lines[next++]);
            const std::string kind = Support::Text::lowercased(*language);
            const std::string id = "#" + std::to_string(blocks.size());
            if (kind == "note") {
                blocks.emplace_back(noteParts(body));
            } else if (kind == "email") {
                const std::string json = joinLines(body);
                if (auto draft = ActionDraftParser::email(json, id))
                    blocks.emplace_back(EmailDraftBlock { std::move(*draft) });
                else
                    blocks.emplace_back(Code { json });
            } else if (kind == "schedule") {
                const std::string json = joinLines(body);
                if (auto draft = ActionDraftParser::event(json, id))
                    blocks.emplace_back(EventDraftBlock { std::move(*draft) });
                else
                    blocks.emplace_back(Code { json });
            } else {
                blocks.emplace_back(Code { joinLines(body) });
            }
            index = next + 1; // past the closer, or past the end when there was none
            continue;
        }
        if (auto heading = headingLine(line)) {
            run.close(blocks);
            blocks.emplace_back(std::move(*heading));
            ++index;
            continue;
        }
        if (isHorizontalRule(line)) {
            run.close(blocks);
            blocks.emplace_back(HorizontalRule {});
            ++index;
            continue;
        }
        if (quoteText(line)) {
            run.close(blocks);
            std::vector<std::string> quoted;
            while (index < lines.size()) {
                auto quote = quoteText(lines[index]);
                if (!quote)
                    break;
                quoted.push_back(std::move(*quote));
                ++index;
            }
            blocks.emplace_back(Blockquote { joinLines(quoted) });
            continue;
        }
        if (auto table = tables.at(index)) {
            run.close(blocks);
            index += table->lineCount;
            blocks.emplace_back(Table { std::move(table->headers), std::move(table->rows) });
            continue;
        }
        if (auto item = bulletItem(line)) {
            run.add(OpenRun::Kind::bullets, std::move(*item), blocks);
        } else if (auto numbered = numberedItem(line)) {
            run.add(OpenRun::Kind::numbers, std::move(*numbered), blocks);
        } else {
            run.add(OpenRun::Kind::paragraph, line, blocks);
        }
        ++index;
    }
    run.close(blocks);
    return blocks;
}

} // namespace ZibboCore::ZibboMarkdown

namespace ZibboCore::ZibboExport {

std::string defaultDateLabel(Support::Date date)
{
    return EnglishDates::monthDayTime(date, Support::Calendar::current());
}

std::string markdown(
    const std::string& title, const std::vector<Store::ZibboMessage>& messages, const DateLabel& dateLabel)
{
    std::string document = "# " + title;
    for (const Store::ZibboMessage& message : messages) {
        document += "\n\n**";
        document += message.role == Store::ZibboMessage::Role::user ? "You" : "Zibbo";
        document += "** (";
        document += dateLabel ? dateLabel(message.createdAt) : defaultDateLabel(message.createdAt);
        document += "):\n";
        document += message.content;
    }
    document += "\n";
    return document;
}

std::string fileName(std::string_view title)
{
    std::string name = Support::Text::trimmed(title);
    if (name.empty())
        return "Conversation";
    std::replace(name.begin(), name.end(), '/', '-');
    return name;
}

} // namespace ZibboCore::ZibboExport
