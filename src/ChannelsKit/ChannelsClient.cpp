#include "ChannelsKit/ChannelsClient.h"

#include "ChannelsKit/ClientFrame.h"

namespace ChannelsKit {

ChannelsClient::ChannelsClient(Configuration configuration)
    : configuration_(std::move(configuration))
{
}

ChannelsIdentity ChannelsClient::identity(std::stop_token stop) const
{
    return configuration_.identityProvider(stop);
}

std::string ChannelsClient::timestamp() const
{
    return configuration_.now().iso8601();
}

Support::HttpResponse ChannelsClient::perform(const Support::HttpRequest& request, std::stop_token stop) const
{
    try {
        return configuration_.transport(request, stop);
    } catch (const ChannelsError&) {
        throw;
    } catch (...) {
        // A transport failure of any kind, a stop request included.
        throw ChannelsError(ChannelsError::Kind::network);
    }
}

std::string ChannelsClient::send(
    const ChannelsIdentity& identity, const Operation& operation, std::stop_token stop) const
{
    Support::HttpRequest request;
    request.method = operation.method;
    request.url = configuration_.baseURL.appendingPathComponent(operation.path).withQueryItems(operation.query);
    request.timeout = requestTimeout;
    request.headers.add("apikey", configuration_.apikey);
    request.headers.add("Authorization", "Bearer " + identity.accessToken);
    request.headers.add("Accept", "application/json");
    if (operation.body) {
        request.headers.add("Content-Type", "application/json");
        request.body = *operation.body;
    }
    if (operation.prefer != nullptr)
        request.headers.add("Prefer", operation.prefer);

    auto response = perform(request, stop);
    if (response.status >= 200 && response.status <= 299)
        return std::move(response.body);
    if (response.status == 401 && configuration_.forceRefresh) {
        const auto refreshed = configuration_.forceRefresh(stop);
        auto retry = request;
        retry.headers.set("Authorization", "Bearer " + refreshed.accessToken);
        response = perform(retry, stop);
        if (response.status >= 200 && response.status <= 299)
            return std::move(response.body);
    }
    throw operation.mapper(response.status, response.body);
}

ChannelsIdentity ChannelsClient::currentIdentity(std::stop_token stop)
{
    return identity(stop);
}

} // namespace ChannelsKit
