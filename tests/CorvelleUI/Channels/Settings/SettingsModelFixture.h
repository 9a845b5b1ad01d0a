#pragma once

// A scripted channel service for the settings model that records each call and can make any
// of them fail, and an executor whose queued work the test runs in any order it likes: so a
// request can be sent first and answered last.

#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QObject>

#include "ChannelsKit/ChannelsError.h"
#include "ChannelsKit/ChannelsService.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsInvites.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsViewModel.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"

namespace SettingsModelTesting {

using namespace ChannelsKit;

class OrderedExecutor final : public Support::Executor {
public:
    Support::TaskHandle spawn(Work work) override
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
        return {};
    }
    // Runs the work queued at `index` (0 the oldest); false when there is none.
    bool run(std::size_t index = 0)
    {
        Work work;
        {
            std::lock_guard lock(mutex_);
            if (index >= queue_.size()) {
                return false;
            }
            work = std::move(queue_[index]);
            queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(index));
        }
        work(std::stop_token {});
        return true;
    }
    std::size_t pending() const
    {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }

private:
    mutable std::mutex mutex_;
    std::deque<Work> queue_;
};

class SettingsService final : public ChannelsService {
public:
    std::vector<std::string> calls;
    ChannelsIdentity identity { "token-a", "u-ana", "ana@example.com" };
    Channel channel {
        .id = "c1", .ownerID = "u-ana", .name = "design", .defaultVisibility = "channel", .dashboardPolicy = "all"
    };
    std::vector<ChannelMember> members;
    std::vector<ChannelInvite> invites;
    std::vector<MeetingType> meetingTypes;
    std::vector<ReportKit> kits;
    std::vector<ChannelLens> lenses;
    std::map<std::string, ProfileLookup> profiles;
    std::vector<ChannelPatch> channelPatches;
    // What the editors sent: each creation as the row it made, each update's patch.
    std::vector<MeetingType> typeCreates;
    std::vector<std::pair<std::string, MeetingTypePatch>> typePatches;
    std::vector<ChannelLens> lensCreates;
    std::vector<std::pair<std::string, LensPatch>> lensPatches;
    std::vector<ReportKit> kitCreates;
    std::vector<std::pair<std::string, ReportKitPatch>> kitPatches;
    // The reply of updateMemberRole when set; else the member with the new role.
    std::optional<ChannelMember> roleReply;
    // Names of operations that throw the scripted error.
    std::map<std::string, std::exception_ptr> failures;
    int nextID = 1;

    void record(const std::string& name, const std::string& detail = {})
    {
        std::exception_ptr failure;
        {
            std::lock_guard lock(mutex_);
            calls.push_back(detail.empty() ? name : name + ":" + detail);
            if (const auto found = failures.find(name); found != failures.end()) {
                failure = found->second;
            }
        }
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
    // While held, a lookup waits (on its worker) until released.
    void holdLookups(bool hold)
    {
        {
            std::lock_guard lock(mutex_);
            holdingLookups_ = hold;
        }
        released_.notify_all();
    }
    std::vector<std::string> callsSoFar()
    {
        std::lock_guard lock(mutex_);
        return calls;
    }
    std::vector<std::string> takeCalls()
    {
        std::lock_guard lock(mutex_);
        return std::exchange(calls, {});
    }

    ChannelsIdentity currentIdentity(std::stop_token) override
    {
        record("currentIdentity");
        return identity;
    }
    std::vector<Channel> listChannels(std::stop_token) override { throw ChannelsError::server("not scripted"); }
    Channel createChannel(const std::string&, std::stop_token) override { throw ChannelsError::server("not scripted"); }
    Channel updateChannel(const std::string& channelID, const ChannelPatch& patch, std::stop_token) override
    {
        record("updateChannel", channelID);
        std::lock_guard lock(mutex_);
        channelPatches.push_back(patch);
        channel.name = patch.name.value_or(channel.name);
        channel.defaultVisibility = patch.defaultVisibility.value_or(channel.defaultVisibility);
        channel.dashboardPolicy = patch.dashboardPolicy.value_or(channel.dashboardPolicy);
        return channel;
    }
    void deleteChannel(const std::string& channelID, std::stop_token) override { record("deleteChannel", channelID); }
    std::vector<ChannelMember> listMembers(const std::string&, std::stop_token) override
    {
        record("listMembers");
        std::lock_guard lock(mutex_);
        return members;
    }
    std::optional<ProfileLookup> lookupProfileByEmail(const std::string& email, std::stop_token) override
    {
        record("lookupProfileByEmail", email);
        {
            std::unique_lock lock(mutex_);
            released_.wait(lock, [this] { return !holdingLookups_; });
        }
        const auto found = profiles.find(email);
        return found == profiles.end() ? std::nullopt : std::optional(found->second);
    }
    ChannelMember addMember(const std::string& channelID, const std::string& userID, std::stop_token) override
    {
        record("addMember", userID);
        return ChannelMember { .channelID = channelID, .userID = userID };
    }
    ChannelMember addSelfAsOwner(const std::string&, std::stop_token) override
    {
        throw ChannelsError::server("not scripted");
    }
    ChannelMember updateMemberRole(
        const std::string& channelID, const std::string& userID, ChannelRole role, std::stop_token) override
    {
        record("updateMemberRole", userID + "=" + std::string(toString(role)));
        if (roleReply) {
            return *roleReply;
        }
        return ChannelMember { .channelID = channelID, .userID = userID, .role = role };
    }
    void removeMember(const std::string&, const std::string& userID, std::stop_token) override
    {
        record("removeMember", userID);
    }
    std::vector<ChannelInvite> listInvites(const std::string&, std::stop_token) override
    {
        record("listInvites");
        std::lock_guard lock(mutex_);
        return invites;
    }
    ChannelInvite createInvite(const std::string& channelID, const std::string& email, std::stop_token) override
    {
        record("createInvite", email);
        return ChannelInvite { .id = "i-" + std::to_string(nextID++), .channelID = channelID, .email = email };
    }
    void revokeInvite(const std::string& inviteID, std::stop_token) override { record("revokeInvite", inviteID); }
    std::vector<MeetingType> listMeetingTypes(const std::string&, std::stop_token) override
    {
        record("listMeetingTypes");
        return meetingTypes;
    }
    std::vector<ReportKit> listReportKits(const std::string&, std::stop_token) override
    {
        record("listReportKits");
        return kits;
    }
    std::vector<ChannelLens> listLenses(const std::string&, std::stop_token) override
    {
        record("listLenses");
        return lenses;
    }
    MeetingType createMeetingType(const std::string& channelID, const std::string& name, const OptionalText& emoji,
        const std::string& color, const OptionalText& lensInstructions, const std::string& defaultVisibility,
        const std::string& cadenceHint, bool autoShare, std::int64_t position, std::stop_token) override
    {
        record("createMeetingType", name + "@" + std::to_string(position));
        std::lock_guard lock(mutex_);
        MeetingType made { .id = "t-" + std::to_string(nextID++),
            .channelID = channelID,
            .name = name,
            .emoji = emoji,
            .color = color,
            .lensInstructions = lensInstructions,
            .defaultVisibility = defaultVisibility,
            .cadenceHint = cadenceHint,
            .autoShare = autoShare,
            .position = position };
        typeCreates.push_back(made);
        return made;
    }
    MeetingType updateMeetingType(const std::string& typeID, const MeetingTypePatch& patch, std::stop_token) override
    {
        record("updateMeetingType", typeID);
        std::lock_guard lock(mutex_);
        typePatches.emplace_back(typeID, patch);
        MeetingType stored { .id = typeID, .channelID = "c1", .name = patch.name.value_or("stored") };
        const auto edit = [](const ColumnEdit<std::string>& column) {
            return column.kind == ColumnEdit<std::string>::Kind::set ? column.value : std::nullopt;
        };
        stored.emoji = edit(patch.emoji);
        stored.playbook = patch.playbook;
        stored.analysisVisibility = patch.analysisVisibility.value_or("inherit");
        stored.analysisViewers = patch.analysisViewers.value_or(std::vector<std::string> {});
        stored.lensRef = edit(patch.lensRef);
        return stored;
    }
    void deleteMeetingType(const std::string& typeID, std::stop_token) override { record("deleteMeetingType", typeID); }
    ChannelLens createLens(const std::string& channelID, const std::string& name, const OptionalText& instructions,
        const OptionalText& playbook, std::stop_token) override
    {
        record("createLens", name);
        std::lock_guard lock(mutex_);
        ChannelLens made { .id = "l-" + std::to_string(nextID++),
            .channelID = channelID,
            .name = name,
            .instructions = instructions,
            .playbook = playbook };
        lensCreates.push_back(made);
        return made;
    }
    ChannelLens updateLens(const std::string& lensID, const LensPatch& patch, std::stop_token) override
    {
        record("updateLens", lensID);
        std::lock_guard lock(mutex_);
        lensPatches.emplace_back(lensID, patch);
        return ChannelLens { .id = lensID,
            .channelID = "c1",
            .name = patch.name.value_or("stored"),
            .instructions = patch.instructions,
            .playbook = patch.playbook };
    }
    void deleteLens(const std::string& lensID, std::stop_token) override { record("deleteLens", lensID); }
    ReportKit createReportKit(const std::string& channelID, const std::string& name, const TextList& meetingTypeIDs,
        const OptionalText& analysisInstructions, const std::string& visibility, const TextList& viewers,
        const OptionalText& subjectID, const std::string& schedule, bool enabled, std::stop_token) override
    {
        record("createReportKit", name);
        std::lock_guard lock(mutex_);
        ReportKit made { .id = "k-" + std::to_string(nextID++),
            .channelID = channelID,
            .name = name,
            .meetingTypeIDs = meetingTypeIDs,
            .analysisInstructions = analysisInstructions,
            .visibility = visibility,
            .viewers = viewers,
            .subjectID = subjectID,
            .schedule = schedule,
            .enabled = enabled };
        kitCreates.push_back(made);
        return made;
    }
    ReportKit updateReportKit(const std::string& kitID, const ReportKitPatch& patch, std::stop_token) override
    {
        record("updateReportKit", kitID);
        std::lock_guard lock(mutex_);
        kitPatches.emplace_back(kitID, patch);
        return ReportKit { .id = kitID,
            .channelID = "c1",
            .name = patch.name.value_or("stored"),
            .meetingTypeIDs = patch.meetingTypeIDs.value_or(std::vector<std::string> {}),
            .analysisInstructions = patch.analysisInstructions,
            .visibility = patch.visibility.value_or("admins"),
            .viewers = patch.viewers.value_or(std::vector<std::string> {}),
            .subjectID = patch.subjectID,
            .schedule = patch.schedule.value_or("off"),
            .enabled = patch.enabled.value_or(true) };
    }
    void deleteReportKit(const std::string& kitID, std::stop_token) override { record("deleteReportKit", kitID); }
    std::vector<ChannelMessage> listMessages(const std::string&, std::stop_token) override
    {
        throw ChannelsError::server("not scripted");
    }
    ChannelMessage postMessage(const std::string&, const std::string&, std::stop_token) override
    {
        throw ChannelsError::server("not scripted");
    }
    ChannelMessage postMessageWithMentions(
        const std::string&, const std::string&, const TextList&, std::stop_token) override
    {
        throw ChannelsError::server("not scripted");
    }
    ChannelMessage postZibboMessage(
        const std::string&, const std::string&, const std::string&, std::stop_token) override
    {
        throw ChannelsError::server("not scripted");
    }
    std::vector<ChannelTask> listTasks(const std::string&, std::stop_token) override
    {
        throw ChannelsError::server("not scripted");
    }
    ChannelTask createTask(const std::string&, const std::string&, ChannelTaskStatus, std::optional<std::int64_t>,
        const OptionalText&, std::int64_t, std::stop_token) override
    {
        throw ChannelsError::server("not scripted");
    }
    ChannelTask createTaskWithOrigin(const std::string&, const std::string&, ChannelTaskStatus,
        std::optional<std::int64_t>, const OptionalText&, std::int64_t, const OptionalText&, const OptionalText&,
        const OptionalText&, const OptionalText&, std::stop_token) override
    {
        throw ChannelsError::server("not scripted");
    }
    ChannelTask updateTask(const std::string&, const TaskPatch&, std::stop_token) override
    {
        throw ChannelsError::server("not scripted");
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool holdingLookups_ = false;
};

inline ChannelMember settingsMember(std::string userID, ChannelRole role = ChannelRole::member)
{
    return ChannelMember { .channelID = "c1", .userID = std::move(userID), .role = role };
}

// Records the names of the model's change signals in the order they come.
struct SignalLog {
    std::vector<std::string> names;

    void follow(CorvelleUI::ChannelSettingsViewModel& model)
    {
        using Model = CorvelleUI::ChannelSettingsViewModel;
        using ChannelEditor = CorvelleUI::ChannelSettingsChannel;
        const auto watchOn = [&](auto* sender, auto signal, const char* name) {
            QObject::connect(sender, signal, &model, [this, name] { names.emplace_back(name); });
        };
        const auto watch = [&](auto signal, const char* name) { watchOn(&model, signal, name); };
        const auto watchChannel = [&](auto signal, const char* name) { watchOn(model.channelEditor(), signal, name); };
        using PoliciesEditor = CorvelleUI::ChannelSettingsPolicies;
        const auto watchPolicies
            = [&](auto signal, const char* name) { watchOn(model.policiesEditor(), signal, name); };
        using MembersEditor = CorvelleUI::ChannelSettingsMembers;
        const auto watchMembers = [&](auto signal, const char* name) { watchOn(model.membersEditor(), signal, name); };
        using InvitesEditor = CorvelleUI::ChannelSettingsInvites;
        const auto watchInvites
            = [&](auto signal, const char* name) { watchOn(model.membersEditor()->invitesEditor(), signal, name); };
        watch(&Model::phaseChanged, "phase");
        watch(&Model::hasLoadedChanged, "hasLoaded");
        watch(&Model::channelChanged, "channel");
        watch(&Model::permissionsChanged, "permissions");
        watchMembers(&MembersEditor::membersChanged, "members");
        watchInvites(&InvitesEditor::invitesChanged, "invites");
        watchMembers(&MembersEditor::busyMemberUserIDChanged, "busyMemberUserID");
        watchMembers(&MembersEditor::membersErrorChanged, "membersError");
        watchMembers(&MembersEditor::confirmingRemoveUserIDChanged, "confirmingRemoveUserID");
        watchInvites(&InvitesEditor::inviteEmailChanged, "inviteEmail");
        watchInvites(&InvitesEditor::isInvitingChanged, "isInviting");
        watchInvites(&InvitesEditor::inviteErrorChanged, "inviteError");
        watchInvites(&InvitesEditor::inviteNoticeChanged, "inviteNotice");
        watchPolicies(&PoliciesEditor::draftDefaultVisibilityChanged, "draftDefaultVisibility");
        watchPolicies(&PoliciesEditor::draftDashboardPolicyChanged, "draftDashboardPolicy");
        watchPolicies(&PoliciesEditor::isSavingPoliciesChanged, "isSavingPolicies");
        watchPolicies(&PoliciesEditor::policiesErrorChanged, "policiesError");
        watchPolicies(&PoliciesEditor::policiesSavedChanged, "policiesSaved");
        watchPolicies(&PoliciesEditor::policiesDirtyChanged, "policiesDirty");
        watchChannel(&ChannelEditor::renameDraftChanged, "renameDraft");
        watchChannel(&ChannelEditor::isRenamingChanged, "isRenaming");
        watchChannel(&ChannelEditor::renameErrorChanged, "renameError");
        watchChannel(&ChannelEditor::canRenameChanged, "canRename");
        watchChannel(&ChannelEditor::isPresentingDeleteChanged, "isPresentingDelete");
        watchChannel(&ChannelEditor::isDeletingChanged, "isDeleting");
        watchChannel(&ChannelEditor::didDeleteChanged, "didDelete");
    }
};

struct SettingsFixture {
    std::shared_ptr<OrderedExecutor> executor = std::make_shared<OrderedExecutor>();
    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::shared_ptr<SettingsService> service = std::make_shared<SettingsService>();
    std::shared_ptr<CorvelleUI::ChannelSettingsViewModel> model;
    std::vector<std::vector<ChannelMember>> membersCallbacks;
    std::vector<Channel> channelCallbacks;
    int deletedCallbacks = 0;

    SettingsFixture() { service->members = { settingsMember("u-ana", ChannelRole::owner), settingsMember("u-bo") }; }

    // A model as the page builds it: the page's members, no other list.
    void build(std::optional<ChannelsIdentity> identity = ChannelsIdentity { "token-a", "u-ana", "ana@example.com" },
        CorvelleUI::ChannelSettingsViewModel::Seeds seeds = {}, bool withService = true)
    {
        if (seeds.members.empty()) {
            seeds.members = service->members;
        }
        model = std::make_shared<CorvelleUI::ChannelSettingsViewModel>(service->channel,
            withService ? service : nullptr, std::move(identity), std::move(seeds),
            CorvelleUI::ChannelRuntime { executor, mainQueue, nullptr, nullptr });
        model->onMembersChanged
            = [this](const std::vector<ChannelMember>& members) { membersCallbacks.push_back(members); };
        model->onChannelChanged = [this](const Channel& channel) { channelCallbacks.push_back(channel); };
        model->onChannelDeleted = [this] { ++deletedCallbacks; };
    }
    void settle()
    {
        for (;;) {
            const bool ran = executor->run();
            const auto drained = mainQueue->drain();
            if (!ran && drained == 0) {
                return;
            }
        }
    }
    std::vector<std::string> memberIDs() const
    {
        std::vector<std::string> ids;
        for (const auto& member : model->membersEditor()->members()) {
            ids.push_back(member.userID);
        }
        return ids;
    }
};

// A settings model seeded with these types, lenses and report types, as the editors' tests start.
struct EditorsFixture : SettingsFixture {
    explicit EditorsFixture(
        std::vector<MeetingType> types = {}, std::vector<ChannelLens> lenses = {}, std::vector<ReportKit> kits = {})
    {
        build(ChannelsIdentity { "token-a", "u-ana", "ana@example.com" },
            { .members = service->members,
                .meetingTypes = std::move(types),
                .reportKits = std::move(kits),
                .lenses = std::move(lenses) });
    }
    CorvelleUI::MeetingTypeEditor& types() { return *model->meetingTypesEditor()->typeEditor(); }
};

} // namespace SettingsModelTesting
