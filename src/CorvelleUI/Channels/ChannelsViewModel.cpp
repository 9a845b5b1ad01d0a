#include "CorvelleUI/Channels/ChannelsViewModel.h"

#include <QVariantMap>

#include <algorithm>

#include "CorvelleUI/Channels/ChannelPageViewModel.h"
#include "Support/AsyncFlow.h"
#include "Support/Text.h"

namespace CorvelleUI {

using Support::attempt;
using Support::Outcome;
using ChannelsKit::Channel;

std::shared_ptr<ChannelsViewModel> ChannelsViewModel::create(std::shared_ptr<ChannelsKit::ChannelsService> service,
    ChannelCallbacks callbacks, ChannelRuntime runtime, std::vector<Channel> channels,
    std::optional<ChannelsKit::ChannelsIdentity> identity)
{
    return std::shared_ptr<ChannelsViewModel>(new ChannelsViewModel(
        std::move(service), std::move(callbacks), std::move(runtime), std::move(channels), std::move(identity)));
}

ChannelsViewModel::ChannelsViewModel(std::shared_ptr<ChannelsKit::ChannelsService> service,
    ChannelCallbacks callbacks, ChannelRuntime runtime, std::vector<Channel> channels,
    std::optional<ChannelsKit::ChannelsIdentity> identity)
    : service_(std::move(service))
    , callbacks_(std::move(callbacks))
    , runtime_(std::move(runtime))
    , channels_(std::move(channels))
    , identity_(std::move(identity))
    , channelList_(new HubListModel({ "name", "unseenCount" }, this))
{
    publishRows();
    if (!channels_.empty()) {
        phase_ = ChannelsLoadPhase::loaded;
        hasLoaded_ = true;
    }
}

QVariantList ChannelsViewModel::channelRows() const
{
    QVariantList rows;
    for (const auto& channel : channels_) {
        rows.append(QVariantMap {
            { "id", QString::fromStdString(channel.id) },
            { "name", QString::fromStdString(channel.name) },
        });
    }
    return rows;
}

QObject* ChannelsViewModel::channelList() const
{
    return channelList_;
}

void ChannelsViewModel::publishRows()
{
    QList<HubListRow> rows;
    for (const auto& channel : channels_) {
        rows.append(HubListRow { QString::fromStdString(channel.id),
            { QString::fromStdString(channel.name), unseenMentionCount(channel.id) } });
    }
    channelList_->setRows(std::move(rows));
}

QVariantMap ChannelsViewModel::unseenMentionCountsMap() const
{
    QVariantMap counts;
    for (const auto& [id, count] : unseenMentionCounts_) {
        counts.insert(QString::fromStdString(id), count);
    }
    return counts;
}

void ChannelsViewModel::setChannels(std::vector<Channel> channels)
{
    channels_ = std::move(channels);
    publishRows();
    // The hub leaves the page of a channel no longer listed here, before the page goes.
    Q_EMIT channelsChanged();
    retireUnlistedPages();
}

void ChannelsViewModel::retireUnlistedPages()
{
    std::vector<std::shared_ptr<ChannelPageViewModel>> retired;
    for (auto found = pages_.begin(); found != pages_.end();) {
        if (channelWithID(found->first)) {
            ++found;
            continue;
        }
        found->second->feed().stopRealtime();
        retired.push_back(std::move(found->second));
        found = pages_.erase(found);
    }
    if (retired.empty()) {
        return;
    }
    // Released on a later turn: a view may still be reading the page, or a callback of one of
    // its tab models may be on the stack.
    if (runtime_.mainQueue) {
        runtime_.mainQueue->post([retired = std::move(retired)] {});
    }
}

void ChannelsViewModel::setPhase(ChannelsLoadPhase phase)
{
    if (phase_ != phase) {
        phase_ = phase;
        Q_EMIT phaseChanged();
    }
}

void ChannelsViewModel::setIsPresentingNewChannel(bool presenting)
{
    if (isPresentingNewChannel_ != presenting) {
        isPresentingNewChannel_ = presenting;
        Q_EMIT isPresentingNewChannelChanged();
    }
}

void ChannelsViewModel::setNewChannelName(std::string name)
{
    if (newChannelName_ != name) {
        newChannelName_ = std::move(name);
        Q_EMIT newChannelNameChanged();
    }
}

void ChannelsViewModel::setIsCreating(bool creating)
{
    if (isCreating_ != creating) {
        isCreating_ = creating;
        Q_EMIT isCreatingChanged();
    }
}

void ChannelsViewModel::setCreateError(std::optional<std::string> error)
{
    if (createError_ != error) {
        createError_ = std::move(error);
        Q_EMIT createErrorChanged();
    }
}

void ChannelsViewModel::storeUnseenCount(const std::string& channelID, int count)
{
    const auto found = unseenMentionCounts_.find(channelID);
    if (found != unseenMentionCounts_.end() && found->second == count) {
        return;
    }
    unseenMentionCounts_[channelID] = count;
    publishRows();
    Q_EMIT unseenMentionCountsChanged();
}

void ChannelsViewModel::load()
{
    if (!service_) {
        return;
    }
    setPhase(ChannelsLoadPhase::loading);
    struct Loaded {
        Outcome<ChannelsKit::ChannelsIdentity> identity;
        Outcome<std::vector<Channel>> channels;
    };
    const auto generation = generation_;
    const auto changes = localChanges_;
    const Support::AsyncFlow flow(runtime_.executor, runtime_.mainQueue);
    flow.run(shared_from_this(),
        [service = service_](std::stop_token stop) {
            Loaded loaded;
            loaded.identity = attempt([&] { return service->currentIdentity(stop); });
            loaded.channels = attempt([&] { return service->listChannels(stop); });
            return loaded;
        },
        [this, generation, changes](Loaded loaded) {
            if (generation != generation_) {
                return;
            }
            // The answer may predate a rename or deletion this program made while it
            // was on its way, and would bring the old list back: ask again.
            if (changes != localChanges_) {
                load();
                return;
            }
            if (loaded.identity.ok()) {
                identity_ = *loaded.identity.value;
            }
            if (!loaded.channels.ok()) {
                setPhase(ChannelsLoadPhase::failed);
                return;
            }
            setChannels(std::move(*loaded.channels.value));
            hasLoaded_ = true;
            setPhase(ChannelsLoadPhase::loaded);
        });
}

void ChannelsViewModel::loadIfNeeded(bool signedIn)
{
    if (signedIn && !hasLoaded_) {
        load();
    }
}

void ChannelsViewModel::signedInChanged(bool signedIn)
{
    if (signedIn) {
        load();
    } else {
        reset();
    }
}

void ChannelsViewModel::reset()
{
    ++generation_;
    setChannels({});
    for (const auto& [id, page] : pages_) {
        page->feed().stopRealtime();
    }
    pages_.clear();
    setPhase(ChannelsLoadPhase::idle);
    hasLoaded_ = false;
    identity_.reset();
    setIsPresentingNewChannel(false);
    setNewChannelName("");
    setCreateError(std::nullopt);
    if (!unseenMentionCounts_.empty()) {
        unseenMentionCounts_.clear();
        publishRows();
        Q_EMIT unseenMentionCountsChanged();
    }
}

void ChannelsViewModel::createChannel()
{
    if (!service_) {
        return;
    }
    const auto name = Support::Text::trimmed(newChannelName_);
    if (name.empty()) {
        return;
    }
    setIsCreating(true);
    setCreateError(std::nullopt);
    const auto generation = generation_;
    const Support::AsyncFlow flow(runtime_.executor, runtime_.mainQueue);
    flow.run(shared_from_this(),
        [service = service_, name](std::stop_token stop) {
            return attempt([&] { return service->createChannel(name, stop); });
        },
        [this, generation](Outcome<Channel> created) {
            if (generation != generation_) {
                setIsCreating(false);
                return;
            }
            if (created.ok()) {
                auto channels = channels_;
                channels.push_back(*created.value);
                setChannels(std::move(channels));
                setNewChannelName("");
                setIsPresentingNewChannel(false);
            } else {
                setCreateError(channelFailureText(created.error));
            }
            setIsCreating(false);
        });
}

std::optional<Channel> ChannelsViewModel::channelWithID(const std::string& id) const
{
    for (const auto& channel : channels_) {
        if (channel.id == id) {
            return channel;
        }
    }
    return std::nullopt;
}

std::shared_ptr<ChannelPageViewModel> ChannelsViewModel::pageViewModel(const Channel& channel)
{
    if (const auto found = pages_.find(channel.id); found != pages_.end()) {
        return found->second;
    }
    auto page = ChannelPageViewModel::create(channel, service_, identity_, {}, runtime_);
    page->callbacks = callbacks_;
    const auto weak = weak_from_this();
    page->onUnseenCountChanged = [weak](const std::string& channelID, int count) {
        if (const auto self = weak.lock()) {
            self->storeUnseenCount(channelID, count);
        }
    };
    page->onChannelChanged = [weak](const Channel& updated) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        auto channels = self->channels_;
        const auto found = std::find_if(
            channels.begin(), channels.end(), [&](const Channel& listed) { return listed.id == updated.id; });
        if (found != channels.end()) {
            *found = updated;
            ++self->localChanges_;
            self->setChannels(std::move(channels));
        }
    };
    page->onChannelDeleted = [weak, id = channel.id] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        auto channels = self->channels_;
        std::erase_if(channels, [&](const Channel& listed) { return listed.id == id; });
        ++self->localChanges_;
        self->setChannels(std::move(channels));
    };
    page->onRefused = [weak] {
        if (const auto self = weak.lock()) {
            self->load();
        }
    };
    pages_[channel.id] = page;
    return page;
}

int ChannelsViewModel::unseenMentionCount(const std::string& channelID) const
{
    const auto found = unseenMentionCounts_.find(channelID);
    return found == unseenMentionCounts_.end() ? 0 : found->second;
}

int ChannelsViewModel::unseenMentionCount(const QString& channelID) const
{
    return unseenMentionCount(channelID.toStdString());
}

QString ChannelsViewModel::channelName(const QString& channelID) const
{
    const auto channel = channelWithID(channelID.toStdString());
    return channel ? QString::fromStdString(channel->name) : QString();
}

void ChannelsViewModel::pageShown(const QString& channelID)
{
    if (const auto channel = channelWithID(channelID.toStdString())) {
        pageViewModel(*channel)->feed().load();
    }
}

void ChannelsViewModel::pageHidden(const QString& channelID)
{
    if (const auto found = pages_.find(channelID.toStdString()); found != pages_.end()) {
        found->second->feed().stopRealtime();
    }
}

} // namespace CorvelleUI
