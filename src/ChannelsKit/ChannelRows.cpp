#include "ChannelsKit/ChannelRows.h"

#include "ChannelsKit/RowCoding.h"

namespace ChannelsKit {

using namespace RowCoding;

void to_json(json& out, const Channel& row)
{
    out = json::object();
    out["id"] = row.id;
    out["owner_id"] = row.ownerID;
    out["name"] = row.name;
    out["default_visibility"] = row.defaultVisibility;
    out["dashboard_policy"] = row.dashboardPolicy;
    put(out, "created_at", row.createdAt);
    put(out, "deleted_at", row.deletedAt);
}

void from_json(const json& in, Channel& row)
{
    row.id = text(in, "id");
    row.ownerID = text(in, "owner_id");
    row.name = text(in, "name");
    row.defaultVisibility = valueOr<std::string>(in, "default_visibility", "channel");
    auto policy = valueOr<std::string>(in, "dashboard_policy", "none");
    row.dashboardPolicy = policy == "all" || policy == "own" ? policy : "none";
    row.createdAt = maybe<std::string>(in, "created_at");
    row.deletedAt = maybe<std::string>(in, "deleted_at");
}

void to_json(json& out, ChannelRole role)
{
    out = std::string(toString(role));
}

void from_json(const json& in, ChannelRole& role)
{
    if (!in.is_string())
        throw Support::Json::DecodeError("\"role\" is not a string");
    const auto& raw = in.get_ref<const std::string&>();
    role = raw == "owner" ? ChannelRole::owner : raw == "admin" ? ChannelRole::admin : ChannelRole::member;
}

void to_json(json& out, const ChannelMember& row)
{
    out = json::object();
    out["channel_id"] = row.channelID;
    out["user_id"] = row.userID;
    out["role"] = row.role;
    put(out, "added_at", row.addedAt);
}

void from_json(const json& in, ChannelMember& row)
{
    row.channelID = text(in, "channel_id");
    row.userID = text(in, "user_id");
    if (!in.contains("role"))
        throw Support::Json::DecodeError("missing key \"role\"");
    from_json(in.at("role"), row.role);
    row.addedAt = maybe<std::string>(in, "added_at");
}

void to_json(json& out, const ChannelInvite& row)
{
    out = json::object();
    out["id"] = row.id;
    out["channel_id"] = row.channelID;
    out["email"] = row.email;
    put(out, "invited_by", row.invitedBy);
    put(out, "created_at", row.createdAt);
}

void from_json(const json& in, ChannelInvite& row)
{
    row.id = text(in, "id");
    row.channelID = text(in, "channel_id");
    row.email = text(in, "email");
    row.invitedBy = maybe<std::string>(in, "invited_by");
    row.createdAt = maybe<std::string>(in, "created_at");
}

void to_json(json& out, const ProfileLookup& row)
{
    out = json::object();
    out["user_id"] = row.userID;
    out["email"] = row.email;
}

void from_json(const json& in, ProfileLookup& row)
{
    row.userID = text(in, "user_id");
    row.email = text(in, "email");
}

void to_json(json& out, const ChannelMessage& row)
{
    out = json::object();
    out["id"] = row.id;
    out["channel_id"] = row.channelID;
    out["user_id"] = row.userID;
    out["content"] = row.content;
    out["mentions"] = row.mentions;
    put(out, "created_at", row.createdAt);
    out["author_kind"] = row.authorKind;
    put(out, "on_behalf_of", row.onBehalfOf);
}

void from_json(const json& in, ChannelMessage& row)
{
    row.id = text(in, "id");
    row.channelID = text(in, "channel_id");
    row.userID = text(in, "user_id");
    row.content = text(in, "content");
    row.mentions = textList(in, "mentions");
    row.createdAt = maybe<std::string>(in, "created_at");
    row.authorKind = valueOr<std::string>(in, "author_kind", "member");
    row.onBehalfOf = maybe<std::string>(in, "on_behalf_of");
}

std::string_view label(ChannelTaskStatus status)
{
    switch (status) {
    case ChannelTaskStatus::todo:
        return "To do";
    case ChannelTaskStatus::doing:
        return "Doing";
    case ChannelTaskStatus::done:
        return "Done";
    }
    return {};
}

void to_json(json& out, ChannelTaskStatus status)
{
    out = std::string(toString(status));
}

void from_json(const json& in, ChannelTaskStatus& status)
{
    if (!in.is_string())
        throw Support::Json::DecodeError("a task status is not a string");
    const auto parsed = channelTaskStatusFromString(in.get_ref<const std::string&>());
    if (!parsed)
        throw Support::Json::DecodeError("unknown task status \"" + in.get<std::string>() + "\"");
    status = *parsed;
}

void to_json(json& out, const ChannelTask& row)
{
    out = json::object();
    out["id"] = row.id;
    out["channel_id"] = row.channelID;
    out["title"] = row.title;
    put(out, "description", row.description);
    out["status"] = row.status;
    put(out, "assignee_id", row.assigneeID);
    put(out, "weekday", row.weekday);
    put(out, "due_date", row.dueDate);
    out["position"] = row.position;
    put(out, "origin_recording_id", row.originRecordingID);
    put(out, "visibility_recording_id", row.visibilityRecordingID);
    put(out, "created_by", row.createdBy);
    put(out, "created_at", row.createdAt);
    put(out, "updated_at", row.updatedAt);
}

void from_json(const json& in, ChannelTask& row)
{
    row.id = text(in, "id");
    row.channelID = text(in, "channel_id");
    row.title = text(in, "title");
    row.description = maybe<std::string>(in, "description");
    const auto status = maybe<std::string>(in, "status").value_or("todo");
    row.status = status == "doing" ? ChannelTaskStatus::doing
        : status == "done"         ? ChannelTaskStatus::done
                                   : ChannelTaskStatus::todo;
    row.assigneeID = maybe<std::string>(in, "assignee_id");
    row.weekday = maybe<std::int64_t>(in, "weekday");
    row.dueDate = maybe<std::string>(in, "due_date");
    row.position = valueOr<std::int64_t>(in, "position", 0);
    row.originRecordingID = maybe<std::string>(in, "origin_recording_id");
    row.visibilityRecordingID = maybe<std::string>(in, "visibility_recording_id");
    row.createdBy = maybe<std::string>(in, "created_by");
    row.createdAt = maybe<std::string>(in, "created_at");
    row.updatedAt = maybe<std::string>(in, "updated_at");
}

void to_json(json& out, const ChannelPage& row)
{
    out = json::object();
    out["channel_id"] = row.channelID;
    out["content"] = row.content;
    put(out, "updated_by", row.updatedBy);
    put(out, "updated_at", row.updatedAt);
}

void from_json(const json& in, ChannelPage& row)
{
    row.channelID = text(in, "channel_id");
    row.content = valueOr<std::string>(in, "content", "");
    row.updatedBy = maybe<std::string>(in, "updated_by");
    row.updatedAt = maybe<std::string>(in, "updated_at");
}

} // namespace ChannelsKit
