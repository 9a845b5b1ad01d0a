#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "AccountKit/FakeBackend.h"
#include "ChannelsKit/ChannelsClient.h"

namespace ChannelBench {

// The one user of a channel benchmark, signed in on the fake backend, and the channel they own.
struct ChannelOwner {
    std::string userID;
    std::string token;
    std::string email;
    std::string channelID;
};

// Starts `backend` with one signed-in user who owns a channel named `channelName`.
inline ChannelOwner startWithOwnerOfChannel(TestPeers::FakeBackend& backend, const std::string& channelName)
{
    backend.start();
    ChannelOwner owner;
    owner.email = "bench@example.com";
    owner.userID = backend.addUser(owner.email, "correct horse battery");
    owner.token = nlohmann::json::parse(backend.issueSessionReply(owner.email)).at("access_token").get<std::string>();
    auto& tables = backend.channels();
    owner.channelID
        = tables.put("channels", { { "owner_id", owner.userID }, { "name", channelName } }).at("id").get<std::string>();
    tables.put(
        "channel_members", { { "channel_id", owner.channelID }, { "user_id", owner.userID }, { "role", "owner" } });
    return owner;
}

// The channel client's configuration for `owner` over `transport`, as the program makes it.
inline ChannelsKit::ChannelsClient::Configuration clientConfiguration(
    const TestPeers::FakeBackend& backend, const ChannelOwner& owner, Support::HttpTransport transport)
{
    return {
        .baseURL = backend.baseURL().appendingPathComponent("rest/v1"),
        .apikey = backend.publishableKey(),
        .identityProvider =
            [owner](std::stop_token) {
                return ChannelsKit::ChannelsIdentity { owner.token, owner.userID, owner.email };
            },
        .transport = std::move(transport),
    };
}

} // namespace ChannelBench
