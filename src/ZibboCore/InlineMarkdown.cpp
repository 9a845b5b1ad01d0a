#include "ZibboCore/InlineMarkdown.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>

#include "Support/Text.h"
#include "Support/Url.h"

namespace ZibboCore::InlineMarkdown {

namespace {

bool isAsciiPunctuation(char32_t c)
{
    return (c >= U'!' && c <= U'/') || (c >= U':' && c <= U'@') || (c >= U'[' && c <= U'`') || (c >= U'{' && c <= U'~');
}

bool isPunctuationCharacter(char32_t c)
{
    return isAsciiPunctuation(c) || Support::Text::isPunctuation(c);
}

bool isSpaceCharacter(char32_t c)
{
    return Support::Text::isWhitespace(c, Support::Text::WhitespaceSet::whiteSpace);
}

bool isWellFormed(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        char32_t value = lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            value = (value << 6) | (next & 0x3F);
        }
        static constexpr std::array<char32_t, 5> smallest { 0, 0, 0x80, 0x800, 0x10000 };
        if (value < smallest[length] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
            return false;
        i += length;
    }
    return true;
}

// Code points of well-formed UTF-8 around a byte position.
char32_t decodeAt(std::string_view text, std::size_t position)
{
    const auto lead = static_cast<unsigned char>(text[position]);
    if (lead < 0x80)
        return lead;
    const std::size_t length = (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 4;
    char32_t value = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length && position + k < text.size(); ++k)
        value = (value << 6) | (static_cast<unsigned char>(text[position + k]) & 0x3F);
    return value;
}

char32_t decodeBefore(std::string_view text, std::size_t position)
{
    std::size_t start = position - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        --start;
    return decodeAt(text, start);
}

// One piece of the run as it is read: plain text, a run of delimiter characters still waiting
// for a partner, a "[" that may open a link, or the start or end of a style.
struct Item {
    enum class Kind { text, delimiter, bracket, open, close };
    Kind kind = Kind::text;
    std::string text; // text; a bracket's "["
    char marker = 0; // delimiter: '*', '_' or '~'
    int count = 0; // delimiter characters left
    int originalCount = 0;
    bool canOpen = false;
    bool canClose = false;
    Style style = Style::strong; // open
    std::string target; // open of a link
};
using Items = std::list<Item>;

struct Delimiter {
    Items::iterator item;
    long sequence = 0; // rises along the text
};
using Delimiters = std::list<Delimiter>;

struct Bracket {
    Items::iterator item;
    long delimiterBottom = -1; // the sequence of the last delimiter before it
};

constexpr int maxParenthesisDepth = 32;

class Parser {
public:
    explicit Parser(std::string_view text)
        : text_(text)
    {
        indexBacktickRuns();
    }

    Run run()
    {
        std::size_t position = 0;
        while (position < text_.size())
            position = step(position);
        processEmphasis(-1);
        return flatten();
    }

private:
    void indexBacktickRuns()
    {
        for (std::size_t position = 0; position < text_.size();) {
            if (text_[position] != '`') {
                ++position;
                continue;
            }
            const std::size_t length = runLength(position, '`');
            backtickRuns_[length].push_back(position);
            position += length;
        }
    }

    std::size_t runLength(std::size_t position, char marker) const
    {
        std::size_t end = position;
        while (end < text_.size() && text_[end] == marker)
            ++end;
        return end - position;
    }

    void appendText(std::string_view piece)
    {
        if (!items_.empty() && items_.back().kind == Item::Kind::text)
            items_.back().text += piece;
        else
            items_.push_back({ .kind = Item::Kind::text, .text = std::string(piece) });
    }

    std::size_t step(std::size_t position)
    {
        const char c = text_[position];
        switch (c) {
        case '\\':
            return escape(position);
        case '`':
            return codeSpan(position);
        case '*':
        case '_':
        case '~':
            return delimiterRun(position, c);
        case '!':
            // Images are not drawn: "![" stays literal and opens no link.
            if (position + 1 < text_.size() && text_[position + 1] == '[') {
                appendText("![");
                return position + 2;
            }
            appendText("!");
            return position + 1;
        case '[':
            items_.push_back({ .kind = Item::Kind::bracket, .text = "[" });
            brackets_.push_back({ std::prev(items_.end()), delimiters_.empty() ? -1 : delimiters_.back().sequence });
            return position + 1;
        case ']':
            return closeBracket(position);
        default:
            break;
        }
        const std::size_t next = text_.find_first_of("\\`*_~![]", position);
        const std::size_t end = next == std::string_view::npos ? text_.size() : next;
        appendText(text_.substr(position, end - position));
        return end;
    }

    std::size_t escape(std::size_t position)
    {
        if (position + 1 < text_.size()) {
            const char next = text_[position + 1];
            if (isAsciiPunctuation(static_cast<unsigned char>(next))) {
                appendText(text_.substr(position + 1, 1));
                return position + 2;
            }
            if (next == '\n') { // a hard line break: the line feed stays
                appendText("\n");
                return position + 2;
            }
        }
        appendText("\\");
        return position + 1;
    }

    std::size_t codeSpan(std::size_t position)
    {
        const std::size_t length = runLength(position, '`');
        const std::vector<std::size_t>& runs = backtickRuns_[length];
        const auto closer = std::upper_bound(runs.begin(), runs.end(), position);
        if (closer == runs.end()) {
            appendText(text_.substr(position, length));
            return position + length;
        }
        std::string content(text_.substr(position + length, *closer - position - length));
        std::replace(content.begin(), content.end(), '\n', ' ');
        if (content.size() >= 2 && content.front() == ' ' && content.back() == ' '
            && content.find_first_not_of(' ') != std::string::npos)
            content = content.substr(1, content.size() - 2);
        items_.push_back({ .kind = Item::Kind::open, .style = Style::code });
        items_.push_back({ .kind = Item::Kind::text, .text = std::move(content) });
        items_.push_back({ .kind = Item::Kind::close });
        return *closer + length;
    }

    std::size_t delimiterRun(std::size_t position, char marker)
    {
        const std::size_t length = runLength(position, marker);
        if (marker == '~' && length != 2) {
            appendText(text_.substr(position, length));
            return position + length;
        }
        const std::size_t end = position + length;
        const char32_t before = position == 0 ? U'\n' : decodeBefore(text_, position);
        const char32_t after = end >= text_.size() ? U'\n' : decodeAt(text_, end);
        const bool leftFlanking = !isSpaceCharacter(after)
            && (!isPunctuationCharacter(after) || isSpaceCharacter(before) || isPunctuationCharacter(before));
        const bool rightFlanking = !isSpaceCharacter(before)
            && (!isPunctuationCharacter(before) || isSpaceCharacter(after) || isPunctuationCharacter(after));
        Item item { .kind = Item::Kind::delimiter,
            .marker = marker,
            .count = static_cast<int>(length),
            .originalCount = static_cast<int>(length) };
        if (marker == '_') {
            item.canOpen = leftFlanking && (!rightFlanking || isPunctuationCharacter(before));
            item.canClose = rightFlanking && (!leftFlanking || isPunctuationCharacter(after));
        } else {
            item.canOpen = leftFlanking;
            item.canClose = rightFlanking;
        }
        const bool active = item.canOpen || item.canClose;
        items_.push_back(std::move(item));
        if (active)
            delimiters_.push_back({ std::prev(items_.end()), nextSequence_++ });
        return end;
    }

    struct Destination {
        std::string target;
        std::size_t end = 0; // past the ")"
    };

    std::size_t skipSpace(std::size_t position) const
    {
        while (
            position < text_.size() && (text_[position] == ' ' || text_[position] == '\t' || text_[position] == '\n'))
            ++position;
        return position;
    }

    // "(target)" or "(target "title")" right after a "]"; angle-bracket targets are not read.
    std::optional<Destination> inlineDestination(std::size_t position) const
    {
        if (position >= text_.size() || text_[position] != '(')
            return std::nullopt;
        std::size_t cursor = skipSpace(position + 1);
        if (cursor < text_.size() && text_[cursor] == '<')
            return std::nullopt;
        std::string target;
        int depth = 0;
        while (cursor < text_.size()) {
            const auto c = static_cast<unsigned char>(text_[cursor]);
            if (c == '\\' && cursor + 1 < text_.size()
                && isAsciiPunctuation(static_cast<unsigned char>(text_[cursor + 1]))) {
                target += text_[cursor + 1];
                cursor += 2;
                continue;
            }
            if (c <= 0x20 || c == 0x7F)
                break;
            if (c == '(' && ++depth > maxParenthesisDepth)
                return std::nullopt;
            if (c == ')') {
                if (depth == 0)
                    break;
                --depth;
            }
            target += static_cast<char>(c);
            ++cursor;
        }
        if (depth != 0)
            return std::nullopt;
        const std::size_t afterTarget = cursor;
        cursor = skipSpace(cursor);
        if (cursor < text_.size() && cursor > afterTarget
            && (text_[cursor] == '"' || text_[cursor] == '\'' || text_[cursor] == '(')) {
            const char closing = text_[cursor] == '(' ? ')' : text_[cursor];
            ++cursor;
            while (cursor < text_.size() && text_[cursor] != closing)
                cursor += text_[cursor] == '\\' && cursor + 1 < text_.size() ? 2 : 1;
            if (cursor >= text_.size())
                return std::nullopt;
            cursor = skipSpace(cursor + 1);
        }
        if (cursor >= text_.size() || text_[cursor] != ')')
            return std::nullopt;
        return Destination { std::move(target), cursor + 1 };
    }

    std::size_t closeBracket(std::size_t position)
    {
        if (brackets_.empty()) {
            appendText("]");
            return position + 1;
        }
        const bool active = brackets_.size() > firstActiveBracket_;
        const Bracket opener = brackets_.back();
        brackets_.pop_back();
        firstActiveBracket_ = std::min(firstActiveBracket_, brackets_.size());
        std::optional<Destination> destination;
        if (active)
            destination = inlineDestination(position + 1);
        if (!destination || !isOpenableTarget(destination->target)) {
            appendText("]");
            return position + 1;
        }
        processEmphasis(opener.delimiterBottom);
        *opener.item
            = Item { .kind = Item::Kind::open, .style = Style::link, .target = std::move(destination->target) };
        items_.push_back({ .kind = Item::Kind::close });
        // No link inside a link: every bracket still open is now text.
        firstActiveBracket_ = brackets_.size();
        return destination->end;
    }

    static int bottomIndex(const Item& closer)
    {
        const int marker = closer.marker == '*' ? 0 : closer.marker == '_' ? 1 : 2;
        return marker * 6 + (closer.canOpen ? 3 : 0) + closer.originalCount % 3;
    }

    // CommonMark's matching of delimiter runs above `bottom` (a delimiter sequence; -1 for all).
    void processEmphasis(long bottom)
    {
        std::array<long, 18> openersBottom;
        openersBottom.fill(bottom);
        auto closer = firstAbove(bottom);
        while (closer != delimiters_.end()) {
            Item& closing = *closer->item;
            if (!closing.canClose) {
                ++closer;
                continue;
            }
            const int slot = bottomIndex(closing);
            const long stop = std::max(bottom, openersBottom[slot]);
            auto opener = closer;
            bool found = false;
            while (opener != delimiters_.begin()) {
                const auto candidate = std::prev(opener);
                if (candidate->sequence <= stop)
                    break;
                opener = candidate;
                const Item& opening = *opener->item;
                if (opening.marker != closing.marker || !opening.canOpen)
                    continue;
                if (closing.marker == '~') {
                    found = true;
                    break;
                }
                const bool oddMatch = (closing.canOpen || opening.canClose)
                    && (opening.originalCount + closing.originalCount) % 3 == 0
                    && !(opening.originalCount % 3 == 0 && closing.originalCount % 3 == 0);
                if (!oddMatch) {
                    found = true;
                    break;
                }
            }
            if (!found) {
                openersBottom[slot] = closer != delimiters_.begin() ? std::prev(closer)->sequence : bottom;
                const auto next = std::next(closer);
                if (!closing.canOpen)
                    delimiters_.erase(closer);
                closer = next;
                continue;
            }
            Item& opening = *opener->item;
            const int used = closing.marker == '~' ? 2 : (opening.count >= 2 && closing.count >= 2 ? 2 : 1);
            opening.count -= used;
            closing.count -= used;
            const Style style = closing.marker == '~' ? Style::strikethrough
                : used == 2                           ? Style::strong
                                                      : Style::emphasis;
            items_.insert(std::next(opener->item), Item { .kind = Item::Kind::open, .style = style });
            items_.insert(closer->item, Item { .kind = Item::Kind::close });
            delimiters_.erase(std::next(opener), closer);
            if (opening.count == 0) {
                items_.erase(opener->item);
                delimiters_.erase(opener);
            }
            if (closing.count == 0) {
                items_.erase(closer->item);
                closer = delimiters_.erase(closer);
            }
        }
        delimiters_.erase(firstAbove(bottom), delimiters_.end());
    }

    // The first delimiter after `bottom`, found from the top of the stack, where they all are.
    Delimiters::iterator firstAbove(long bottom)
    {
        auto first = delimiters_.end();
        while (first != delimiters_.begin() && std::prev(first)->sequence > bottom)
            --first;
        return first;
    }

    Run flatten()
    {
        Run result;
        std::vector<std::size_t> open;
        for (Item& item : items_) {
            switch (item.kind) {
            case Item::Kind::text:
            case Item::Kind::bracket:
                result.display += item.text;
                break;
            case Item::Kind::delimiter:
                result.display.append(static_cast<std::size_t>(item.count), item.marker);
                break;
            case Item::Kind::open:
                open.push_back(result.ranges.size());
                result.ranges.push_back(
                    { result.display.size(), result.display.size(), item.style, std::move(item.target) });
                break;
            case Item::Kind::close:
                if (!open.empty()) {
                    result.ranges[open.back()].end = result.display.size();
                    open.pop_back();
                }
                break;
            }
        }
        snapToCharacters(result);
        return result;
    }

    // A marker between a letter and its combining mark would style half a character: styles
    // widen to whole user-perceived characters.
    static void snapToCharacters(Run& run)
    {
        // Plain ASCII is one character a byte, except a carriage return before a line feed.
        const bool ascii = std::all_of(run.display.begin(), run.display.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x80;
        }) && run.display.find("\r\n") == std::string::npos;
        if (!ascii && !run.ranges.empty()) {
            const std::vector<std::size_t> boundaries = Support::Text::graphemeBoundaries(run.display);
            for (StyledRange& range : run.ranges) {
                range.begin = *std::prev(std::upper_bound(boundaries.begin(), boundaries.end(), range.begin));
                range.end = *std::lower_bound(boundaries.begin(), boundaries.end(), range.end);
            }
        }
        std::erase_if(run.ranges, [](const StyledRange& range) { return range.begin >= range.end; });
    }

    std::string_view text_;
    Items items_;
    Delimiters delimiters_;
    std::vector<Bracket> brackets_;
    std::size_t firstActiveBracket_ = 0; // brackets below it lie around a link and open none
    std::map<std::size_t, std::vector<std::size_t>> backtickRuns_;
    long nextSequence_ = 0;
};

} // namespace

bool isOpenableTarget(std::string_view target)
{
    const std::string lowered = Support::Text::lowercased(target.substr(0, 8));
    return lowered.starts_with("http://") || lowered.starts_with("https://") || lowered.starts_with("mailto:");
}

std::optional<std::string> openableLink(std::string_view target)
{
    if (!isOpenableTarget(target))
        return std::nullopt;
    if (!Support::Text::lowercased(target.substr(0, 7)).starts_with("mailto:"))
        return std::string(target);
    target = target.substr(0, target.find('#'));
    const auto queryStart = target.find('?');
    std::string out(target.substr(0, queryStart));
    if (queryStart == std::string_view::npos)
        return out;
    static constexpr std::array<std::string_view, 5> kept { "to", "cc", "bcc", "subject", "body" };
    char separator = '?';
    for (std::size_t begin = queryStart + 1;;) {
        const auto end = target.find('&', begin);
        const std::string_view field = target.substr(begin, end == std::string_view::npos ? end : end - begin);
        const std::string name = Support::Text::lowercased(Support::percentDecode(field.substr(0, field.find('='))));
        if (std::find(kept.begin(), kept.end(), name) != kept.end()) {
            out += separator;
            out += field;
            separator = '&';
        }
        if (end == std::string_view::npos)
            break;
        begin = end + 1;
    }
    return out;
}

Run parse(std::string_view text)
{
    if (isWellFormed(text))
        return Parser(text).run();
    const std::string wellFormed = Support::Text::utf8(Support::Text::codePoints(text));
    return Parser(wellFormed).run();
}

Cache::Cache(std::size_t maxEntries, std::size_t maxBytes)
    : maxEntries_(maxEntries)
    , maxBytes_(maxBytes)
{
}

Cache& Cache::shared()
{
    // Enough for every run of a long conversation and the growing run of a reveal.
    static Cache cache(2048, 16 * 1024 * 1024);
    return cache;
}

std::shared_ptr<const Run> Cache::parsed(std::string_view text)
{
    {
        std::lock_guard lock(mutex_);
        if (const auto found = index_.find(text); found != index_.end()) {
            recency_.splice(recency_.begin(), recency_, found->second);
            return found->second->run;
        }
    }
    auto run = std::make_shared<const Run>(parse(text));
    const std::size_t size = text.size() + run->display.size() + run->ranges.size() * sizeof(StyledRange);
    if (size > maxBytes_ || maxEntries_ == 0)
        return run;
    std::lock_guard lock(mutex_);
    if (const auto found = index_.find(text); found != index_.end())
        return found->second->run; // parsed meanwhile by another thread
    recency_.push_front({ std::string(text), run, size });
    index_.emplace(recency_.front().key, recency_.begin());
    bytes_ += size;
    evictLocked();
    return run;
}

void Cache::evictLocked()
{
    while (!recency_.empty() && (recency_.size() > maxEntries_ || bytes_ > maxBytes_)) {
        bytes_ -= recency_.back().bytes;
        index_.erase(recency_.back().key);
        recency_.pop_back();
    }
}

std::size_t Cache::size() const
{
    std::lock_guard lock(mutex_);
    return recency_.size();
}

std::size_t Cache::bytes() const
{
    std::lock_guard lock(mutex_);
    return bytes_;
}

} // namespace ZibboCore::InlineMarkdown
