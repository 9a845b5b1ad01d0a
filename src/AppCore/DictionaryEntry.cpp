#include "AppCore/DictionaryEntry.h"

#include <utility>

namespace AppCore {

using Support::Json::json;

DictionaryEntry::DictionaryEntry(std::string id, std::optional<std::string> wrong, std::string right, Kind kind,
    Source source, std::int64_t timesSeen, std::int64_t timesApplied, bool starred, bool rejected,
    Support::Date createdAt, std::optional<Support::Date> lastUsedAt)
    : id(std::move(id))
    , wrong(std::move(wrong))
    , right(std::move(right))
    , kind(kind)
    , source(source)
    , timesSeen(timesSeen)
    , timesApplied(timesApplied)
    , starred(starred)
    , rejected(rejected)
    , createdAt(createdAt)
    , lastUsedAt(lastUsedAt)
{
}

std::string toString(DictionaryEntry::Kind kind)
{
    switch (kind) {
    case DictionaryEntry::Kind::vocab:
        return "vocab";
    case DictionaryEntry::Kind::replacement:
        return "replacement";
    }
    return {};
}

std::optional<DictionaryEntry::Kind> dictionaryEntryKindFromString(std::string_view text)
{
    if (text == "vocab")
        return DictionaryEntry::Kind::vocab;
    if (text == "replacement")
        return DictionaryEntry::Kind::replacement;
    return std::nullopt;
}

std::string toString(DictionaryEntry::Source source)
{
    switch (source) {
    case DictionaryEntry::Source::correction:
        return "correction";
    case DictionaryEntry::Source::manual:
        return "manual";
    }
    return {};
}

std::optional<DictionaryEntry::Source> dictionaryEntrySourceFromString(std::string_view text)
{
    if (text == "correction")
        return DictionaryEntry::Source::correction;
    if (text == "manual")
        return DictionaryEntry::Source::manual;
    return std::nullopt;
}

void to_json(json& out, DictionaryEntry::Kind kind)
{
    out = toString(kind);
}

void from_json(const json& value, DictionaryEntry::Kind& kind)
{
    auto parsed = value.is_string() ? dictionaryEntryKindFromString(value.get_ref<const std::string&>()) : std::nullopt;
    if (!parsed)
        throw Support::Json::DecodeError("\"kind\" is not \"vocab\" or \"replacement\"");
    kind = *parsed;
}

void to_json(json& out, DictionaryEntry::Source source)
{
    out = toString(source);
}

void from_json(const json& value, DictionaryEntry::Source& source)
{
    auto parsed
        = value.is_string() ? dictionaryEntrySourceFromString(value.get_ref<const std::string&>()) : std::nullopt;
    if (!parsed)
        throw Support::Json::DecodeError("\"source\" is not \"correction\" or \"manual\"");
    source = *parsed;
}

void to_json(json& out, const DictionaryEntry& entry)
{
    out = json::object();
    out["id"] = entry.id;
    Support::Json::putOptional(out, "wrong", entry.wrong);
    out["right"] = entry.right;
    out["kind"] = entry.kind;
    out["source"] = entry.source;
    out["timesSeen"] = entry.timesSeen;
    out["timesApplied"] = entry.timesApplied;
    out["starred"] = entry.starred;
    out["rejected"] = entry.rejected;
    out["createdAt"] = entry.createdAt;
    Support::Json::putOptional(out, "lastUsedAt", entry.lastUsedAt);
}

DictionaryEntry DictionaryEntry::fromJson(const json& in)
{
    using Support::Json::optional;
    using Support::Json::require;
    return DictionaryEntry(require<std::string>(in, "id"), optional<std::string>(in, "wrong"),
        require<std::string>(in, "right"), require<Kind>(in, "kind"), require<Source>(in, "source"),
        require<std::int64_t>(in, "timesSeen"), require<std::int64_t>(in, "timesApplied"), require<bool>(in, "starred"),
        require<bool>(in, "rejected"), require<Support::Date>(in, "createdAt"),
        optional<Support::Date>(in, "lastUsedAt"));
}

} // namespace AppCore
