// The page's seen marker, its unseen mentions and the live feed that brings others' messages.

#include "CorvelleUI/Channels/ChannelPageViewModel.h"

#include <algorithm>
#include <chrono>

#include "CorvelleUI/Channels/Calls/ChannelCallsViewModel.h"
#include "CorvelleUI/Channels/ChannelPageCopy.h"
#include "CorvelleUI/Channels/ChannelPageFlow.h"
#include "Support/Sleeper.h"

namespace CorvelleUI {

using ChannelFlow::attempt;
using ChannelFlow::Outcome;
using ChannelsKit::ChannelMessage;
using ChannelsKit::RealtimeConnectionState;

void ChannelPageViewModel::recountUnseenMentions()
{
    // Each row's instant was parsed when it came in; only the marker is read here.
    const auto marker = times_.instant(seenMarker_);
    setUnseenMentionCount(
        context_->identity() ? countUnseenMentions(messages(), messageModel_->instants(), marker, context_->identity()->userID) : 0);
    if (onUnseenCountChanged) {
        onUnseenCountChanged(context_->channel().id, unseenMentionCount_);
    }
}

void ChannelPageViewModel::markSeenOrRecount()
{
    if (subTab_ == ChannelSubTab::notes) {
        markSeen();
    } else {
        recountUnseenMentions();
    }
}

void ChannelPageViewModel::writeSeen(const std::string& marker)
{
    seenMarker_ = marker;
    if (callbacks.writeSetting) {
        callbacks.writeSetting(ChannelPageCopy::seenKey + context_->channel().id, marker);
    }
}

void ChannelPageViewModel::markSeen()
{
    ++seenMarks_;
    if (const auto newest = newestCreatedAt(messages(), times_)) {
        writeSeen(*newest);
    }
    recountUnseenMentions();
    if (!context_->service()) {
        return;
    }
    const Support::AsyncFlow flow(context_->runtime().executor, context_->runtime().mainQueue);
    flow.run(shared_from_this(),
        [service = context_->service(), channelID = context_->channel().id](std::stop_token stop) {
            return attempt([&] { return service->markSeen(channelID, stop); });
        },
        [this](Outcome<ChannelsKit::ChannelSeen> seen) {
            if (seen.ok() && seen.value->lastSeenAt) {
                writeSeen(*seen.value->lastSeenAt);
                recountUnseenMentions();
            }
        });
}

void ChannelPageViewModel::loadSeen(std::shared_ptr<ChannelPageViewModel> self, std::optional<std::string> localMarker)
{
    seenMarker_ = callbacks.readSetting ? std::move(localMarker) : std::nullopt;
    const Support::AsyncFlow flow(context_->runtime().executor, context_->runtime().mainQueue);
    flow.run(self,
        [service = context_->service(), channelID = context_->channel().id](std::stop_token stop) {
            return attempt([&] { return service->getSeen(channelID, stop); });
        },
        [this, marksBefore = seenMarks_](Outcome<std::optional<ChannelsKit::ChannelSeen>> seen) {
            // A visit marked while the record was on its way is newer than the record, and was
            // already sent and counted.
            if (seenMarks_ != marksBefore) {
                finishReload();
                return;
            }
            // The server's record of the visit wins over the local one.
            if (seen.ok() && *seen.value && (*seen.value)->lastSeenAt) {
                writeSeen(*(*seen.value)->lastSeenAt);
            }
            markSeenOrRecount();
            finishReload();
        });
}

std::vector<ChannelsKit::RealtimeTopic> ChannelPageViewModel::realtimeTopics() const
{
    ChannelsKit::RealtimeTopic topic { .name = "channel:" + context_->channel().id };
    topic.postgresChanges.push_back(
        { .event = "INSERT", .schema = "public", .table = "channel_messages", .filter = "channel_id=eq." + context_->channel().id });
    for (const char* event : { "INSERT", "UPDATE" }) {
        topic.postgresChanges.push_back(
            { .event = event, .schema = "public", .table = "channel_tasks", .filter = "channel_id=eq." + context_->channel().id });
    }
    if (openRecordingSessionID_) {
        topic.postgresChanges.push_back({ .event = "INSERT",
            .schema = "public",
            .table = "channel_recordings",
            .filter = "session_id=eq." + *openRecordingSessionID_ });
    }
    return { topic };
}

void ChannelPageViewModel::startRealtime()
{
    if (realtime_ || !callbacks.realtimeFactory) {
        return;
    }
    realtime_ = callbacks.realtimeFactory();
    if (!realtime_) {
        return;
    }
    // Each callback arrives on the feed's queue and becomes one task on the UI thread that holds
    // the page weakly.
    const auto weak = weak_from_this();
    const auto mainQueue = context_->runtime().mainQueue;
    realtime_->setOnMessageInsert([weak, mainQueue](const ChannelMessage& message) {
        mainQueue->post([weak, message] {
            if (const auto self = weak.lock()) {
                self->messageArrived(message);
            }
        });
    });
    realtime_->setOnRecordingInsert([weak, mainQueue](const ChannelsKit::ChannelRecording& recording) {
        mainQueue->post([weak, recording] {
            if (const auto self = weak.lock()) {
                self->recordingArrived(recording);
            }
        });
    });
    realtime_->setOnTaskChange([weak, mainQueue](const ChannelsKit::ChannelTask& task, bool deleted) {
        mainQueue->post([weak, task, deleted] {
            if (const auto self = weak.lock()) {
                self->tasks_->handleTaskChange(task, deleted);
            }
        });
    });
    realtime_->setConnectionState([weak, mainQueue, feed = std::weak_ptr(realtime_)](RealtimeConnectionState state) {
        mainQueue->post([weak, feed, state] {
            const auto self = weak.lock();
            // A report of a client the page no longer holds is stale.
            if (self && self->realtime_ && self->realtime_ == feed.lock()) {
                self->connectionChanged(state);
            }
        });
    });
    setRealtimeDegraded(false);
    realtime_->start(realtimeTopics());
}

void ChannelPageViewModel::restartRealtimeClient()
{
    if (!realtime_) {
        return;
    }
    setRealtimeDegraded(false);
    realtime_->start(realtimeTopics());
}

void ChannelPageViewModel::stopRealtime()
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

void ChannelPageViewModel::messageArrived(const ChannelMessage& message)
{
    if (message.channelID != context_->channel().id || (context_->identity() && message.userID == context_->identity()->userID)
        || messageModel_->contains(message.id)) {
        return;
    }
    messageModel_->append(message);
    markSeenOrRecount();
}

void ChannelPageViewModel::connectionChanged(RealtimeConnectionState state)
{
    switch (state) {
    case RealtimeConnectionState::connected:
        setRealtimeDegraded(false);
        restartDelay_ = firstRestartDelay;
        cancelRealtimeRestart();
        // Read before the messages' catch-up takes the mark: a reload has just listed the tasks too.
        if (!messagesJustFetched_) {
            tasks_->relistTasks();
        }
        catchUpMissedMessages();
        // Sides shared while the feed was away never come through it either.
        if (calls_) {
            calls_->detail()->relistSides();
        }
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

void ChannelPageViewModel::catchUpMissedMessages()
{
    // What arrived while the feed was away never comes through it: fetch the newest page,
    // unless a reload has just done so.
    if (std::exchange(messagesJustFetched_, false) || !context_->service()) {
        return;
    }
    const Support::AsyncFlow flow(context_->runtime().executor, context_->runtime().mainQueue);
    flow.runWeakly(weak_from_this(),
        [service = context_->service(), channelID = context_->channel().id](std::stop_token stop) {
            return attempt([&] { return service->listMessages(channelID, stop); });
        },
        [](ChannelPageViewModel& self, Outcome<std::vector<ChannelMessage>> page) {
            if (page.ok()) {
                self.mergeMessages(std::move(*page.value));
            }
        });
}

void ChannelPageViewModel::mergeMessages(std::vector<ChannelMessage> page)
{
    const auto key = [](const ChannelMessage& message) {
        return std::pair(message.createdAt.value_or(std::string()), message.id);
    };
    bool added = false;
    for (auto& message : page) {
        if (message.channelID != context_->channel().id || messageModel_->contains(message.id)) {
            continue;
        }
        // Into (created_at, id) order, each one insert; rows still sending stay last.
        const auto& rows = messages();
        std::size_t at = rows.size();
        while (at > 0 && (!rows[at - 1].createdAt || key(message) < key(rows[at - 1]))) {
            --at;
        }
        if (at == rows.size()) {
            messageModel_->append(std::move(message));
        } else {
            std::vector<ChannelMessage> one { std::move(message) };
            messageModel_->insertAt(at, std::move(one));
        }
        added = true;
    }
    if (added) {
        markSeenOrRecount();
    }
}

void ChannelPageViewModel::scheduleRealtimeRestart()
{
    cancelRealtimeRestart();
    if (!realtime_ || !context_->runtime().sleeper) {
        return;
    }
    const auto delay = restartDelay_;
    restartDelay_ = std::min(restartDelay_ * 2, restartDelayCeiling);
    const auto generation = ++restartGeneration_;
    const Support::AsyncFlow flow(context_->runtime().executor, context_->runtime().mainQueue);
    restartWait_ = flow.runWeakly(weak_from_this(),
        [sleeper = context_->runtime().sleeper, delay](std::stop_token stop) {
            return sleeper->sleep(std::chrono::duration_cast<Support::Clock::Duration>(
                                      std::chrono::duration<double>(delay)),
                       stop)
                && !stop.stop_requested();
        },
        [generation](ChannelPageViewModel& self, bool elapsed) {
            if (elapsed && generation == self.restartGeneration_ && self.realtimeDegraded_) {
                self.restartRealtimeClient();
            }
        });
}

void ChannelPageViewModel::cancelRealtimeRestart()
{
    ++restartGeneration_;
    restartWait_.requestStop();
    restartWait_ = {};
}

} // namespace CorvelleUI
