#include "ChannelsKit/ChannelsClient.h"

#include <algorithm>
#include <array>

#include "ChannelsKit/ClientFrame.h"

namespace ChannelsKit {

namespace {

constexpr std::size_t mebibyte = 1024 * 1024;

} // namespace

std::size_t ChannelsClient::maxReplyBytes(std::string_view method, std::string_view path, std::size_t bodySize)
{
    struct Reads {
        std::string_view method;
        std::string_view path;
        std::size_t bytes;
    };
    static constexpr std::array<Reads, 5> largeReads { {
        { "GET", "channel_recordings", 8 * mebibyte },
        { "GET", "channel_session_analyses", 8 * mebibyte },
        { "GET", "channel_reports", 8 * mebibyte },
        { "POST", "rpc/channel_dashboard", 8 * mebibyte },
        { "GET", "channel_messages", 4 * mebibyte },
    } };
    for (const auto& reads : largeReads)
        if (reads.method == method && reads.path == path)
            return reads.bytes;
    if (method == "GET")
        return 2 * mebibyte;
    return std::max(mebibyte, 2 * bodySize);
}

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
    } catch (const Support::HttpError& error) {
        if (error.code() == Support::HttpErrorCode::dataLengthExceedsMaximum)
            throw ChannelsError::server("the reply is too long");
        throw ChannelsError(ChannelsError::Kind::network);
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
    request.maxResponseBodyBytes = maxReplyBytes(request.method, operation.path, request.body.size());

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
