#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ChannelsKit/ChannelRealtimeClient.h"
#include "ChannelsKit/ChannelsFixture.h"
#include "Support/Clock.h"
#include "Support/Executor.h"

namespace ChannelsKitTests {

// One user's realtime client against the fake backend's realtime service over BeastWebSocket,
// with its queue on a manual clock, and everything its callbacks were told.
struct RealtimeUser {
    RealtimeUser(ChannelsFixture& fixture, ChannelsFixture::User& user, std::shared_ptr<Support::Executor> executor,
        bool schedulesTimers = true);
    ~RealtimeUser();

    // The token the identity provider hands out from now on, and the provider's failure.
    void setToken(std::string token);
    void failIdentity(bool fail);
    // The fraction of each reconnect's wait added at random: none unless a test sets it.
    void setJitter(double fraction);

    std::vector<ChannelsKit::RealtimeConnectionState> states() const;
    std::vector<ChannelsKit::ChannelMessage> messages() const;
    std::vector<ChannelsKit::ChannelRecording> recordings() const;
    // Each task change told: the row and whether it was deleted.
    std::vector<std::pair<ChannelsKit::ChannelTask, bool>> tasks() const;
    // The last presence list told.
    std::vector<ChannelsKit::PresenceEntry> presence() const;
    int identityFetches() const;
    // Waits (in real time) until the client's queue has run everything posted before.
    void settle() const;
    // Advances the manual clock, then lets the queue run what became due.
    void advance(double seconds);

    // Polls until `condition` holds or `limit` passes; true when it held.
    static bool eventually(
        const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(10));

    std::shared_ptr<Support::ManualClock> clock = std::make_shared<Support::ManualClock>(Support::Date::now());
    std::shared_ptr<ChannelsKit::ChannelRealtimeClient> client;

private:
    mutable std::mutex mutex_;
    std::string token_;
    bool failIdentity_ = false;
    double jitter_ = 0;
    int identityFetches_ = 0;
    std::vector<ChannelsKit::RealtimeConnectionState> states_;
    std::vector<ChannelsKit::ChannelMessage> messages_;
    std::vector<ChannelsKit::ChannelRecording> recordings_;
    std::vector<std::pair<ChannelsKit::ChannelTask, bool>> tasks_;
    std::vector<ChannelsKit::PresenceEntry> presence_;
};

// A channel page's topic: its messages, its tasks' inserts and updates, and the open call's sides.
ChannelsKit::RealtimeTopic channelTopic(const std::string& channelID, const std::optional<std::string>& sessionID = {});
ChannelsKit::RealtimeTopic callTopic(const std::string& sessionID);

} // namespace ChannelsKitTests
