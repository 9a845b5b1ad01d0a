#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Support/Date.h"
#include "Support/Json.h"

namespace AppCore {

template <class E> std::optional<E> fromString(std::string_view text);

// One term or correction of the user's personal dictionary. Identified by `id`; equal when
// all eleven fields are equal. Its enumerations compare and hash by case.
struct DictionaryEntry {
    enum class Kind {
        vocab, // a term only
        replacement, // a wrong form and its right form
    };
    enum class Source {
        correction, // learnt from the user's edit of inserted text
        manual, // entered by hand
    };

    std::string id;
    // The form replaced in dictated text; absent for pure vocabulary entries.
    std::optional<std::string> wrong;
    // The wanted form; also the entry's vocabulary term.
    std::string right;
    Kind kind;
    Source source;
    std::int64_t timesSeen;
    std::int64_t timesApplied;
    bool starred;
    bool rejected;
    Support::Date createdAt;
    // Set by the store when the replacer last applied the entry.
    std::optional<Support::Date> lastUsedAt;

    DictionaryEntry(std::string id, std::optional<std::string> wrong, std::string right, Kind kind, Source source,
        std::int64_t timesSeen, std::int64_t timesApplied, bool starred, bool rejected, Support::Date createdAt,
        std::optional<Support::Date> lastUsedAt);

    bool operator==(const DictionaryEntry&) const = default;

    // Keys "id", "wrong", "right", "kind", "source", "timesSeen", "timesApplied", "starred",
    // "rejected", "createdAt", "lastUsedAt"; "wrong" and "lastUsedAt" only when present.
    // Throws Support::Json::DecodeError when a required key is missing, a value has the wrong
    // type, or "kind" / "source" is not one of the raw texts.
    static DictionaryEntry fromJson(const Support::Json::json& json);
};

// "vocab" / "replacement".
std::string toString(DictionaryEntry::Kind kind);
// The kind whose raw text is `text` exactly; absent for any other text.
std::optional<DictionaryEntry::Kind> dictionaryEntryKindFromString(std::string_view text);
// "correction" / "manual".
std::string toString(DictionaryEntry::Source source);
// The source whose raw text is `text` exactly; absent for any other text.
std::optional<DictionaryEntry::Source> dictionaryEntrySourceFromString(std::string_view text);

template <> inline std::optional<DictionaryEntry::Kind> fromString<DictionaryEntry::Kind>(std::string_view text)
{
    return dictionaryEntryKindFromString(text);
}
template <> inline std::optional<DictionaryEntry::Source> fromString<DictionaryEntry::Source>(std::string_view text)
{
    return dictionaryEntrySourceFromString(text);
}

void to_json(Support::Json::json& json, DictionaryEntry::Kind kind);
// Throws Support::Json::DecodeError when the value is not a raw text of the kind.
void from_json(const Support::Json::json& json, DictionaryEntry::Kind& kind);
void to_json(Support::Json::json& json, DictionaryEntry::Source source);
// Throws Support::Json::DecodeError when the value is not a raw text of the source.
void from_json(const Support::Json::json& json, DictionaryEntry::Source& source);

void to_json(Support::Json::json& json, const DictionaryEntry& entry);

} // namespace AppCore

template <> struct nlohmann::adl_serializer<AppCore::DictionaryEntry> {
    static void to_json(Support::Json::json& json, const AppCore::DictionaryEntry& entry)
    {
        AppCore::to_json(json, entry);
    }
    static AppCore::DictionaryEntry from_json(const Support::Json::json& json)
    {
        return AppCore::DictionaryEntry::fromJson(json);
    }
};
