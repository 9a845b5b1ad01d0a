#include "ChannelsKit/RealtimeFixture.h"

#include <thread>

namespace ChannelsKitTests {

using namespace ChannelsKit;

RealtimeUser::RealtimeUser(ChannelsFixture& fixture, ChannelsFixture::User& user,
    std::shared_ptr<Support::Executor> executor, bool schedulesTimers)
    : token_(user.identity.accessToken)
{
    ChannelRealtimeClient::Configuration configuration;
    configuration.identity = [this, identity = user.identity](std::stop_token) {
        std::lock_guard lock(mutex_);
        ++identityFetches_;
        if (failIdentity_)
            throw ChannelsError(ChannelsError::Kind::network);
        auto current = identity;
        current.accessToken = token_;
        return current;
    };
    configuration.socketURL
        = ChannelRealtimeClient::makeSocketURL(fixture.backend.realtimeURL(), fixture.backend.publishableKey());
    configuration.schedulesTimers = schedulesTimers;
    configuration.clock = clock;
    configuration.executor = std::move(executor);
    configuration.jitter = [this] {
        std::lock_guard lock(mutex_);
        return jitter_;
    };
    client = ChannelRealtimeClient::create(std::move(configuration));
    client->setConnectionState([this](RealtimeConnectionState state) {
        std::lock_guard lock(mutex_);
        states_.push_back(state);
    });
    client->setOnMessageInsert([this](const ChannelMessage& message) {
        std::lock_guard lock(mutex_);
        messages_.push_back(message);
    });
    client->setOnRecordingInsert([this](const ChannelRecording& recording) {
        std::lock_guard lock(mutex_);
        recordings_.push_back(recording);
    });
    client->setOnTaskChange([this](const ChannelTask& task, bool deleted) {
        std::lock_guard lock(mutex_);
        tasks_.emplace_back(task, deleted);
    });
    client->setOnPresence([this](const std::vector<PresenceEntry>& entries) {
        std::lock_guard lock(mutex_);
        presence_ = entries;
    });
}

RealtimeUser::~RealtimeUser()
{
    // Work still queued may hold the client a moment longer: it must find no callback into this.
    client->setConnectionState(nullptr);
    client->setOnMessageInsert(nullptr);
    client->setOnRecordingInsert(nullptr);
    client->setOnTaskChange(nullptr);
    client->setOnPresence(nullptr);
    settle();
    client.reset();
}

void RealtimeUser::setToken(std::string token)
{
    std::lock_guard lock(mutex_);
    token_ = std::move(token);
}

void RealtimeUser::setJitter(double fraction)
{
    std::lock_guard lock(mutex_);
    jitter_ = fraction;
}

void RealtimeUser::failIdentity(bool fail)
{
    std::lock_guard lock(mutex_);
    failIdentity_ = fail;
}

std::vector<RealtimeConnectionState> RealtimeUser::states() const
{
    std::lock_guard lock(mutex_);
    return states_;
}

std::vector<ChannelMessage> RealtimeUser::messages() const
{
    std::lock_guard lock(mutex_);
    return messages_;
}

std::vector<ChannelRecording> RealtimeUser::recordings() const
{
    std::lock_guard lock(mutex_);
    return recordings_;
}

std::vector<std::pair<ChannelTask, bool>> RealtimeUser::tasks() const
{
    std::lock_guard lock(mutex_);
    return tasks_;
}

std::vector<PresenceEntry> RealtimeUser::presence() const
{
    std::lock_guard lock(mutex_);
    return presence_;
}

int RealtimeUser::identityFetches() const
{
    std::lock_guard lock(mutex_);
    return identityFetches_;
}

void RealtimeUser::settle() const
{
    client->queue()->sync([] {});
}

void RealtimeUser::advance(double seconds)
{
    clock->advance(std::chrono::duration_cast<Support::Clock::Duration>(std::chrono::duration<double>(seconds)));
    settle();
}

bool RealtimeUser::eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

RealtimeTopic channelTopic(const std::string& channelID, const std::optional<std::string>& sessionID)
{
    RealtimeTopic topic { "channel:" + channelID,
        { { "INSERT", "public", "channel_messages", "channel_id=eq." + channelID },
            { "INSERT", "public", "channel_tasks", "channel_id=eq." + channelID },
            { "UPDATE", "public", "channel_tasks", "channel_id=eq." + channelID } },
        false };
    if (sessionID)
        topic.postgresChanges.push_back({ "INSERT", "public", "channel_recordings", "session_id=eq." + *sessionID });
    return topic;
}

RealtimeTopic callTopic(const std::string& sessionID)
{
    return { "call:" + sessionID, {}, true };
}

} // namespace ChannelsKitTests
