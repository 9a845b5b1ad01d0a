#include "CorvelleUI/Channels/Settings/ChannelSettingsViewModel.h"

#include <algorithm>
#include <utility>

#include "CorvelleUI/Channels/ChannelMentions.h"
#include "CorvelleUI/Channels/ChannelPageCopy.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsCopy.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsInvites.h"
#include "Support/AsyncFlow.h"

namespace CorvelleUI {

using Support::attempt;
using Support::Outcome;
using ChannelsKit::ChannelMember;
using ChannelsKit::ChannelRole;

namespace {

QString settingsModelText(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// One run of `load()`: its generation and the step it is at.
struct ChannelSettingsViewModel::LoadRun {
    std::uint64_t generation = 0;
    int step = 0;
};

ChannelSettingsViewModel::ChannelSettingsViewModel(ChannelsKit::Channel channel,
    std::shared_ptr<ChannelsKit::ChannelsService> service, std::optional<ChannelsKit::ChannelsIdentity> identity,
    Seeds seeds, ChannelRuntime runtime)
    : channel_(std::move(channel))
    , service_(std::move(service))
    , identity_(std::move(identity))
    , runtime_(std::move(runtime))
    , flow_(runtime_.executor, runtime_.mainQueue)
    , emailByUserID_(std::move(seeds.emailByUserID))
{
    if (identity_) {
        emailByUserID_[identity_->userID] = identity_->email;
    }
    if (!seeds.invites.empty() || !seeds.meetingTypes.empty()) {
        phase_ = ChannelsLoadPhase::loaded;
        hasLoaded_ = true;
    }
    membersEditor_ = std::make_unique<ChannelSettingsMembers>(*this, std::move(seeds.members));
    shownRole_ = myRole();
    policiesEditor_ = std::make_unique<ChannelSettingsPolicies>(*this);
    channelEditor_ = std::make_unique<ChannelSettingsChannel>(*this);
    lensesEditor_ = std::make_unique<ChannelSettingsLenses>(*this);
    reportKitsEditor_ = std::make_unique<ChannelSettingsReportKits>(*this);
    meetingTypesEditor_ = std::make_unique<ChannelSettingsMeetingTypes>(*this);
    menus_ = std::make_unique<ChannelSettingsMenus>(*this);
    membersEditor_->rebuildMemberRows();
    membersEditor_->invitesEditor()->setInvites(std::move(seeds.invites));
    meetingTypesEditor_->setMeetingTypes(std::move(seeds.meetingTypes));
    reportKitsEditor_->setReportKits(std::move(seeds.reportKits));
    lensesEditor_->setLenses(std::move(seeds.lenses));
}

ChannelSettingsViewModel::~ChannelSettingsViewModel() = default;

// --- Load ------------------------------------------------------------------------------------

void ChannelSettingsViewModel::load()
{
    if (!service_) {
        return;
    }
    auto run = std::make_shared<LoadRun>();
    run->generation = ++loadGeneration_;
    setPhase(ChannelsLoadPhase::loading);
    loadStep(std::move(run));
}

void ChannelSettingsViewModel::loadStep(std::shared_ptr<LoadRun> run)
{
    if (run->generation != loadGeneration_) {
        return; // a newer load took over
    }
    const auto step = run->step++;
    const auto channelID = channel_.id;
    // Each list's result is applied only when no local change touched that list meanwhile.
    const auto listStep = [&](auto call, auto version, auto apply) {
        const auto requested = version(*this);
        flow_.run(
            shared_from_this(),
            [service = service_, channelID, call](
                std::stop_token stop) { return attempt([&] { return call(*service, channelID, stop); }); },
            [this, run, version, requested, apply](auto listed) mutable {
                if (run->generation != loadGeneration_) {
                    return;
                }
                if (!listed.ok()) {
                    setPhase(ChannelsLoadPhase::failed);
                    return;
                }
                if (version(*this) == requested) {
                    apply(*this, std::move(*listed.value));
                }
                loadStep(std::move(run));
            });
    };
    switch (step) {
    case 0:
        if (identity_) {
            recordEmail(identity_->userID, identity_->email);
            loadStep(std::move(run));
            return;
        }
        flow_.run(
            shared_from_this(),
            [service = service_](
                std::stop_token stop) { return attempt([&] { return service->currentIdentity(stop); }); },
            [this, run](Outcome<ChannelsKit::ChannelsIdentity> identity) mutable {
                if (run->generation != loadGeneration_) {
                    return;
                }
                if (identity.ok()) {
                    setIdentity(*identity.value);
                }
                loadStep(std::move(run));
            });
        return;
    case 1:
        listStep([](ChannelsKit::ChannelsService& service, const std::string& id,
                     std::stop_token stop) { return service.listMembers(id, stop); },
            [](const ChannelSettingsViewModel& model) { return model.membersEditor_->membersVersion(); },
            [](ChannelSettingsViewModel& model, std::vector<ChannelMember> rows) {
                model.membersEditor_->setMembers(std::move(rows));
            });
        return;
    case 2:
        listStep([](ChannelsKit::ChannelsService& service, const std::string& id,
                     std::stop_token stop) { return service.listInvites(id, stop); },
            [](const ChannelSettingsViewModel& model) { return model.membersEditor_->invitesEditor()->listVersion(); },
            [](ChannelSettingsViewModel& model, std::vector<ChannelsKit::ChannelInvite> rows) {
                model.membersEditor_->invitesEditor()->setInvites(std::move(rows));
            });
        return;
    case 3:
        listStep([](ChannelsKit::ChannelsService& service, const std::string& id,
                     std::stop_token stop) { return service.listMeetingTypes(id, stop); },
            [](const ChannelSettingsViewModel& model) { return model.meetingTypesEditor_->listVersion(); },
            [](ChannelSettingsViewModel& model, std::vector<ChannelsKit::MeetingType> rows) {
                model.meetingTypesEditor_->setMeetingTypes(std::move(rows));
            });
        return;
    case 4:
        listStep([](ChannelsKit::ChannelsService& service, const std::string& id,
                     std::stop_token stop) { return service.listReportKits(id, stop); },
            [](const ChannelSettingsViewModel& model) { return model.reportKitsEditor_->listVersion(); },
            [](ChannelSettingsViewModel& model, std::vector<ChannelsKit::ReportKit> rows) {
                model.reportKitsEditor_->setReportKits(std::move(rows));
            });
        return;
    case 5:
        listStep([](ChannelsKit::ChannelsService& service, const std::string& id,
                     std::stop_token stop) { return service.listLenses(id, stop); },
            [](const ChannelSettingsViewModel& model) { return model.lensesEditor_->listVersion(); },
            [](ChannelSettingsViewModel& model, std::vector<ChannelsKit::ChannelLens> rows) {
                model.lensesEditor_->setLenses(std::move(rows));
            });
        return;
    default:
        finishLoad(run->generation);
    }
}

void ChannelSettingsViewModel::finishLoad(std::uint64_t generation)
{
    if (generation != loadGeneration_) {
        return;
    }
    setPhase(ChannelsLoadPhase::loaded);
    setHasLoaded(true);
    membersEditor_->notifyMembersChanged();
}

// --- Permissions and naming --------------------------------------------------------------------

ChannelRole ChannelSettingsViewModel::myRole() const
{
    if (!identity_) {
        return ChannelRole::member;
    }
    const auto& members = membersEditor_->members();
    const auto found = std::find_if(members.begin(), members.end(),
        [&](const ChannelMember& member) { return member.userID == identity_->userID; });
    return found == members.end() ? ChannelRole::member : found->role;
}

bool ChannelSettingsViewModel::canManage() const
{
    return ChannelsKit::canManage(myRole());
}
bool ChannelSettingsViewModel::isOwner() const
{
    return myRole() == ChannelRole::owner;
}

std::optional<std::string> ChannelSettingsViewModel::email(const ChannelMember& member) const
{
    const auto found = emailByUserID_.find(member.userID);
    if (found != emailByUserID_.end()) {
        return found->second;
    }
    return emailResolver ? emailResolver(member.userID) : std::nullopt;
}

void ChannelSettingsViewModel::emailsChanged()
{
    membersEditor_->rebuildMemberRows();
}

std::string ChannelSettingsViewModel::displayName(const ChannelMember& member) const
{
    return ChannelMentions::memberName(email(member), member.userID);
}

std::string ChannelSettingsViewModel::initials(const ChannelMember& member) const
{
    return ChannelMentions::memberInitials(email(member), member.userID);
}

QString ChannelSettingsViewModel::myRoleText() const
{
    return settingsModelText(ChannelsKit::toString(myRole()));
}

// --- Stores and their announcements ------------------------------------------------------------

void ChannelSettingsViewModel::setPhase(ChannelsLoadPhase phase)
{
    if (phase_ != phase) {
        phase_ = phase;
        Q_EMIT phaseChanged();
    }
}

void ChannelSettingsViewModel::setHasLoaded(bool loaded)
{
    if (hasLoaded_ != loaded) {
        hasLoaded_ = loaded;
        Q_EMIT hasLoadedChanged();
    }
}

void ChannelSettingsViewModel::setIdentity(ChannelsKit::ChannelsIdentity identity)
{
    identity_ = std::move(identity);
    emailByUserID_[identity_->userID] = identity_->email;
    membersEditor_->rebuildMemberRows();
    announceDerived();
}

void ChannelSettingsViewModel::recordEmail(const std::string& userID, const std::string& email)
{
    auto& entry = emailByUserID_[userID];
    if (entry != email) {
        entry = email;
        membersEditor_->rebuildMemberRows();
    }
    if (onEmailLearned) {
        onEmailLearned(userID, email);
    }
}

void ChannelSettingsViewModel::announceDerived()
{
    if (const auto role = myRole(); role != shownRole_) {
        shownRole_ = role;
        Q_EMIT permissionsChanged();
    }
    if (policiesEditor_ && channelEditor_) {
        policiesEditor_->announceDerived();
        channelEditor_->announceDerived();
    }
}

void ChannelSettingsViewModel::storeUpdatedChannel(const ChannelsKit::Channel& channel)
{
    const auto previous = std::exchange(channel_, channel);
    if (channel.name != previous.name) {
        Q_EMIT channelChanged();
    }
    policiesEditor_->channelUpdated(channel);
    channelEditor_->channelUpdated(previous, channel);
    announceDerived();
    if (onChannelChanged) {
        onChannelChanged(channel);
    }
}

} // namespace CorvelleUI
