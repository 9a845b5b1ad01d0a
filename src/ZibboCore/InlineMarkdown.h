#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The inline Markdown of one run of a reply (a paragraph, a heading, a list item, a quote, a
// table cell): its display string and the styled ranges over it. Strong and emphasis follow
// CommonMark's delimiter-run rules for "*" and "_" (so "snake_case_name" stays literal), code
// spans take any backtick length, "~~" strikes through, "[text](target)" links, a backslash
// escapes ASCII punctuation. Line feeds stay; markers that match nothing stay as text; it never
// fails. HTML tags, entities, angle brackets and images are literal characters. Only http,
// https and mailto targets become links: a link to anything else stays its literal source text.
namespace ZibboCore::InlineMarkdown {

enum class Style { strong, emphasis, code, strikethrough, link };

struct StyledRange {
    // Byte offsets into the display string, on user-perceived character boundaries.
    std::size_t begin = 0;
    std::size_t end = 0;
    Style style = Style::strong;
    std::string target; // links only
    bool operator==(const StyledRange&) const = default;
};

struct Run {
    // Well-formed UTF-8 (ill-formed input bytes read as U+FFFD), markers removed.
    std::string display;
    // Ordered by their start; an outer range comes before the ranges inside it. Never empty ranges.
    std::vector<StyledRange> ranges;
    bool operator==(const Run&) const = default;
};

// The run's display string and styles. Pure; any thread.
Run parse(std::string_view text);

// Whether a link target may be opened: http, https or mailto, any letter case.
bool isOpenableTarget(std::string_view target);
// The address a link target opens: none when it may not be opened. A mailto address keeps only
// its "to", "cc", "bcc", "subject" and "body" fields, in their order (a field's name compared in
// any letter case with its escapes decoded), and no fragment, so that a link the model wrote can
// neither attach a file nor add a header; any other target is kept as it is.
std::optional<std::string> openableLink(std::string_view target);

// Parsed runs by their raw text, the least recently used dropped first once the cache holds more
// than `maxEntries` runs or more than `maxBytes` of raw and display text. A run larger than the
// byte budget is parsed each time. Safe to use from several threads.
class Cache {
public:
    Cache(std::size_t maxEntries, std::size_t maxBytes);

    // The one cache the reply views share.
    static Cache& shared();

    std::shared_ptr<const Run> parsed(std::string_view text);

    std::size_t size() const;
    std::size_t bytes() const;

private:
    struct Entry {
        std::string key;
        std::shared_ptr<const Run> run;
        std::size_t bytes = 0;
    };
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
    };

    void evictLocked();

    const std::size_t maxEntries_;
    const std::size_t maxBytes_;
    mutable std::mutex mutex_;
    std::list<Entry> recency_; // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator, KeyHash, std::equal_to<>> index_;
    std::size_t bytes_ = 0;
};

} // namespace ZibboCore::InlineMarkdown
