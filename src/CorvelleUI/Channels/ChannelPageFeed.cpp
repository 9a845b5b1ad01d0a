// The page's live feed: others' messages, task changes and call sides as they happen, the
// catch-up after a break and the restarts of a feed that gave up.

#include "CorvelleUI/Channels/ChannelPageFeed.h"

#include <algorithm>
#include <chrono>

#include "CorvelleUI/Channels/ChannelContext.h"
#include "CorvelleUI/Channels/ChannelPageViewModel.h"
#include "Support/Sleeper.h"

namespace CorvelleUI {

using ChannelsKit::ChannelMessage;
using ChannelsKit::RealtimeConnectionState;

void ChannelPageFeed::setOpenRecordingSessionID(std::optional<std::string> sessionID)
{
    openRecordingSessionID_ = std::move(sessionID);
    if (realtime_) {
        realtime_->stop();
        realtime_->start(realtimeTopics());
    }
}

std::vector<ChannelsKit::RealtimeTopic> ChannelPageFeed::realtimeTopics() const
{
    const auto& channelID = context_.channel().id;
    ChannelsKit::RealtimeTopic topic { .name = "channel:" + channelID };
    topic.postgresChanges.push_back(
        { .event = "INSERT", .schema = "public", .table = "channel_messages", .filter = "channel_id=eq." + channelID });
    for (const char* event : { "INSERT", "UPDATE" }) {
        topic.postgresChanges.push_back(
            { .event = event, .schema = "public", .table = "channel_tasks", .filter = "channel_id=eq." + channelID });
    }
    if (openRecordingSessionID_) {
        topic.postgresChanges.push_back({ .event = "INSERT",
            .schema = "public",
            .table = "channel_recordings",
            .filter = "session_id=eq." + *openRecordingSessionID_ });
    }
    return { topic };
}

void ChannelPageFeed::startRealtime()
{
    if (realtime_ || !page_.callbacks.realtimeFactory) {
        return;
    }
    realtime_ = page_.callbacks.realtimeFactory();
    if (!realtime_) {
        return;
    }
    // Each callback arrives on the feed's queue and becomes one task on the UI thread, dropped
    // once the page is gone.
    const auto mainQueue = context_.runtime().mainQueue;
    const auto watch = alive_.watch();
    realtime_->setOnMessageInsert(Support::onMainQueue(mainQueue, [this, watch](const ChannelMessage& message) {
        if (!watch.expired()) {
            messageArrived(message);
        }
    }));
    realtime_->setOnRecordingInsert(
        Support::onMainQueue(mainQueue, [this, watch](const ChannelsKit::ChannelRecording& recording) {
            if (!watch.expired()) {
                Q_EMIT recordingArrived(recording);
            }
        }));
    realtime_->setOnTaskChange(
        Support::onMainQueue(mainQueue, [this, watch](const ChannelsKit::ChannelTask& task, bool deleted) {
            if (!watch.expired()) {
                page_.tasks().handleTaskChange(task, deleted);
            }
        }));
    realtime_->setConnectionState(
        Support::onMainQueue(mainQueue, [this, watch, client = clients_.next()](RealtimeConnectionState state) {
            // A report of a client the feed no longer holds is stale.
            if (!watch.expired() && realtime_ && clients_.isCurrent(client)) {
                connectionChanged(state);
            }
        }));
    setRealtimeDegraded(false);
    realtime_->start(realtimeTopics());
}

void ChannelPageFeed::restartRealtimeClient()
{
    if (!realtime_) {
        return;
    }
    setRealtimeDegraded(false);
    realtime_->start(realtimeTopics());
}

void ChannelPageFeed::stopRealtime()
{
    ++realtimeEpoch_;
    // Shown again later, the page has missed what came meanwhile, whatever it fetched before.
    messagesJustFetched_ = false;
    cancelRealtimeRestart();
    restartDelay_ = firstRestartDelay;
    if (realtime_) {
        realtime_->stop();
    }
    realtime_.reset();
    openRecordingSessionID_.reset();
}

void ChannelPageFeed::messageArrived(const ChannelMessage& message)
{
    const auto& identity = context_.identity();
    if (message.channelID != context_.channel().id || (identity && message.userID == identity->userID)
        || page_.messageModel()->contains(message.id)) {
        return;
    }
    page_.messageModel()->append(message);
    page_.seen().markSeenOrRecount();
}

void ChannelPageFeed::connectionChanged(RealtimeConnectionState state)
{
    switch (state) {
    case RealtimeConnectionState::connected:
        setRealtimeDegraded(false);
        restartDelay_ = firstRestartDelay;
        cancelRealtimeRestart();
        // Read before the messages' catch-up takes the mark: a reload has just listed the tasks too.
        if (!messagesJustFetched_) {
            page_.tasks().relistTasks();
        }
        catchUpMissedMessages();
        // Sides shared while the feed was away never come through it either.
        Q_EMIT reconnected();
        break;
    case RealtimeConnectionState::degraded:
        setRealtimeDegraded(true);
        scheduleRealtimeRestart();
        break;
    case RealtimeConnectionState::connecting:
    case RealtimeConnectionState::disconnected:
        break;
    }
}

void ChannelPageFeed::catchUpMissedMessages()
{
    // What arrived while the feed was away never comes through it: fetch the newest page,
    // unless a reload has just done so.
    if (std::exchange(messagesJustFetched_, false) || !context_.service()) {
        return;
    }
    const Support::AsyncFlow flow(context_.runtime().executor, context_.runtime().mainQueue);
    flow.attempt(
        alive_,
        [service = context_.service(), channelID = context_.channel().id](
            std::stop_token stop) { return service->listMessages(channelID, stop); },
        [this](std::vector<ChannelMessage> page) { mergeMessages(std::move(page)); },
        // The next break's catch-up or a refresh reads them again.
        [](const std::exception&) {});
}

void ChannelPageFeed::mergeMessages(std::vector<ChannelMessage> page)
{
    const auto key = [](const ChannelMessage& message) {
        return std::pair(message.createdAt.value_or(std::string()), message.id);
    };
    auto& model = *page_.messageModel();
    bool added = false;
    for (auto& message : page) {
        if (message.channelID != context_.channel().id || model.contains(message.id)) {
            continue;
        }
        // Into (created_at, id) order, each one insert; rows still sending stay last.
        const auto& rows = page_.messages();
        std::size_t at = rows.size();
        while (at > 0 && (!rows[at - 1].createdAt || key(message) < key(rows[at - 1]))) {
            --at;
        }
        if (at == rows.size()) {
            model.append(std::move(message));
        } else {
            std::vector<ChannelMessage> one { std::move(message) };
            model.insertAt(at, std::move(one));
        }
        added = true;
    }
    if (added) {
        page_.seen().markSeenOrRecount();
    }
}

void ChannelPageFeed::scheduleRealtimeRestart()
{
    cancelRealtimeRestart();
    if (!realtime_ || !context_.runtime().sleeper) {
        return;
    }
    const auto delay = restartDelay_;
    restartDelay_ = std::min(restartDelay_ * 2, restartDelayCeiling);
    const auto generation = ++restartGeneration_;
    const Support::AsyncFlow flow(context_.runtime().executor, context_.runtime().mainQueue);
    restartWait_ = flow.run(
        [sleeper = context_.runtime().sleeper, delay](std::stop_token stop) {
            return sleeper->sleep(
                       std::chrono::duration_cast<Support::Clock::Duration>(std::chrono::duration<double>(delay)), stop)
                && !stop.stop_requested();
        },
        [this, watch = alive_.watch(), generation](bool elapsed) {
            if (!watch.expired() && elapsed && generation == restartGeneration_ && realtimeDegraded_) {
                restartRealtimeClient();
            }
        });
}

void ChannelPageFeed::cancelRealtimeRestart()
{
    ++restartGeneration_;
    restartWait_.requestStop();
    restartWait_ = {};
}

} // namespace CorvelleUI
