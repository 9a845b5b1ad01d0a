#include "LibrarySync/LibrarySyncRows.h"

#include <cctype>
#include <cmath>

namespace LibrarySync {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "YYYY-MM-DDTHH:MM:SS" followed by an optional ".fraction" and a zone: the shape checked here,
// the values by the general reader.
bool hasInternetDateTimeShape(std::string_view text)
{
    static constexpr std::string_view pattern = "dddd-dd-ddTdd:dd:dd";
    if (text.size() < pattern.size() + 1)
        return false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == 'd' ? !isDigit(text[i]) : text[i] != pattern[i])
            return false;
    }
    std::size_t at = pattern.size();
    if (text[at] == '.') {
        ++at;
        const std::size_t digits = at;
        while (at < text.size() && isDigit(text[at]))
            ++at;
        if (at == digits)
            return false;
    }
    const auto zone = text.substr(at);
    if (zone == "Z")
        return true;
    return zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && isDigit(zone[1]) && isDigit(zone[2])
        && zone[3] == ':' && isDigit(zone[4]) && isDigit(zone[5]);
}

[[noreturn]] void fail(const std::string& what)
{
    throw RowDecodeError(what);
}

template <class T> T required(const Json& object, const char* key)
{
    try {
        return Support::Json::require<T>(object, key);
    } catch (const Support::Json::DecodeError& error) {
        fail(error.what());
    }
}

template <class T> std::optional<T> optional(const Json& object, const char* key)
{
    try {
        return Support::Json::optional<T>(object, key);
    } catch (const Support::Json::DecodeError& error) {
        fail(error.what());
    }
}

Date dateValue(const Json& value, const char* key)
{
    if (!value.is_string())
        fail(std::string("\"") + key + "\" is not a date text");
    const auto& text = value.get_ref<const std::string&>();
    const auto date = parseTimestamp(text);
    if (!date)
        fail("Unparseable timestamp: " + text);
    return *date;
}

Date requiredDate(const Json& object, const char* key)
{
    if (!object.is_object())
        fail("not a JSON object");
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        fail(std::string("missing key \"") + key + "\"");
    return dateValue(*it, key);
}

std::optional<Date> optionalDate(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    return dateValue(*it, key);
}

Json nullable(const std::optional<std::string>& value)
{
    return value ? Json(*value) : Json(nullptr);
}

void requireObject(const Json& object)
{
    if (!object.is_object())
        fail("a row is not a JSON object");
}

} // namespace

std::optional<Date> parseTimestamp(std::string_view text)
{
    if (!hasInternetDateTimeShape(text))
        return std::nullopt;
    return Date::parseIso8601(text);
}

std::string writeTimestamp(Date date)
{
    return date.iso8601WithMicroseconds();
}

const LibrarySyncTableInfo& info(LibrarySyncTable table)
{
    static constexpr LibrarySyncTableInfo infos[] = {
        { "library_recordings", "recordings", "id" },
        { "library_chat_conversations", "conversations", "id" },
        { "library_chat_messages", "messages", "id" },
        { "library_folders", "folders", "id" },
        { "library_dictionary", "dictionary", "id" },
        { "library_meta", "meta", "user_id" },
    };
    return infos[static_cast<int>(table)];
}

Json toJson(const LibraryRecordingDTO& row)
{
    if (!std::isfinite(row.durationSeconds))
        throw RowEncodeError("a duration is not a finite number");
    return Json {
        { "id", row.id },
        { "kind", row.kind },
        { "title", nullable(row.title) },
        { "transcript", row.transcript },
        { "raw_transcript", nullable(row.rawTranscript) },
        { "summary", nullable(row.summary) },
        { "notes", nullable(row.notes) },
        { "live_notes", nullable(row.liveNotes) },
        { "highlights", nullable(row.highlights) },
        { "lens_id", nullable(row.lensId) },
        { "folder_id", nullable(row.folderId) },
        { "mood", nullable(row.mood) },
        { "app_target", nullable(row.appTarget) },
        { "mode_used", nullable(row.modeUsed) },
        { "duration_seconds", row.durationSeconds },
        { "created_at", writeTimestamp(row.createdAt) },
        { "updated_at", writeTimestamp(row.updatedAt) },
        { "deleted", row.deleted },
    };
}

Json toJson(const LibraryChatConversationDTO& row)
{
    return Json {
        { "id", row.id },
        { "title", nullable(row.title) },
        { "folder_id", nullable(row.folderId) },
        { "created_at", writeTimestamp(row.createdAt) },
        { "updated_at", writeTimestamp(row.updatedAt) },
        { "deleted", row.deleted },
    };
}

Json toJson(const LibraryChatMessageDTO& row)
{
    return Json {
        { "id", row.id },
        { "conversation_id", row.conversationId },
        { "role", row.role },
        { "content", row.content },
        { "sources", nullable(row.sources) },
        { "created_at", writeTimestamp(row.createdAt) },
        { "updated_at", writeTimestamp(row.updatedAt) },
        { "deleted", row.deleted },
    };
}

Json toJson(const LibraryFolderDTO& row)
{
    return Json {
        { "id", row.id },
        { "scope", row.scope },
        { "name", row.name },
        { "created_at", writeTimestamp(row.createdAt) },
        { "updated_at", writeTimestamp(row.updatedAt) },
        { "deleted", row.deleted },
    };
}

Json toJson(const LibraryDictionaryDTO& row)
{
    return Json {
        { "id", row.id },
        { "wrong", nullable(row.wrong) },
        { "right", row.right },
        { "kind", row.kind },
        { "source", row.source },
        { "times_seen", row.timesSeen },
        { "times_applied", row.timesApplied },
        { "starred", row.starred },
        { "rejected", row.rejected },
        { "created_at", writeTimestamp(row.createdAt) },
        { "last_used_at", row.lastUsedAt ? Json(writeTimestamp(*row.lastUsedAt)) : Json(nullptr) },
        { "updated_at", writeTimestamp(row.updatedAt) },
        { "deleted", row.deleted },
    };
}

Json toJson(const LibraryMetaDTO& row)
{
    Json object = Json::object();
    if (row.ghostName)
        object["ghost_name"] = *row.ghostName;
    object["updated_at"] = writeTimestamp(row.updatedAt);
    return object;
}

template <> LibraryRecordingDTO rowFromJson<LibraryRecordingDTO>(const Json& o)
{
    requireObject(o);
    LibraryRecordingDTO row;
    row.id = required<std::string>(o, "id");
    row.kind = required<std::string>(o, "kind");
    row.title = optional<std::string>(o, "title");
    row.transcript = required<std::string>(o, "transcript");
    row.rawTranscript = optional<std::string>(o, "raw_transcript");
    row.summary = optional<std::string>(o, "summary");
    row.notes = optional<std::string>(o, "notes");
    row.liveNotes = optional<std::string>(o, "live_notes");
    row.highlights = optional<std::string>(o, "highlights");
    row.lensId = optional<std::string>(o, "lens_id");
    row.folderId = optional<std::string>(o, "folder_id");
    row.mood = optional<std::string>(o, "mood");
    row.appTarget = optional<std::string>(o, "app_target");
    row.modeUsed = optional<std::string>(o, "mode_used");
    row.durationSeconds = required<double>(o, "duration_seconds");
    row.createdAt = requiredDate(o, "created_at");
    row.updatedAt = requiredDate(o, "updated_at");
    row.deleted = required<bool>(o, "deleted");
    return row;
}

template <> LibraryChatConversationDTO rowFromJson<LibraryChatConversationDTO>(const Json& o)
{
    requireObject(o);
    LibraryChatConversationDTO row;
    row.id = required<std::string>(o, "id");
    row.title = optional<std::string>(o, "title");
    row.folderId = optional<std::string>(o, "folder_id");
    row.createdAt = requiredDate(o, "created_at");
    row.updatedAt = requiredDate(o, "updated_at");
    row.deleted = required<bool>(o, "deleted");
    return row;
}

template <> LibraryChatMessageDTO rowFromJson<LibraryChatMessageDTO>(const Json& o)
{
    requireObject(o);
    LibraryChatMessageDTO row;
    row.id = required<std::string>(o, "id");
    row.conversationId = required<std::string>(o, "conversation_id");
    row.role = required<std::string>(o, "role");
    row.content = required<std::string>(o, "content");
    row.sources = optional<std::string>(o, "sources");
    row.createdAt = requiredDate(o, "created_at");
    row.updatedAt = requiredDate(o, "updated_at");
    row.deleted = required<bool>(o, "deleted");
    return row;
}

template <> LibraryFolderDTO rowFromJson<LibraryFolderDTO>(const Json& o)
{
    requireObject(o);
    LibraryFolderDTO row;
    row.id = required<std::string>(o, "id");
    row.scope = required<std::string>(o, "scope");
    row.name = required<std::string>(o, "name");
    row.createdAt = requiredDate(o, "created_at");
    row.updatedAt = requiredDate(o, "updated_at");
    row.deleted = required<bool>(o, "deleted");
    return row;
}

template <> LibraryDictionaryDTO rowFromJson<LibraryDictionaryDTO>(const Json& o)
{
    requireObject(o);
    LibraryDictionaryDTO row;
    row.id = required<std::string>(o, "id");
    row.wrong = optional<std::string>(o, "wrong");
    row.right = required<std::string>(o, "right");
    row.kind = required<std::string>(o, "kind");
    row.source = required<std::string>(o, "source");
    row.timesSeen = required<std::int64_t>(o, "times_seen");
    row.timesApplied = required<std::int64_t>(o, "times_applied");
    row.starred = required<bool>(o, "starred");
    row.rejected = required<bool>(o, "rejected");
    row.createdAt = requiredDate(o, "created_at");
    row.lastUsedAt = optionalDate(o, "last_used_at");
    row.updatedAt = requiredDate(o, "updated_at");
    row.deleted = required<bool>(o, "deleted");
    return row;
}

template <> LibraryMetaDTO rowFromJson<LibraryMetaDTO>(const Json& o)
{
    requireObject(o);
    LibraryMetaDTO row;
    row.ghostName = optional<std::string>(o, "ghost_name");
    row.updatedAt = requiredDate(o, "updated_at");
    return row;
}

template <> LibraryRowStamp rowFromJson<LibraryRowStamp>(const Json& o)
{
    requireObject(o);
    LibraryRowStamp row;
    row.id = required<std::string>(o, "id");
    row.scope = optional<std::string>(o, "scope");
    row.updatedAt = requiredDate(o, "updated_at");
    row.deleted = required<bool>(o, "deleted");
    return row;
}

} // namespace LibrarySync
