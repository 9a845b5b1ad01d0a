#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ChannelsKit/Vocabulary.h"
#include "Support/Json.h"

namespace ChannelsKit {

// The signed-in user as the channel clients see it: the bearer token of every request and join,
// the id written into owner, author and member columns, and the e-mail (not sent).
struct ChannelsIdentity {
    std::string accessToken;
    std::string userID;
    std::string email;

    bool operator==(const ChannelsIdentity&) const = default;
};

// A row of "channels". Unknown "dashboard_policy" texts read as "none"; a missing
// "default_visibility" as "channel".
struct Channel {
    std::string id;
    std::string ownerID;
    std::string name;
    std::string defaultVisibility = "channel";
    std::string dashboardPolicy = "none";
    std::optional<std::string> createdAt;
    std::optional<std::string> deletedAt;

    bool operator==(const Channel&) const = default;
};

enum class ChannelRole { owner, admin, member };
inline constexpr RawValueTable<ChannelRole, 3> channelRoleTexts { { { ChannelRole::owner, "owner" },
    { ChannelRole::admin, "admin" }, { ChannelRole::member, "member" } } };
inline std::string_view toString(ChannelRole role)
{
    return rawValue(channelRoleTexts, role);
}
inline std::optional<ChannelRole> channelRoleFromString(std::string_view text)
{
    return fromRawValue(channelRoleTexts, text);
}
inline bool canManage(ChannelRole role)
{
    return role != ChannelRole::member;
}

// A row of "channel_members". Its role reads "owner" and "admin" as they are and any other
// text as `member`; a role that is no text fails the row.
struct ChannelMember {
    std::string channelID;
    std::string userID;
    ChannelRole role = ChannelRole::member;
    std::optional<std::string> addedAt;

    bool operator==(const ChannelMember&) const = default;
};

struct ChannelInvite {
    std::string id;
    std::string channelID;
    std::string email;
    std::optional<std::string> invitedBy;
    std::optional<std::string> createdAt;

    bool operator==(const ChannelInvite&) const = default;
};

// One element of the reply of "rpc/lookup_profile_by_email".
struct ProfileLookup {
    std::string userID;
    std::string email;

    bool operator==(const ProfileLookup&) const = default;
};

// A row of "channel_messages". `authorKind` is "member", or "zibbo" for the companion's answer
// written on behalf of `onBehalfOf`.
struct ChannelMessage {
    std::string id;
    std::string channelID;
    std::string userID;
    std::string content;
    std::vector<std::string> mentions;
    std::optional<std::string> createdAt;
    std::string authorKind = "member";
    std::optional<std::string> onBehalfOf;

    bool operator==(const ChannelMessage&) const = default;
};

enum class ChannelTaskStatus { todo, doing, done };
inline constexpr RawValueTable<ChannelTaskStatus, 3> channelTaskStatusTexts { { { ChannelTaskStatus::todo, "todo" },
    { ChannelTaskStatus::doing, "doing" }, { ChannelTaskStatus::done, "done" } } };
inline std::string_view toString(ChannelTaskStatus status)
{
    return rawValue(channelTaskStatusTexts, status);
}
inline std::optional<ChannelTaskStatus> channelTaskStatusFromString(std::string_view text)
{
    return fromRawValue(channelTaskStatusTexts, text);
}
// "To do", "Doing", "Done".
std::string_view label(ChannelTaskStatus status);
// A bare status: the three texts only; anything else throws Support::Json::DecodeError.
void to_json(Support::Json::json& out, ChannelTaskStatus status);
void from_json(const Support::Json::json& in, ChannelTaskStatus& status);

// A row of "channel_tasks". Inside the row the status reads "doing" and "done" as they are and
// anything else (unknown, missing, null) as `todo`; a missing position is 0.
struct ChannelTask {
    std::string id;
    std::string channelID;
    std::string title;
    std::optional<std::string> description;
    ChannelTaskStatus status = ChannelTaskStatus::todo;
    std::optional<std::string> assigneeID;
    std::optional<std::int64_t> weekday;
    std::optional<std::string> dueDate;
    std::int64_t position = 0;
    std::optional<std::string> originRecordingID;
    std::optional<std::string> visibilityRecordingID;
    std::optional<std::string> createdBy;
    std::optional<std::string> createdAt;
    std::optional<std::string> updatedAt;

    bool operator==(const ChannelTask&) const = default;
};

// The channel's one shared page (Markdown), keyed by the channel.
struct ChannelPage {
    std::string channelID;
    std::string content;
    std::optional<std::string> updatedBy;
    std::optional<std::string> updatedAt;

    bool operator==(const ChannelPage&) const = default;
};

// Each row writes every field that is not optional and leaves out an absent optional; it reads
// by the fallbacks above, ignores keys it does not hold, and throws Support::Json::DecodeError
// for a missing required key or a value of the wrong type.
void to_json(Support::Json::json& out, const Channel& row);
void from_json(const Support::Json::json& in, Channel& row);
void to_json(Support::Json::json& out, ChannelRole role);
void from_json(const Support::Json::json& in, ChannelRole& role);
void to_json(Support::Json::json& out, const ChannelMember& row);
void from_json(const Support::Json::json& in, ChannelMember& row);
void to_json(Support::Json::json& out, const ChannelInvite& row);
void from_json(const Support::Json::json& in, ChannelInvite& row);
void to_json(Support::Json::json& out, const ProfileLookup& row);
void from_json(const Support::Json::json& in, ProfileLookup& row);
void to_json(Support::Json::json& out, const ChannelMessage& row);
void from_json(const Support::Json::json& in, ChannelMessage& row);
void to_json(Support::Json::json& out, const ChannelTask& row);
void from_json(const Support::Json::json& in, ChannelTask& row);
void to_json(Support::Json::json& out, const ChannelPage& row);
void from_json(const Support::Json::json& in, ChannelPage& row);

} // namespace ChannelsKit
