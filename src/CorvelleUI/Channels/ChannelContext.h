#pragma once

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChannelsKit/ChannelsService.h"
#include "CorvelleUI/Channels/ChannelPageTypes.h"
#include "Support/Clock.h"

namespace CorvelleUI {

// What every tab of one channel's page works against: the channel as last stored, its service,
// the user, the members with the addresses known for them, and the runtime. The page makes one
// and keeps it up to date; the tabs read it. Lives on the UI thread.
class ChannelContext final : public QObject {
    Q_OBJECT

public:
    ChannelContext(ChannelsKit::Channel channel, std::shared_ptr<ChannelsKit::ChannelsService> service,
        std::optional<ChannelsKit::ChannelsIdentity> identity, ChannelRuntime runtime,
        std::vector<ChannelsKit::ChannelMember> members, std::map<std::string, std::string> emailByUserID,
        QObject* parent = nullptr);

    const ChannelsKit::Channel& channel() const { return channel_; }
    const std::shared_ptr<ChannelsKit::ChannelsService>& service() const { return service_; }
    const std::optional<ChannelsKit::ChannelsIdentity>& identity() const { return identity_; }
    const ChannelRuntime& runtime() const { return runtime_; }
    const std::vector<ChannelsKit::ChannelMember>& members() const { return members_; }
    const std::map<std::string, std::string>& emailByUserID() const { return emailByUserID_; }
    // The injected clock's time, else the system's.
    Support::Date now() const;

    // The channel, the user and the members change only through these; each is announced.
    void setChannel(ChannelsKit::Channel channel);
    // Also records the user's own address.
    void setIdentity(ChannelsKit::ChannelsIdentity identity);
    void setMembers(std::vector<ChannelsKit::ChannelMember> members);
    void addMember(ChannelsKit::ChannelMember member);
    // False when the address was already the one known.
    bool noteEmail(const std::string& userID, const std::string& email);

    ChannelsKit::ChannelRole myRole() const;
    std::optional<std::string> myUserID() const;
    // An owner or an admin of the channel.
    bool canManage() const;
    // Managers always; members unless the channel's dashboard policy is exactly "none".
    bool canSeeDashboard() const;
    std::vector<ChannelMemberDisplay> memberDisplays() const;
    // A member's display, else a plain member's with the address known for the user.
    std::optional<ChannelMemberDisplay> memberDisplay(const std::optional<std::string>& userID) const;
    // Members only: none for anyone else.
    std::optional<ChannelMemberDisplay> strictMemberDisplay(const std::string& userID) const;
    std::map<std::string, std::string> memberNameMap() const;
    // The short name a mention of the user shows: the member's, else the known address's local
    // part, else initials.
    std::string mentionLabel(const std::string& userID) const;

private:
    ChannelsKit::Channel channel_;
    std::shared_ptr<ChannelsKit::ChannelsService> service_;
    std::optional<ChannelsKit::ChannelsIdentity> identity_;
    ChannelRuntime runtime_;
    std::vector<ChannelsKit::ChannelMember> members_;
    std::map<std::string, std::string> emailByUserID_;

Q_SIGNALS:
    void channelChanged();
    void identityChanged();
    void membersChanged();
};

} // namespace CorvelleUI
