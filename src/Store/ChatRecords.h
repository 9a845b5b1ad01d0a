#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <Support/Date.h>
#include <Support/Json.h>

namespace Store {

// One assistant conversation.
struct ChatConversation {
    std::string id;
    std::optional<std::string> title; // absent until the conversation is named
    std::optional<std::string> folderID; // absent when unfiled
    Support::Date createdAt;
    Support::Date updatedAt; // time of the last appended message; createdAt until then

    bool operator==(const ChatConversation&) const = default;
};

struct ChatFolder {
    std::string id;
    std::string name;
    Support::Date createdAt;

    bool operator==(const ChatFolder&) const = default;
};

// One recording cited by an assistant message.
struct ZibboSource {
    std::string id; // the cited recording's id
    std::string kind; // "dictation", "call" or "note"
    std::optional<std::string> title;
    Support::Date date; // the recording's creation time

    bool operator==(const ZibboSource&) const = default;

    // The text kept in a message's sources column (and exchanged by library sync): absent for an
    // empty list or when encoding fails; otherwise a compact JSON array of objects with sorted
    // keys ("date" as seconds since 1970, "id", "kind", "title" only when present).
    static std::optional<std::string> encodeList(const std::vector<ZibboSource>& sources);
    // The inverse; absent or empty text, or text that does not decode in full, gives an empty
    // list. Never throws.
    static std::vector<ZibboSource> decodeList(const std::optional<std::string>& text);
};

// JSON keys "id", "kind", "title" (left out when absent), "date" (seconds since 1970).
void to_json(Support::Json::json& json, const ZibboSource& source);
void from_json(const Support::Json::json& json, ZibboSource& source);

struct ZibboMessage {
    enum class Role { user, assistant };

    std::string id;
    std::string conversationID;
    Role role = Role::user;
    std::string content;
    Support::Date createdAt;
    std::vector<ZibboSource> sources; // citation order; empty when the message cites nothing

    bool operator==(const ZibboMessage&) const = default;
};

std::string_view toString(ZibboMessage::Role role);
std::optional<ZibboMessage::Role> roleFromString(std::string_view text);

} // namespace Store
