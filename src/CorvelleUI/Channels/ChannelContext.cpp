#include "CorvelleUI/Channels/ChannelContext.h"

#include "CorvelleUI/Channels/ChannelMentions.h"

namespace CorvelleUI {

ChannelContext::ChannelContext(ChannelsKit::Channel channel, std::shared_ptr<ChannelsKit::ChannelsService> service,
    std::optional<ChannelsKit::ChannelsIdentity> identity, ChannelRuntime runtime,
    std::vector<ChannelsKit::ChannelMember> members, std::map<std::string, std::string> emailByUserID,
    QObject* parent)
    : QObject(parent)
    , channel_(std::move(channel))
    , service_(std::move(service))
    , identity_(std::move(identity))
    , runtime_(std::move(runtime))
    , members_(std::move(members))
    , emailByUserID_(std::move(emailByUserID))
{
    if (identity_) {
        emailByUserID_[identity_->userID] = identity_->email;
    }
}

Support::Date ChannelContext::now() const
{
    return runtime_.clock ? runtime_.clock->now() : Support::Date::now();
}

void ChannelContext::setChannel(ChannelsKit::Channel channel)
{
    channel_ = std::move(channel);
    Q_EMIT channelChanged();
}

void ChannelContext::setIdentity(ChannelsKit::ChannelsIdentity identity)
{
    emailByUserID_[identity.userID] = identity.email;
    identity_ = std::move(identity);
    Q_EMIT identityChanged();
}

void ChannelContext::setMembers(std::vector<ChannelsKit::ChannelMember> members)
{
    members_ = std::move(members);
    Q_EMIT membersChanged();
}

void ChannelContext::addMember(ChannelsKit::ChannelMember member)
{
    members_.push_back(std::move(member));
    Q_EMIT membersChanged();
}

bool ChannelContext::noteEmail(const std::string& userID, const std::string& email)
{
    auto& known = emailByUserID_[userID];
    if (known == email) {
        return false;
    }
    known = email;
    return true;
}

std::optional<std::string> ChannelContext::myUserID() const
{
    return identity_ ? std::optional(identity_->userID) : std::nullopt;
}

ChannelsKit::ChannelRole ChannelContext::myRole() const
{
    if (!identity_) {
        return ChannelsKit::ChannelRole::member;
    }
    for (const auto& member : members_) {
        if (member.userID == identity_->userID) {
            return member.role;
        }
    }
    return ChannelsKit::ChannelRole::member;
}

bool ChannelContext::canManage() const
{
    return ChannelsKit::canManage(myRole());
}

bool ChannelContext::canSeeDashboard() const
{
    return canManage() || channel_.dashboardPolicy != "none";
}

std::vector<ChannelMemberDisplay> ChannelContext::memberDisplays() const
{
    std::vector<ChannelMemberDisplay> displays;
    displays.reserve(members_.size());
    for (const auto& member : members_) {
        const auto email = emailByUserID_.find(member.userID);
        displays.push_back(ChannelMemberDisplay { .userID = member.userID,
            .email = email == emailByUserID_.end() ? std::nullopt : std::optional(email->second),
            .role = std::string(ChannelsKit::toString(member.role)) });
    }
    return displays;
}

std::optional<ChannelMemberDisplay> ChannelContext::memberDisplay(const std::optional<std::string>& userID) const
{
    if (!userID) {
        return std::nullopt;
    }
    if (auto display = strictMemberDisplay(*userID)) {
        return display;
    }
    const auto email = emailByUserID_.find(*userID);
    return ChannelMemberDisplay { *userID, email == emailByUserID_.end() ? std::nullopt : std::optional(email->second),
        "member" };
}

std::optional<ChannelMemberDisplay> ChannelContext::strictMemberDisplay(const std::string& userID) const
{
    for (auto& display : memberDisplays()) {
        if (display.userID == userID) {
            return display;
        }
    }
    return std::nullopt;
}

std::map<std::string, std::string> ChannelContext::memberNameMap() const
{
    std::map<std::string, std::string> names;
    for (const auto& display : memberDisplays()) {
        names[display.userID] = ChannelMentions::memberShortName(display.email, display.userID);
    }
    return names;
}

std::string ChannelContext::mentionLabel(const std::string& userID) const
{
    const auto display = memberDisplay(userID);
    return ChannelMentions::memberShortName(display ? display->email : std::nullopt, userID);
}

} // namespace CorvelleUI
