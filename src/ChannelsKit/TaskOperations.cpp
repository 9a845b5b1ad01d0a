// The task, meeting-type, lens, page and invite operations of ChannelsClient.

#include "ChannelsKit/ChannelsClient.h"
#include "ChannelsKit/ClientFrame.h"

namespace ChannelsKit {

using namespace ClientFrame;

namespace {

// The channel's live rows of a table, in the given order.
std::vector<Support::QueryItem> liveRowsOf(const std::string& channelID, const char* order)
{
    return { { "channel_id", eq(channelID) }, { "select", "*" }, { "deleted_at", "is.null" }, { "order", order } };
}

} // namespace

std::vector<ChannelTask> ChannelsClient::listTasks(const std::string& channelID, std::stop_token stop)
{
    const auto user = identity(stop);
    return decode<std::vector<ChannelTask>>(
        send(user, { .method = "GET", .path = "channel_tasks", .query = liveRowsOf(channelID, "position.asc") }, stop));
}

ChannelTask ChannelsClient::createTask(const std::string& channelID, const std::string& title, ChannelTaskStatus status,
    std::optional<std::int64_t> weekday, const OptionalText& assigneeID, std::int64_t position, std::stop_token stop)
{
    return createTaskWithOrigin(channelID, title, status, weekday, assigneeID, position, std::nullopt, std::nullopt,
        std::nullopt, std::nullopt, stop);
}

ChannelTask ChannelsClient::createTaskWithOrigin(const std::string& channelID, const std::string& title,
    ChannelTaskStatus status, std::optional<std::int64_t> weekday, const OptionalText& assigneeID,
    std::int64_t position, const OptionalText& description, const OptionalText& originRecordingID,
    const OptionalText& visibilityRecordingID, const OptionalText& dueDate, std::stop_token stop)
{
    const auto user = identity(stop);
    json body = json::object();
    body["channel_id"] = channelID;
    body["title"] = title;
    body["status"] = std::string(toString(status));
    body["created_by"] = user.userID;
    put(body, "weekday", weekday);
    put(body, "assignee_id", assigneeID);
    body["position"] = position;
    put(body, "description", description);
    put(body, "origin_recording_id", originRecordingID);
    put(body, "visibility_recording_id", visibilityRecordingID);
    put(body, "due_date", dueDate);
    return firstRow<ChannelTask>(send(
        user, { .method = "POST", .path = "channel_tasks", .body = encode(body), .prefer = representation }, stop));
}

ChannelTask ChannelsClient::updateTask(const std::string& taskID, const TaskPatch& patch, std::stop_token stop)
{
    const auto user = identity(stop);
    return firstRow<ChannelTask>(send(user,
        { .method = "PATCH",
            .path = "channel_tasks",
            .query = { { "id", eq(taskID) } },
            .body = encode(patch),
            .prefer = representation },
        stop));
}

void ChannelsClient::deleteTask(const std::string& taskID, std::stop_token stop)
{
    const auto user = identity(stop);
    send(user,
        { .method = "PATCH",
            .path = "channel_tasks",
            .query = { { "id", eq(taskID) } },
            .body = encode(json { { "deleted_at", timestamp() } }) },
        stop);
}

std::vector<MeetingType> ChannelsClient::listMeetingTypes(const std::string& channelID, std::stop_token stop)
{
    const auto user = identity(stop);
    return decode<std::vector<MeetingType>>(send(user,
        { .method = "GET", .path = "channel_meeting_types", .query = liveRowsOf(channelID, "position.asc") }, stop));
}

MeetingType ChannelsClient::createMeetingType(const std::string& channelID, const std::string& name,
    const OptionalText& emoji, const std::string& color, const OptionalText& lensInstructions,
    const std::string& defaultVisibility, const std::string& cadenceHint, bool autoShare, std::int64_t position,
    std::stop_token stop)
{
    const auto user = identity(stop);
    json body = json::object();
    body["channel_id"] = channelID;
    body["name"] = name;
    put(body, "emoji", emoji);
    body["color"] = color;
    put(body, "lens_instructions", lensInstructions);
    body["default_visibility"] = defaultVisibility;
    body["cadence_hint"] = cadenceHint;
    body["auto_share"] = autoShare;
    body["position"] = position;
    return firstRow<MeetingType>(send(user,
        { .method = "POST",
            .path = "channel_meeting_types",
            .body = encode(body),
            .prefer = representation,
            .mapper = mapAdminError },
        stop));
}

MeetingType ChannelsClient::updateMeetingType(
    const std::string& meetingTypeID, const MeetingTypePatch& patch, std::stop_token stop)
{
    const auto user = identity(stop);
    return firstRow<MeetingType>(send(user,
        { .method = "PATCH",
            .path = "channel_meeting_types",
            .query = { { "id", eq(meetingTypeID) } },
            .body = encode(patch),
            .prefer = representation,
            .mapper = mapAdminError },
        stop));
}

void ChannelsClient::deleteMeetingType(const std::string& meetingTypeID, std::stop_token stop)
{
    const auto user = identity(stop);
    send(user,
        { .method = "PATCH",
            .path = "channel_meeting_types",
            .query = { { "id", eq(meetingTypeID) } },
            .body = encode(json { { "deleted_at", timestamp() } }),
            .mapper = mapAdminError },
        stop);
}

std::optional<ChannelPage> ChannelsClient::getPage(const std::string& channelID, std::stop_token stop)
{
    const auto user = identity(stop);
    return firstRowOrNone<ChannelPage>(send(user,
        { .method = "GET",
            .path = "channel_pages",
            .query = { { "channel_id", eq(channelID) }, { "select", "*" }, { "limit", "1" } } },
        stop));
}

ChannelPage ChannelsClient::upsertPage(const std::string& channelID, const std::string& content, std::stop_token stop)
{
    const auto user = identity(stop);
    const json body { { "channel_id", channelID }, { "content", content }, { "updated_by", user.userID },
        { "updated_at", timestamp() } };
    return firstRow<ChannelPage>(send(user,
        { .method = "POST",
            .path = "channel_pages",
            .query = { { "on_conflict", "channel_id" } },
            .body = encode(body),
            .prefer = mergeRepresentation },
        stop));
}

std::vector<ChannelInvite> ChannelsClient::listInvites(const std::string& channelID, std::stop_token stop)
{
    const auto user = identity(stop);
    return decode<std::vector<ChannelInvite>>(send(user,
        { .method = "GET",
            .path = "channel_invites",
            .query = { { "channel_id", eq(channelID) }, { "select", "*" }, { "order", "created_at.asc" } } },
        stop));
}

ChannelInvite ChannelsClient::createInvite(const std::string& channelID, const std::string& email, std::stop_token stop)
{
    const auto user = identity(stop);
    const json body { { "channel_id", channelID }, { "email", email }, { "invited_by", user.userID } };
    return firstRow<ChannelInvite>(send(user,
        { .method = "POST",
            .path = "channel_invites",
            .body = encode(body),
            .prefer = representation,
            .mapper = mapInviteError },
        stop));
}

void ChannelsClient::revokeInvite(const std::string& inviteID, std::stop_token stop)
{
    const auto user = identity(stop);
    send(user,
        { .method = "DELETE", .path = "channel_invites", .query = { { "id", eq(inviteID) } }, .mapper = mapAdminError },
        stop);
}

std::vector<ChannelLens> ChannelsClient::listLenses(const std::string& channelID, std::stop_token stop)
{
    const auto user = identity(stop);
    return decode<std::vector<ChannelLens>>(send(
        user, { .method = "GET", .path = "channel_lenses", .query = liveRowsOf(channelID, "created_at.asc") }, stop));
}

ChannelLens ChannelsClient::createLens(const std::string& channelID, const std::string& name,
    const OptionalText& instructions, const OptionalText& playbook, std::stop_token stop)
{
    const auto user = identity(stop);
    json body = json::object();
    body["channel_id"] = channelID;
    body["name"] = name;
    put(body, "instructions", instructions);
    put(body, "playbook", playbook);
    body["created_by"] = user.userID;
    return firstRow<ChannelLens>(send(user,
        { .method = "POST",
            .path = "channel_lenses",
            .body = encode(body),
            .prefer = representation,
            .mapper = mapAdminError },
        stop));
}

ChannelLens ChannelsClient::updateLens(const std::string& lensID, const LensPatch& patch, std::stop_token stop)
{
    const auto user = identity(stop);
    return firstRow<ChannelLens>(send(user,
        { .method = "PATCH",
            .path = "channel_lenses",
            .query = { { "id", eq(lensID) } },
            .body = encode(patch),
            .prefer = representation,
            .mapper = mapAdminError },
        stop));
}

void ChannelsClient::deleteLens(const std::string& lensID, std::stop_token stop)
{
    const auto user = identity(stop);
    send(user,
        { .method = "PATCH",
            .path = "channel_lenses",
            .query = { { "id", eq(lensID) } },
            .body = encode(json { { "deleted_at", timestamp() } }),
            .mapper = mapAdminError },
        stop);
}

} // namespace ChannelsKit
