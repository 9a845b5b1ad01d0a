#include "ChannelsKit/ChannelsFixture.h"

#include <nlohmann/json.hpp>

namespace ChannelsKitTests {

ChannelsFixture::ChannelsFixture()
    : curl(Support::CurlHttpTransport::create())
{
    backend.start();
}

ChannelsFixture::~ChannelsFixture()
{
    backend.channels().releaseHeld();
    users_.clear();
    curl.reset();
    backend.stop();
}

std::string ChannelsFixture::freshToken(const std::string& email)
{
    return nlohmann::json::parse(backend.issueSessionReply(email)).at("access_token").get<std::string>();
}

ChannelsFixture::User& ChannelsFixture::user(const std::string& email, bool withRefresh)
{
    auto made = std::make_unique<User>();
    auto* user = made.get();
    const auto id = backend.userID(email).value_or(backend.addUser(email, "correct horse battery"));
    user->identity = { freshToken(email), id, email };
    ChannelsKit::ChannelsClient::Configuration configuration;
    configuration.baseURL = backend.baseURL().appendingPathComponent("rest/v1");
    configuration.apikey = backend.publishableKey();
    configuration.identityProvider = [user](std::stop_token) {
        ++user->identityCalls;
        return user->identity;
    };
    if (withRefresh)
        configuration.forceRefresh = [this, user, email](std::stop_token) {
            ++user->refreshes;
            user->identity.accessToken = freshToken(email);
            return user->identity;
        };
    configuration.transport
        = [this, transport = curl->transport()](const Support::HttpRequest& request, std::stop_token stop) {
              {
                  std::lock_guard lock(mutex_);
                  sent_.push_back(request);
              }
              return transport(request, stop);
          };
    configuration.now = [this] { return fixedNow; };
    user->client = std::make_shared<ChannelsKit::ChannelsClient>(std::move(configuration));
    users_.push_back(std::move(made));
    return *user;
}

std::string ChannelsFixture::channelOf(User& owner, const std::vector<User*>& members)
{
    auto& channels = backend.channels();
    const auto channel = channels.put("channels", { { "owner_id", owner.identity.userID }, { "name", "Team" } });
    const auto id = channel.at("id").get<std::string>();
    channels.put(
        "channel_members", { { "channel_id", id }, { "user_id", owner.identity.userID }, { "role", "owner" } });
    for (auto* member : members)
        channels.put(
            "channel_members", { { "channel_id", id }, { "user_id", member->identity.userID }, { "role", "member" } });
    return id;
}

std::vector<Support::HttpRequest> ChannelsFixture::sent() const
{
    std::lock_guard lock(mutex_);
    return sent_;
}

Support::HttpRequest ChannelsFixture::lastSent() const
{
    std::lock_guard lock(mutex_);
    return sent_.empty() ? Support::HttpRequest {} : sent_.back();
}

void ChannelsFixture::clearSent()
{
    std::lock_guard lock(mutex_);
    sent_.clear();
}

std::vector<Support::QueryItem> queryOf(const Support::HttpRequest& request)
{
    return request.url.queryItems();
}

std::vector<std::string> headerNames(const Support::HttpRequest& request)
{
    std::vector<std::string> names;
    for (const auto& [name, value] : request.headers)
        names.push_back(name);
    return names;
}

} // namespace ChannelsKitTests
