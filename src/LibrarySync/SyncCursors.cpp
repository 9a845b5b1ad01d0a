#include "LibrarySync/SyncCursors.h"

#include "LibrarySync/LibrarySyncRows.h"
#include "Support/Json.h"

namespace LibrarySync {

namespace {

// Sorted keys at every level: nlohmann's plain json keeps objects in a std::map.
using SortedJson = nlohmann::json;

bool readMap(
    const SortedJson& object, const char* timesKey, const char* idsKey, std::map<std::string, KeysetCursor>& into)
{
    const auto times = object.find(timesKey);
    if (times == object.end() || !times->is_object())
        return false;
    const SortedJson* ids = nullptr;
    if (const auto found = object.find(idsKey); found != object.end()) {
        if (!found->is_object())
            return false;
        ids = &*found;
    }
    for (const auto& [key, value] : times->items()) {
        if (!value.is_string())
            return false;
        const auto time = parseTimestamp(value.get_ref<const std::string&>());
        if (!time)
            return false;
        KeysetCursor cursor { *time, {} };
        if (ids) {
            if (const auto id = ids->find(key); id != ids->end()) {
                if (!id->is_string())
                    return false;
                cursor.id = id->get<std::string>();
            }
        }
        into.emplace(key, std::move(cursor));
    }
    return true;
}

void writeMap(
    SortedJson& object, const char* timesKey, const char* idsKey, const std::map<std::string, KeysetCursor>& cursors)
{
    SortedJson times = SortedJson::object();
    SortedJson ids = SortedJson::object();
    for (const auto& [key, cursor] : cursors) {
        times[key] = writeTimestamp(cursor.time);
        if (!cursor.id.empty())
            ids[key] = cursor.id;
    }
    object[timesKey] = std::move(times);
    if (!ids.empty())
        object[idsKey] = std::move(ids);
}

} // namespace

std::string SyncCursors::encode() const
{
    SortedJson object = SortedJson::object();
    if (owner)
        object["owner"] = *owner;
    writeMap(object, "pull", "pullIds", pull);
    writeMap(object, "push", "pushIds", push);
    return object.dump(-1, ' ', false, SortedJson::error_handler_t::replace);
}

std::optional<SyncCursors> SyncCursors::decode(std::string_view text)
{
    const auto object = Support::Json::parse<SortedJson>(text).value_or(SortedJson());
    if (object.is_discarded() || !object.is_object())
        return std::nullopt;
    SyncCursors cursors;
    if (const auto owner = object.find("owner"); owner != object.end()) {
        if (!owner->is_string())
            return std::nullopt;
        cursors.owner = owner->get<std::string>();
    }
    if (!readMap(object, "pull", "pullIds", cursors.pull) || !readMap(object, "push", "pushIds", cursors.push))
        return std::nullopt;
    return cursors;
}

std::optional<SyncCursors> SyncCursors::decodeFor(std::string_view text, const std::string& user)
{
    auto cursors = decode(text);
    if (!cursors)
        return std::nullopt;
    if (cursors->owner && *cursors->owner != user)
        return SyncCursors { user, {}, {} };
    cursors->owner = user;
    return cursors;
}

} // namespace LibrarySync
