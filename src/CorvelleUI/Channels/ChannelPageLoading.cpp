// The page's loading: the first full reload, the quick refresh and the older pages of the chat.

#include "CorvelleUI/Channels/ChannelPageViewModel.h"

#include <algorithm>

#include "CorvelleUI/Channels/ChannelPageCopy.h"
#include "CorvelleUI/Channels/ChannelPageFlow.h"

namespace CorvelleUI {

using ChannelFlow::attempt;
using ChannelFlow::Outcome;
using ChannelsKit::ChannelMember;
using ChannelsKit::ChannelMessage;
using ChannelsKit::ChannelTask;

namespace {

bool comesBefore(const ChannelMessage& message, const std::string& createdAt, const std::string& id)
{
    const auto& own = message.createdAt.value_or(std::string());
    return own < createdAt || (own == createdAt && message.id < id);
}

} // namespace

void ChannelPageViewModel::load()
{
    const auto epoch = realtimeEpoch_;
    const auto afterReload = [weak = weak_from_this(), epoch] {
        const auto self = weak.lock();
        if (self && self->realtimeEpoch_ == epoch) {
            self->startRealtime();
            self->catchUpReports();
        }
    };
    if (hasLoaded_) {
        afterReload();
        return;
    }
    // The reload continues through its steps and ends with the epoch test.
    const auto self = shared_from_this();
    pendingAfterReload_.push_back(afterReload);
    reload();
}

void ChannelPageViewModel::reload()
{
    const auto self = shared_from_this();
    // The settings are read off the UI thread: the first read of a key may touch the database.
    const Support::AsyncFlow flow(context_->runtime().executor, context_->runtime().mainQueue);
    flow.run(self,
        [read = callbacks.readSetting, channelID = context_->channel().id](std::stop_token) {
            std::optional<LocalSettings> settings;
            if (read) {
                settings = LocalSettings {
                    .tasksView = read(ChannelPageCopy::tasksViewKey + channelID),
                    .welcomed = read(ChannelPageCopy::welcomedKey + channelID),
                    .seen = read(ChannelPageCopy::seenKey + channelID),
                };
            }
            return settings;
        },
        [this, self](std::optional<LocalSettings> settings) {
            if (settings) {
                applySettings(*settings);
            } else {
                setShowWelcome(false);
            }
            if (!context_->service()) {
                finishReload();
                return;
            }
            setPhase(ChannelsLoadPhase::loading);
            reloadIdentity(self, settings.value_or(LocalSettings {}));
        });
}

void ChannelPageViewModel::applySettings(const LocalSettings& settings)
{
    if (settings.tasksView) {
        if (const auto view = channelTasksViewFromString(*settings.tasksView)) {
            tasks_->restoreTasksView(*view);
        }
    }
    setShowWelcome(!settings.welcomed.has_value());
}

void ChannelPageViewModel::finishReload()
{
    auto pending = std::move(pendingAfterReload_);
    pendingAfterReload_.clear();
    for (auto& next : pending) {
        next();
    }
}

void ChannelPageViewModel::reloadIdentity(std::shared_ptr<ChannelPageViewModel> self, LocalSettings settings)
{
    if (context_->identity()) {
        reloadMembers(std::move(self), std::move(settings));
        return;
    }
    const Support::AsyncFlow flow(context_->runtime().executor, context_->runtime().mainQueue);
    flow.run(self,
        [service = context_->service()](std::stop_token stop) {
            return attempt([&] { return service->currentIdentity(stop); });
        },
        [this, self, settings](Outcome<ChannelsKit::ChannelsIdentity> identity) mutable {
            if (identity.ok()) {
                context_->setIdentity(*identity.value);
            }
            reloadMembers(std::move(self), std::move(settings));
        });
}

void ChannelPageViewModel::reloadMembers(std::shared_ptr<ChannelPageViewModel> self, LocalSettings settings)
{
    const Support::AsyncFlow flow(context_->runtime().executor, context_->runtime().mainQueue);
    flow.run(self,
        [service = context_->service(), channelID = context_->channel().id](std::stop_token stop) {
            return attempt([&] { return service->listMembers(channelID, stop); });
        },
        [this, self, settings](Outcome<std::vector<ChannelMember>> listed) mutable {
            if (!listed.ok()) {
                noteRefusal(listed.error);
                setPhase(ChannelsLoadPhase::failed);
                finishReload();
                return;
            }
            context_->setMembers(std::move(*listed.value));
            Q_EMIT membersChanged();
            const bool ownerMissing = context_->identity() && context_->identity()->userID == context_->channel().ownerID
                && std::none_of(context_->members().begin(), context_->members().end(),
                    [&](const ChannelMember& member) { return member.userID == context_->identity()->userID; });
            if (!ownerMissing) {
                reloadMessagesAndTasks(std::move(self), std::move(settings));
                return;
            }
            const Support::AsyncFlow flow(context_->runtime().executor, context_->runtime().mainQueue);
            flow.run(self,
                [service = context_->service(), channelID = context_->channel().id](std::stop_token stop) {
                    return attempt([&] { return service->addSelfAsOwner(channelID, stop); });
                },
                [this, self, settings](Outcome<ChannelMember> added) mutable {
                    if (added.ok()) {
                        context_->addMember(*added.value);
                        Q_EMIT membersChanged();
                        if (context_->identity()) {
                            context_->noteEmail(added.value->userID, context_->identity()->email);
                        }
                    }
                    reloadMessagesAndTasks(std::move(self), std::move(settings));
                });
        });
}

void ChannelPageViewModel::reloadMessagesAndTasks(std::shared_ptr<ChannelPageViewModel> self, LocalSettings settings)
{
    const Support::AsyncFlow flow(context_->runtime().executor, context_->runtime().mainQueue);
    flow.run(self,
        [service = context_->service(), channelID = context_->channel().id](std::stop_token stop) {
            return attempt([&] { return service->listMessages(channelID, stop); });
        },
        [this, self, settings](Outcome<std::vector<ChannelMessage>> listed) mutable {
            if (!listed.ok()) {
                noteRefusal(listed.error);
                setPhase(ChannelsLoadPhase::failed);
                finishReload();
                return;
            }
            messageModel_->resetRows(std::move(*listed.value));
            setHasOlderMessages(static_cast<std::int64_t>(messages().size()) >= messagePageSize);
            messagesJustFetched_ = true;
            // A re-list still under way is older than this list.
            tasks_->supersedeRelists();
            const Support::AsyncFlow flow(context_->runtime().executor, context_->runtime().mainQueue);
            flow.run(self,
                [service = context_->service(), channelID = context_->channel().id](std::stop_token stop) {
                    return attempt([&] { return service->listTasks(channelID, stop); });
                },
                [this, self, settings](Outcome<std::vector<ChannelTask>> listed) mutable {
                    if (!listed.ok()) {
                        noteRefusal(listed.error);
                        setPhase(ChannelsLoadPhase::failed);
                        finishReload();
                        return;
                    }
                    tasks_->replaceAll(std::move(*listed.value));
                    setPhase(ChannelsLoadPhase::loaded);
                    hasLoaded_ = true;
                    loadSeen(std::move(self), settings.seen);
                });
        });
}

void ChannelPageViewModel::refresh()
{
    if (!context_->service()) {
        return;
    }
    setIsRefreshing(true);
    // A feed that gave up is started again with the refresh.
    if (realtime_ && realtimeDegraded_) {
        cancelRealtimeRestart();
        restartRealtimeClient();
    }
    tasks_->supersedeRelists();
    struct Fetched {
        Outcome<std::vector<ChannelMember>> members;
        Outcome<std::vector<ChannelMessage>> messages;
        Outcome<std::vector<ChannelTask>> tasks;
    };
    const Support::AsyncFlow flow(context_->runtime().executor, context_->runtime().mainQueue);
    flow.run(shared_from_this(),
        [service = context_->service(), channelID = context_->channel().id](std::stop_token stop) {
            Fetched fetched;
            fetched.members = attempt([&] { return service->listMembers(channelID, stop); });
            fetched.messages = attempt([&] { return service->listMessages(channelID, stop); });
            fetched.tasks = attempt([&] { return service->listTasks(channelID, stop); });
            return fetched;
        },
        [this](Fetched fetched) {
            // One refusal is enough to reload the list.
            for (const auto& failure : { fetched.members.error, fetched.messages.error, fetched.tasks.error }) {
                if (noteRefusal(failure)) {
                    break;
                }
            }
            if (fetched.members.ok()) {
                context_->setMembers(std::move(*fetched.members.value));
                Q_EMIT membersChanged();
            }
            if (fetched.messages.ok()) {
                storeMessagePage(std::move(*fetched.messages.value));
            }
            if (fetched.tasks.ok()) {
                tasks_->replaceAll(std::move(*fetched.tasks.value));
            }
            setIsRefreshing(false);
            markSeenOrRecount();
        });
}

void ChannelPageViewModel::storeMessagePage(std::vector<ChannelMessage> page)
{
    // The newest page replaces the rows from its own oldest onward; older pages stay.
    std::size_t keep = 0;
    if (!page.empty()) {
        const auto& oldest = page.front();
        const auto& createdAt = oldest.createdAt.value_or(std::string());
        const auto& rows = messages();
        while (keep < rows.size() && comesBefore(rows[keep], createdAt, oldest.id)) {
            ++keep;
        }
    }
    messageModel_->replaceFrom(keep, std::move(page));
}

void ChannelPageViewModel::loadOlderMessages()
{
    if (!context_->service() || messages().empty() || !hasOlderMessages_ || loadingOlderMessages_) {
        return;
    }
    const auto& oldest = messages().front();
    if (!oldest.createdAt) {
        return;
    }
    loadingOlderMessages_ = true;
    const Support::AsyncFlow flow(context_->runtime().executor, context_->runtime().mainQueue);
    flow.run(shared_from_this(),
        [service = context_->service(), channelID = context_->channel().id, createdAt = *oldest.createdAt, id = oldest.id](
            std::stop_token stop) {
            return attempt([&] { return service->listMessagesBefore(channelID, createdAt, id, messagePageSize, stop); });
        },
        [this, before = oldest.id](Outcome<std::vector<ChannelMessage>> older) {
            loadingOlderMessages_ = false;
            if (!older.ok()) {
                return;
            }
            // The held rows may have moved meanwhile: only what is still older than the first
            // row goes in front, once.
            if (messages().empty() || messages().front().id != before) {
                return;
            }
            const bool shortPage = static_cast<std::int64_t>(older.value->size()) < messagePageSize;
            std::vector<ChannelMessage> fresh;
            for (auto& message : *older.value) {
                if (!messageModel_->contains(message.id)) {
                    fresh.push_back(std::move(message));
                }
            }
            messageModel_->prepend(std::move(fresh));
            if (shortPage) {
                setHasOlderMessages(false);
            }
        });
}

} // namespace CorvelleUI
