#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Support/Date.h"
#include "Support/Json.h"

namespace LibrarySync {

using Support::Date;
using Json = Support::Json::json;

// Thrown by the row decoders: the first field that is missing, null where it must not be, of the
// wrong JSON type, or a date that neither timestamp form reads. One such row fails a whole reply.
class RowDecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The two timestamp forms the backend writes: internet date-time with a zone designator (Z or a
// signed hours:minutes offset), with or without a fraction of the second. A date alone, a missing
// zone or a space in place of "T" give none.
std::optional<Date> parseTimestamp(std::string_view text);
// UTC with microseconds and the designator Z ("2025-01-31T08:15:00.123456Z"): two edits within one
// second stay apart, so the later one wins on every computer.
std::string writeTimestamp(Date date);

// The synchronised tables, in the order of their declaration.
enum class LibrarySyncTable { recordings, chatConversations, chatMessages, folders, dictionary, meta };

struct LibrarySyncTableInfo {
    const char* restTable;
    const char* cursorKey;
    const char* conflictColumn;
};
const LibrarySyncTableInfo& info(LibrarySyncTable table);

struct LibraryRecordingDTO {
    std::string id;
    std::string kind;
    std::optional<std::string> title;
    std::string transcript;
    std::optional<std::string> rawTranscript;
    std::optional<std::string> summary;
    std::optional<std::string> notes;
    std::optional<std::string> liveNotes;
    std::optional<std::string> highlights;
    std::optional<std::string> lensId;
    std::optional<std::string> folderId;
    std::optional<std::string> mood;
    std::optional<std::string> appTarget;
    std::optional<std::string> modeUsed;
    double durationSeconds = 0;
    Date createdAt;
    Date updatedAt;
    bool deleted = false;

    static constexpr LibrarySyncTable table = LibrarySyncTable::recordings;
    bool operator==(const LibraryRecordingDTO&) const = default;
};

struct LibraryChatConversationDTO {
    std::string id;
    std::optional<std::string> title;
    std::optional<std::string> folderId;
    Date createdAt;
    Date updatedAt;
    bool deleted = false;

    static constexpr LibrarySyncTable table = LibrarySyncTable::chatConversations;
    bool operator==(const LibraryChatConversationDTO&) const = default;
};

struct LibraryChatMessageDTO {
    std::string id;
    std::string conversationId;
    std::string role;
    std::string content;
    std::optional<std::string> sources;
    Date createdAt;
    Date updatedAt;
    bool deleted = false;

    static constexpr LibrarySyncTable table = LibrarySyncTable::chatMessages;
    bool operator==(const LibraryChatMessageDTO&) const = default;
};

struct LibraryFolderDTO {
    std::string id;
    std::string scope; // "note" or "chat"
    std::string name;
    Date createdAt;
    Date updatedAt;
    bool deleted = false;

    static constexpr LibrarySyncTable table = LibrarySyncTable::folders;
    bool operator==(const LibraryFolderDTO&) const = default;
};

struct LibraryDictionaryDTO {
    std::string id;
    std::optional<std::string> wrong;
    std::string right;
    std::string kind;
    std::string source;
    std::int64_t timesSeen = 0;
    std::int64_t timesApplied = 0;
    bool starred = false;
    bool rejected = false;
    Date createdAt;
    std::optional<Date> lastUsedAt;
    Date updatedAt;
    bool deleted = false;

    static constexpr LibrarySyncTable table = LibrarySyncTable::dictionary;
    bool operator==(const LibraryDictionaryDTO&) const = default;
};

// One row per user: the companion's name. An absent name and an empty one differ.
struct LibraryMetaDTO {
    std::optional<std::string> ghostName;
    Date updatedAt;

    static constexpr LibrarySyncTable table = LibrarySyncTable::meta;
    bool operator==(const LibraryMetaDTO&) const = default;
};

// A row as a reconciliation's page of ids names it (`select=id,updated_at,deleted`, with `scope`
// for folders): which row, its change time at the backend and whether it is a tombstone.
struct LibraryRowStamp {
    std::string id;
    std::optional<std::string> scope;
    Date updatedAt;
    bool deleted = false;

    bool operator==(const LibraryRowStamp&) const = default;
};

// Wire form: snake_case keys; every optional written as null, except the meta row's name, which is
// left out when absent. Writing throws RowEncodeError for a duration that is not a finite number.
class RowEncodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
Json toJson(const LibraryRecordingDTO& row);
Json toJson(const LibraryChatConversationDTO& row);
Json toJson(const LibraryChatMessageDTO& row);
Json toJson(const LibraryFolderDTO& row);
Json toJson(const LibraryDictionaryDTO& row);
Json toJson(const LibraryMetaDTO& row);

// Reading one row object; unknown keys are ignored. Throws RowDecodeError.
template <class Row> Row rowFromJson(const Json& object);
template <> LibraryRecordingDTO rowFromJson<LibraryRecordingDTO>(const Json& object);
template <> LibraryChatConversationDTO rowFromJson<LibraryChatConversationDTO>(const Json& object);
template <> LibraryChatMessageDTO rowFromJson<LibraryChatMessageDTO>(const Json& object);
template <> LibraryFolderDTO rowFromJson<LibraryFolderDTO>(const Json& object);
template <> LibraryDictionaryDTO rowFromJson<LibraryDictionaryDTO>(const Json& object);
template <> LibraryMetaDTO rowFromJson<LibraryMetaDTO>(const Json& object);
template <> LibraryRowStamp rowFromJson<LibraryRowStamp>(const Json& object);

// A whole reply body: a JSON array of rows of one table. Throws RowDecodeError for text that is
// not JSON, a value that is not an array, or the first row that does not decode.
template <class Row> std::vector<Row> decodeReply(std::string_view body)
{
    auto parsed = Support::Json::parse(body);
    if (!parsed || !parsed->is_array())
        throw RowDecodeError("the reply is not a JSON array");
    std::vector<Row> rows;
    rows.reserve(parsed->size());
    for (const auto& element : *parsed)
        rows.push_back(rowFromJson<Row>(element));
    return rows;
}

// Push order: change time ascending, equal times by id in byte order; stable.
template <class Row> bool pushesBefore(const Row& a, const Row& b)
{
    return a.updatedAt != b.updatedAt ? a.updatedAt < b.updatedAt : a.id < b.id;
}
template <class Row> void sortForPush(std::vector<Row>& rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return pushesBefore(a, b); });
}

} // namespace LibrarySync
