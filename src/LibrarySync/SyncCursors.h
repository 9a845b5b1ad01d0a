#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "Support/Date.h"

namespace LibrarySync {

// Where a table's push or pull stands: the change time and id of the last row it passed. Rows
// are walked in (time, id) order, so rows that share one instant are neither repeated for ever nor
// skipped. An empty id (a cursor of the older stored form) stands before every row of its time.
struct KeysetCursor {
    Support::Date time;
    std::string id;

    bool operator==(const KeysetCursor&) const = default;
    // Whether a row at (time, id) lies after this cursor.
    bool precedes(Support::Date rowTime, std::string_view rowID) const
    {
        return rowTime > time || (rowTime == time && rowID > id);
    }
};

// The push and pull cursors per table (keys "recordings", "conversations", "messages", "folders",
// "dictionary", "meta"), and the user they belong to.
struct SyncCursors {
    std::optional<std::string> owner;
    std::map<std::string, KeysetCursor> push;
    std::map<std::string, KeysetCursor> pull;

    bool operator==(const SyncCursors&) const = default;
    bool empty() const { return push.empty() && pull.empty(); }

    // The stored text: one JSON object with sorted keys and no white space: "owner" (when known),
    // "pull" and "push" (cursor key to date text, with microseconds), "pullIds" and "pushIds"
    // (cursor key to the id of the keyset, only for non-empty ids).
    std::string encode() const;
    // Reads the stored text, also the older form without owner or ids (whole-second dates with an
    // empty id each). None for text that does not decode.
    static std::optional<SyncCursors> decode(std::string_view text);
    // Reads the stored text for `user`: a text of another owner gives empty cursors of `user`;
    // a text without owner is taken as `user`'s; text that does not decode gives none.
    static std::optional<SyncCursors> decodeFor(std::string_view text, const std::string& user);
};

} // namespace LibrarySync
