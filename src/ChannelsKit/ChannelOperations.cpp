// The channel, member and message operations of ChannelsClient.

#include <algorithm>

#include "ChannelsKit/ChannelsClient.h"
#include "ChannelsKit/ClientFrame.h"
#include "Support/CurrentError.h"
#include "Support/Log.h"

namespace ChannelsKit {

using namespace ClientFrame;

std::vector<Channel> ChannelsClient::listChannels(std::stop_token stop)
{
    const auto user = identity(stop);
    const auto body = send(user,
        { .method = "GET",
            .path = "channels",
            .query = { { "select", "*" }, { "deleted_at", "is.null" }, { "order", "created_at.asc" } } },
        stop);
    return decode<std::vector<Channel>>(body);
}

Channel ChannelsClient::createChannel(const std::string& name, std::stop_token stop)
{
    const auto user = identity(stop);
    const auto created = firstRow<Channel>(send(user,
        { .method = "POST",
            .path = "channels",
            .body = encode(json { { "owner_id", user.userID }, { "name", name } }),
            .prefer = representation },
        stop));
    // The owner's membership is best effort: the channel exists whatever becomes of it.
    try {
        send(user,
            { .method = "POST",
                .path = "channel_members",
                .body
                = encode(json { { "channel_id", created.id }, { "user_id", user.userID }, { "role", "owner" } }) },
            stop);
    } catch (...) {
        Support::Log::error(
            "Channels: the owner's membership of channel {} was not saved: {}", created.id, Support::currentError());
    }
    return created;
}

Channel ChannelsClient::updateChannel(const std::string& channelID, const ChannelPatch& patch, std::stop_token stop)
{
    const auto user = identity(stop);
    return firstRow<Channel>(send(user,
        { .method = "PATCH",
            .path = "channels",
            .query = { { "id", eq(channelID) } },
            .body = encode(patch),
            .prefer = representation,
            .mapper = mapAdminError },
        stop));
}

void ChannelsClient::deleteChannel(const std::string& channelID, std::stop_token stop)
{
    const auto user = identity(stop);
    send(user,
        { .method = "DELETE", .path = "channels", .query = { { "id", eq(channelID) } }, .mapper = mapAdminError },
        stop);
}

std::vector<ChannelMember> ChannelsClient::listMembers(const std::string& channelID, std::stop_token stop)
{
    const auto user = identity(stop);
    return decode<std::vector<ChannelMember>>(send(user,
        { .method = "GET",
            .path = "channel_members",
            .query = { { "channel_id", eq(channelID) }, { "select", "*" }, { "order", "added_at.asc" } } },
        stop));
}

std::optional<ProfileLookup> ChannelsClient::lookupProfileByEmail(const std::string& email, std::stop_token stop)
{
    const auto user = identity(stop);
    return firstRowOrNone<ProfileLookup>(send(user,
        { .method = "POST", .path = "rpc/lookup_profile_by_email", .body = encode(json { { "p_email", email } }) },
        stop));
}

ChannelMember ChannelsClient::addMember(const std::string& channelID, const std::string& userID, std::stop_token stop)
{
    const auto user = identity(stop);
    return firstRow<ChannelMember>(send(user,
        { .method = "POST",
            .path = "channel_members",
            .body = encode(json { { "channel_id", channelID }, { "user_id", userID }, { "role", "member" } }),
            .prefer = representation },
        stop));
}

ChannelMember ChannelsClient::addSelfAsOwner(const std::string& channelID, std::stop_token stop)
{
    const auto user = identity(stop);
    return firstRow<ChannelMember>(send(user,
        { .method = "POST",
            .path = "channel_members",
            .body = encode(json { { "channel_id", channelID }, { "user_id", user.userID }, { "role", "owner" } }),
            .prefer = representation },
        stop));
}

ChannelMember ChannelsClient::updateMemberRole(
    const std::string& channelID, const std::string& userID, ChannelRole role, std::stop_token stop)
{
    const auto user = identity(stop);
    return firstRow<ChannelMember>(send(user,
        { .method = "PATCH",
            .path = "channel_members",
            .query = { { "channel_id", eq(channelID) }, { "user_id", eq(userID) } },
            .body = encode(json { { "role", std::string(toString(role)) } }),
            .prefer = representation,
            .mapper = mapAdminError },
        stop));
}

void ChannelsClient::removeMember(const std::string& channelID, const std::string& userID, std::stop_token stop)
{
    const auto user = identity(stop);
    send(user,
        { .method = "DELETE",
            .path = "channel_members",
            .query = { { "channel_id", eq(channelID) }, { "user_id", eq(userID) } },
            .mapper = mapAdminError },
        stop);
}

std::vector<ChannelMessage> ChannelsClient::listMessages(const std::string& channelID, std::stop_token stop)
{
    const auto user = identity(stop);
    // The newest 200, asked for newest first and handed back oldest first: an ascending order
    // with the same limit would give the 200 oldest and never show the latest messages.
    auto messages = decode<std::vector<ChannelMessage>>(send(user,
        { .method = "GET",
            .path = "channel_messages",
            .query = { { "channel_id", eq(channelID) }, { "select", "*" }, { "deleted_at", "is.null" },
                { "order", "created_at.desc,id.desc" }, { "limit", "200" } } },
        stop));
    std::reverse(messages.begin(), messages.end());
    return messages;
}

std::vector<ChannelMessage> ChannelsClient::listMessagesBefore(const std::string& channelID,
    const std::string& createdAt, const std::string& id, std::int64_t limit, std::stop_token stop)
{
    const auto user = identity(stop);
    // Rows sharing one instant are told apart by id, so a page boundary inside them neither
    // skips nor repeats a message.
    auto messages = decode<std::vector<ChannelMessage>>(send(user,
        { .method = "GET",
            .path = "channel_messages",
            .query = { { "channel_id", eq(channelID) }, { "select", "*" }, { "deleted_at", "is.null" },
                { "or", "(created_at.lt." + createdAt + ",and(created_at.eq." + createdAt + ",id.lt." + id + "))" },
                { "order", "created_at.desc,id.desc" }, { "limit", std::to_string(limit) } } },
        stop));
    std::reverse(messages.begin(), messages.end());
    return messages;
}

ChannelMessage ChannelsClient::postMessage(
    const std::string& channelID, const std::string& content, std::stop_token stop)
{
    return postMessageWithMentions(channelID, content, {}, stop);
}

ChannelMessage ChannelsClient::postMessageWithMentions(
    const std::string& channelID, const std::string& content, const TextList& mentions, std::stop_token stop)
{
    const auto user = identity(stop);
    json body { { "channel_id", channelID }, { "user_id", user.userID }, { "content", content } };
    body["mentions"] = mentions;
    return firstRow<ChannelMessage>(send(
        user, { .method = "POST", .path = "channel_messages", .body = encode(body), .prefer = representation }, stop));
}

ChannelMessage ChannelsClient::postZibboMessage(
    const std::string& channelID, const std::string& content, const std::string& onBehalfOf, std::stop_token stop)
{
    const auto user = identity(stop);
    json body { { "channel_id", channelID }, { "user_id", user.userID }, { "content", content } };
    body["mentions"] = json::array();
    body["author_kind"] = "zibbo";
    body["on_behalf_of"] = onBehalfOf;
    return firstRow<ChannelMessage>(send(
        user, { .method = "POST", .path = "channel_messages", .body = encode(body), .prefer = representation }, stop));
}

} // namespace ChannelsKit
