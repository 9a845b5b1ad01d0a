#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChannelsKit/ChannelsService.h"
#include "CorvelleUI/Channels/ChannelPageTypes.h"
#include "CorvelleUI/Kit/HubListModel.h"
#include "Support/AsyncFlow.h"

namespace CorvelleUI {

class ChannelPageViewModel;

// The user's team channels as the hub's sidebar shows them: the list, its load, the inline form
// that creates one, the unseen mentions per channel, and one cached page model per channel.
// Held by std::shared_ptr; UI thread.
class ChannelsViewModel final : public QObject, public std::enable_shared_from_this<ChannelsViewModel> {
    Q_OBJECT
    Q_PROPERTY(QVariantList channels READ channelRows NOTIFY channelsChanged)
    Q_PROPERTY(int phase READ phaseValue NOTIFY phaseChanged)
    Q_PROPERTY(bool isPresentingNewChannel READ isPresentingNewChannel WRITE setIsPresentingNewChannel NOTIFY
            isPresentingNewChannelChanged)
    Q_PROPERTY(QString newChannelName READ newChannelNameText WRITE setNewChannelNameText NOTIFY newChannelNameChanged)
    Q_PROPERTY(bool isCreating READ isCreating NOTIFY isCreatingChanged)
    Q_PROPERTY(QString createError READ createErrorText NOTIFY createErrorChanged)
    Q_PROPERTY(QVariantMap unseenMentionCounts READ unseenMentionCountsMap NOTIFY unseenMentionCountsChanged)
    // The sidebar's rows: one per channel, keyed by its id, with the roles "name" (the channel's
    // name) and "unseenCount" (its unseen mentions, 0 when its page has not reported).
    Q_PROPERTY(QObject* channelList READ channelList CONSTANT)

public:
    static std::shared_ptr<ChannelsViewModel> create(std::shared_ptr<ChannelsKit::ChannelsService> service,
        ChannelCallbacks callbacks, ChannelRuntime runtime, std::vector<ChannelsKit::Channel> channels = {},
        std::optional<ChannelsKit::ChannelsIdentity> identity = std::nullopt);

    const std::vector<ChannelsKit::Channel>& channels() const { return channels_; }
    ChannelsLoadPhase phase() const { return phase_; }
    bool isPresentingNewChannel() const { return isPresentingNewChannel_; }
    const std::string& newChannelName() const { return newChannelName_; }
    bool isCreating() const { return isCreating_; }
    const std::optional<std::string>& createError() const { return createError_; }
    const std::map<std::string, int>& unseenMentionCounts() const { return unseenMentionCounts_; }
    const std::optional<ChannelsKit::ChannelsIdentity>& identity() const { return identity_; }
    bool hasLoaded() const { return hasLoaded_; }
    bool isEmpty() const { return channels_.empty(); }
    QObject* channelList() const;

    void setIsPresentingNewChannel(bool presenting);
    void setNewChannelName(std::string name);

    // Fetches the identity and the list.
    Q_INVOKABLE void load();
    void loadIfNeeded(bool signedIn);
    void signedInChanged(bool signedIn);
    Q_INVOKABLE void refresh() { load(); }
    // Forgets everything of the signed-in user; a load or creation still running is dropped.
    void reset();
    Q_INVOKABLE void createChannel();
    std::optional<ChannelsKit::Channel> channelWithID(const std::string& id) const;
    // The same instance for the same channel id until a reset, or until the channel is no longer
    // listed (its deletion, or a reload without it).
    std::shared_ptr<ChannelPageViewModel> pageViewModel(const ChannelsKit::Channel& channel);
    Q_INVOKABLE int unseenMentionCount(const QString& channelID) const;
    // The listed channel's name; empty when the list holds no such channel.
    Q_INVOKABLE QString channelName(const QString& channelID) const;
    // The channel's page became the content of a shown window: it loads (the first time) and
    // follows its feed. Nothing for a channel the list does not hold.
    Q_INVOKABLE void pageShown(const QString& channelID);
    // The page stopped being shown (another page, or the window hid): its feed stops.
    Q_INVOKABLE void pageHidden(const QString& channelID);
    int unseenMentionCount(const std::string& channelID) const;

Q_SIGNALS:
    void channelsChanged();
    void phaseChanged();
    void isPresentingNewChannelChanged();
    void newChannelNameChanged();
    void isCreatingChanged();
    void createErrorChanged();
    void unseenMentionCountsChanged();

private:
    ChannelsViewModel(std::shared_ptr<ChannelsKit::ChannelsService> service, ChannelCallbacks callbacks,
        ChannelRuntime runtime, std::vector<ChannelsKit::Channel> channels,
        std::optional<ChannelsKit::ChannelsIdentity> identity);

    QVariantList channelRows() const;
    int phaseValue() const { return static_cast<int>(phase_); }
    QString newChannelNameText() const { return QString::fromStdString(newChannelName_); }
    void setNewChannelNameText(const QString& name) { setNewChannelName(name.toStdString()); }
    QString createErrorText() const { return QString::fromStdString(createError_.value_or(std::string())); }
    QVariantMap unseenMentionCountsMap() const;
    void publishRows();

    void setChannels(std::vector<ChannelsKit::Channel> channels);
    // Drops the pages of channels the list no longer holds; each goes on a later turn.
    void retireUnlistedPages();
    void setPhase(ChannelsLoadPhase phase);
    void setIsCreating(bool creating);
    void setCreateError(std::optional<std::string> error);
    void storeUnseenCount(const std::string& channelID, int count);

    std::shared_ptr<ChannelsKit::ChannelsService> service_;
    ChannelCallbacks callbacks_;
    ChannelRuntime runtime_;
    std::vector<ChannelsKit::Channel> channels_;
    std::optional<ChannelsKit::ChannelsIdentity> identity_;
    ChannelsLoadPhase phase_ = ChannelsLoadPhase::idle;
    bool isPresentingNewChannel_ = false;
    std::string newChannelName_;
    bool isCreating_ = false;
    std::optional<std::string> createError_;
    std::map<std::string, int> unseenMentionCounts_;
    std::map<std::string, std::shared_ptr<ChannelPageViewModel>> pages_;
    HubListModel* channelList_;
    bool hasLoaded_ = false;
    // Raised by reset: what a load or creation started before it brings back is dropped.
    std::uint64_t generation_ = 0;
    // Raised by each rename or deletion this program made itself: a load started before one
    // asks again instead of bringing back what the backend held then.
    std::uint64_t localChanges_ = 0;
};

} // namespace CorvelleUI
