// The page's loading: the first full reload, the quick refresh and the older pages of the chat.

#include "CorvelleUI/Channels/ChannelPageFeed.h"

#include <algorithm>

#include "CorvelleUI/Channels/ChannelContext.h"
#include "CorvelleUI/Channels/ChannelPageCopy.h"
#include "CorvelleUI/Channels/ChannelPageSetter.h"
#include "CorvelleUI/Channels/ChannelPageViewModel.h"
#include "Support/AsyncFlow.h"

namespace CorvelleUI {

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

ChannelPageFeed::ChannelPageFeed(ChannelContext& context, ChannelPageViewModel& page, bool loaded)
    : QObject(&page)
    , context_(context)
    , page_(page)
{
    if (loaded) {
        phase_ = ChannelsLoadPhase::loaded;
        hasLoaded_ = true;
    }
}

ChannelPageFeed::~ChannelPageFeed()
{
    restartWait_.requestStop();
    if (realtime_) {
        realtime_->stop();
    }
}

CHANNEL_PAGE_SETTER(ChannelPageFeed, setPhase, phase_, ChannelsLoadPhase, phaseChanged)
CHANNEL_PAGE_SETTER(ChannelPageFeed, setIsRefreshing, isRefreshing_, bool, isRefreshingChanged)
CHANNEL_PAGE_SETTER(ChannelPageFeed, setHasOlderMessages, hasOlderMessages_, bool, hasOlderMessagesChanged)
CHANNEL_PAGE_SETTER(ChannelPageFeed, setRealtimeDegraded, realtimeDegraded_, bool, realtimeDegradedChanged)

void ChannelPageFeed::load()
{
    const auto afterReload = [this, watch = alive_.watch(), epoch = realtimeEpoch_] {
        if (!watch.expired() && realtimeEpoch_ == epoch) {
            startRealtime();
            page_.catchUpReports();
        }
    };
    if (hasLoaded_) {
        afterReload();
        return;
    }
    // The reload continues through its steps and ends with the epoch test.
    pendingAfterReload_.push_back(afterReload);
    reload();
}

void ChannelPageFeed::reload()
{
    // The settings are read off the UI thread: the first read of a key may touch the database.
    const Support::AsyncFlow flow(context_.runtime().executor, context_.runtime().mainQueue);
    flow.run(
        [read = page_.callbacks.readSetting, channelID = context_.channel().id](std::stop_token) {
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
        [this, watch = alive_.watch()](std::optional<LocalSettings> settings) {
            if (watch.expired()) {
                return;
            }
            if (settings) {
                applySettings(*settings);
            } else {
                page_.setShowWelcome(false);
            }
            if (!context_.service()) {
                finishReload();
                return;
            }
            setPhase(ChannelsLoadPhase::loading);
            reloadIdentity(settings.value_or(LocalSettings {}));
        });
}

void ChannelPageFeed::applySettings(const LocalSettings& settings)
{
    if (settings.tasksView) {
        if (const auto view = channelTasksViewFromString(*settings.tasksView)) {
            page_.tasks().restoreTasksView(*view);
        }
    }
    page_.setShowWelcome(!settings.welcomed.has_value());
}

void ChannelPageFeed::reloadFailed(const std::exception& failure)
{
    page_.noteRefusal(failure);
    setPhase(ChannelsLoadPhase::failed);
    finishReload();
}

void ChannelPageFeed::finishReload()
{
    auto pending = std::move(pendingAfterReload_);
    pendingAfterReload_.clear();
    for (auto& next : pending) {
        next();
    }
}

void ChannelPageFeed::reloadIdentity(LocalSettings settings)
{
    if (context_.identity()) {
        reloadMembers(std::move(settings));
        return;
    }
    const Support::AsyncFlow flow(context_.runtime().executor, context_.runtime().mainQueue);
    flow.attempt(
        alive_, [service = context_.service()](std::stop_token stop) { return service->currentIdentity(stop); },
        [this, settings](ChannelsKit::ChannelsIdentity identity) {
            context_.setIdentity(std::move(identity));
            reloadMembers(settings);
        },
        // The members are listed all the same; the user is asked for again at the next reload.
        [this, settings](const std::exception&) { reloadMembers(settings); });
}

void ChannelPageFeed::reloadMembers(LocalSettings settings)
{
    const Support::AsyncFlow flow(context_.runtime().executor, context_.runtime().mainQueue);
    flow.attempt(
        alive_,
        [service = context_.service(), channelID = context_.channel().id](
            std::stop_token stop) { return service->listMembers(channelID, stop); },
        [this, settings](std::vector<ChannelMember> listed) {
            context_.setMembers(std::move(listed));
            Q_EMIT page_.membersChanged();
            const auto& identity = context_.identity();
            const auto& members = context_.members();
            const bool ownerMissing = identity && identity->userID == context_.channel().ownerID
                && std::none_of(members.begin(), members.end(),
                    [&](const ChannelMember& member) { return member.userID == identity->userID; });
            if (!ownerMissing) {
                reloadMessagesAndTasks(settings);
                return;
            }
            const Support::AsyncFlow flow(context_.runtime().executor, context_.runtime().mainQueue);
            flow.attempt(
                alive_,
                [service = context_.service(), channelID = context_.channel().id](
                    std::stop_token stop) { return service->addSelfAsOwner(channelID, stop); },
                [this, settings](ChannelMember added) {
                    const auto userID = added.userID;
                    context_.addMember(std::move(added));
                    Q_EMIT page_.membersChanged();
                    if (context_.identity()) {
                        context_.noteEmail(userID, context_.identity()->email);
                    }
                    reloadMessagesAndTasks(settings);
                },
                [this, settings](const std::exception&) { reloadMessagesAndTasks(settings); });
        },
        [this](const std::exception& failure) { reloadFailed(failure); });
}

void ChannelPageFeed::reloadMessagesAndTasks(LocalSettings settings)
{
    const Support::AsyncFlow flow(context_.runtime().executor, context_.runtime().mainQueue);
    flow.attempt(
        alive_,
        [service = context_.service(), channelID = context_.channel().id](
            std::stop_token stop) { return service->listMessages(channelID, stop); },
        [this, settings](std::vector<ChannelMessage> listed) {
            page_.messageModel()->resetRows(std::move(listed));
            setHasOlderMessages(static_cast<std::int64_t>(page_.messages().size()) >= messagePageSize);
            messagesJustFetched_ = true;
            // A re-list still under way is older than this list.
            page_.tasks().supersedeRelists();
            reloadTasks(settings);
        },
        [this](const std::exception& failure) { reloadFailed(failure); });
}

void ChannelPageFeed::reloadTasks(LocalSettings settings)
{
    const Support::AsyncFlow flow(context_.runtime().executor, context_.runtime().mainQueue);
    flow.attempt(
        alive_,
        [service = context_.service(), channelID = context_.channel().id](
            std::stop_token stop) { return service->listTasks(channelID, stop); },
        [this, settings](std::vector<ChannelTask> listed) {
            page_.tasks().replaceAll(std::move(listed));
            setPhase(ChannelsLoadPhase::loaded);
            hasLoaded_ = true;
            page_.seen().restore(settings.seen, [this] { finishReload(); });
        },
        [this](const std::exception& failure) { reloadFailed(failure); });
}

void ChannelPageFeed::refresh()
{
    if (!context_.service()) {
        return;
    }
    setIsRefreshing(true);
    // A feed that gave up is started again with the refresh.
    if (realtime_ && realtimeDegraded_) {
        cancelRealtimeRestart();
        restartRealtimeClient();
    }
    page_.tasks().supersedeRelists();
    // The three lists in one round; each applies on its own, whatever became of the others.
    struct Fetched {
        Support::Outcome<std::vector<ChannelMember>> members;
        Support::Outcome<std::vector<ChannelMessage>> messages;
        Support::Outcome<std::vector<ChannelTask>> tasks;
    };
    const Support::AsyncFlow flow(context_.runtime().executor, context_.runtime().mainQueue);
    flow.run(
        [service = context_.service(), channelID = context_.channel().id](std::stop_token stop) {
            Fetched fetched;
            fetched.members = Support::attempt([&] { return service->listMembers(channelID, stop); });
            fetched.messages = Support::attempt([&] { return service->listMessages(channelID, stop); });
            fetched.tasks = Support::attempt([&] { return service->listTasks(channelID, stop); });
            return fetched;
        },
        [this, watch = alive_.watch()](Fetched fetched) {
            if (watch.expired()) {
                return;
            }
            // One refusal is enough to reload the list.
            for (const auto& failure : { fetched.members.error, fetched.messages.error, fetched.tasks.error }) {
                if (page_.noteRefusal(failure)) {
                    break;
                }
            }
            if (fetched.members.ok()) {
                context_.setMembers(std::move(*fetched.members.value));
                Q_EMIT page_.membersChanged();
            }
            if (fetched.messages.ok()) {
                storeMessagePage(std::move(*fetched.messages.value));
            }
            if (fetched.tasks.ok()) {
                page_.tasks().replaceAll(std::move(*fetched.tasks.value));
            }
            setIsRefreshing(false);
            page_.seen().markSeenOrRecount();
        });
}

void ChannelPageFeed::storeMessagePage(std::vector<ChannelMessage> page)
{
    // The newest page replaces the rows from its own oldest onward; older pages stay.
    std::size_t keep = 0;
    if (!page.empty()) {
        const auto& oldest = page.front();
        const auto& createdAt = oldest.createdAt.value_or(std::string());
        const auto& rows = page_.messages();
        while (keep < rows.size() && comesBefore(rows[keep], createdAt, oldest.id)) {
            ++keep;
        }
    }
    page_.messageModel()->replaceFrom(keep, std::move(page));
}

void ChannelPageFeed::loadOlderMessages()
{
    const auto& rows = page_.messages();
    if (!context_.service() || rows.empty() || !hasOlderMessages_ || loadingOlderMessages_) {
        return;
    }
    const auto& oldest = rows.front();
    if (!oldest.createdAt) {
        return;
    }
    loadingOlderMessages_ = true;
    const Support::AsyncFlow flow(context_.runtime().executor, context_.runtime().mainQueue);
    flow.attempt(
        alive_,
        [service = context_.service(), channelID = context_.channel().id, createdAt = *oldest.createdAt,
            id = oldest.id](std::stop_token stop) {
            return service->listMessagesBefore(channelID, createdAt, id, messagePageSize, stop);
        },
        [this, before = oldest.id](std::vector<ChannelMessage> older) {
            loadingOlderMessages_ = false;
            // The held rows may have moved meanwhile: only what is still older than the first
            // row goes in front, once.
            const auto& rows = page_.messages();
            if (rows.empty() || rows.front().id != before) {
                return;
            }
            const bool shortPage = static_cast<std::int64_t>(older.size()) < messagePageSize;
            std::vector<ChannelMessage> fresh;
            for (auto& message : older) {
                if (!page_.messageModel()->contains(message.id)) {
                    fresh.push_back(std::move(message));
                }
            }
            page_.messageModel()->prepend(std::move(fresh));
            if (shortPage) {
                setHasOlderMessages(false);
            }
        },
        [this](const std::exception&) { loadingOlderMessages_ = false; });
}

} // namespace CorvelleUI
