#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AccountKit/FakeBackend.h"
#include "ChannelsKit/ChannelsClient.h"
#include "Support/CurlHttpTransport.h"

namespace ChannelsKit {
inline void PrintTo(const ChannelsError& error, std::ostream* out)
{
    *out << error.what();
}
} // namespace ChannelsKit

namespace ChannelsKitTests {

// Users of the local fake backend, each with a real channel client over CurlHttpTransport. The
// transport records every request as the client built it (header order included) before it goes.
struct ChannelsFixture {
    struct User {
        ChannelsKit::ChannelsIdentity identity;
        std::shared_ptr<ChannelsKit::ChannelsClient> client;
        std::atomic<int> refreshes { 0 };
        std::atomic<int> identityCalls { 0 };
    };

    ChannelsFixture();
    ~ChannelsFixture();

    // A signed-in user of the backend; `withRefresh` gives its client a force-refresh that signs in
    // afresh.
    User& user(const std::string& email, bool withRefresh = true);
    // A session token for the user, as a sign-in gives it.
    std::string freshToken(const std::string& email);
    // A channel owned by `owner`, with `members` added as members (rows stored directly).
    std::string channelOf(User& owner, const std::vector<User*>& members = {});

    std::vector<Support::HttpRequest> sent() const;
    Support::HttpRequest lastSent() const;
    void clearSent();

    TestPeers::FakeBackend backend;
    std::shared_ptr<Support::CurlHttpTransport> curl;
    Support::Date fixedNow = Support::Date::fromSecondsSince1970(1'741'079'107); // 2025-03-04T09:05:07Z

private:
    mutable std::mutex mutex_;
    std::vector<Support::HttpRequest> sent_;
    std::vector<std::unique_ptr<User>> users_;
};

// The ChannelsError a call throws (a test failure when it throws none).
template <class Call> ChannelsKit::ChannelsError failureOf(Call&& call)
{
    try {
        call();
    } catch (const ChannelsKit::ChannelsError& error) {
        return error;
    }
    ADD_FAILURE() << "no ChannelsError";
    return ChannelsKit::ChannelsError::server("<none>");
}

// The request's query items, decoded, in order.
std::vector<Support::QueryItem> queryOf(const Support::HttpRequest& request);
// The names of the request's header fields, in order.
std::vector<std::string> headerNames(const Support::HttpRequest& request);

} // namespace ChannelsKitTests
