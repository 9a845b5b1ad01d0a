#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include <nlohmann/json.hpp>

#include "AccountKit/FakeBackend.h"
#include "ChannelsKit/ChannelsClient.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsViewModel.h"
#include "Support/CurlHttpTransport.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"

// The settings model over the real channel client and the local fake backend: what the user
// reads when the backend refuses, fails or answers nonsense.
namespace {

using CorvelleUI::ChannelSettingsViewModel;
using CorvelleUI::ChannelsLoadPhase;

struct BackendSettings {
    TestPeers::FakeBackend backend;
    std::shared_ptr<Support::CurlHttpTransport> curl = Support::CurlHttpTransport::create();
    std::shared_ptr<Support::ThreadPoolExecutor> executor = std::make_shared<Support::ThreadPoolExecutor>(2);
    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::string channelID;
    ChannelsKit::ChannelsIdentity ana;
    ChannelsKit::ChannelsIdentity bo;

    BackendSettings()
    {
        backend.start();
        ana = identityOf("ana@example.com");
        bo = identityOf("bo@example.com");
        auto& channels = backend.channels();
        channelID = channels.put("channels", { { "owner_id", ana.userID }, { "name", "design" } })
                        .at("id")
                        .get<std::string>();
        channels.put(
            "channel_members", { { "channel_id", channelID }, { "user_id", ana.userID }, { "role", "owner" } });
    }
    ~BackendSettings()
    {
        backend.channels().releaseHeld();
        backend.stop();
    }
    ChannelsKit::ChannelsIdentity identityOf(const std::string& email)
    {
        const auto id = backend.userID(email).value_or(backend.addUser(email, "correct horse battery"));
        const auto token
            = nlohmann::json::parse(backend.issueSessionReply(email)).at("access_token").get<std::string>();
        return { token, id, email };
    }
    void addMember(const ChannelsKit::ChannelsIdentity& who)
    {
        backend.channels().put(
            "channel_members", { { "channel_id", channelID }, { "user_id", who.userID }, { "role", "member" } });
    }
    std::shared_ptr<ChannelSettingsViewModel> modelFor(const ChannelsKit::ChannelsIdentity& who)
    {
        ChannelsKit::ChannelsClient::Configuration configuration;
        configuration.baseURL = backend.baseURL().appendingPathComponent("rest/v1");
        configuration.apikey = backend.publishableKey();
        configuration.identityProvider = [who](std::stop_token) { return who; };
        configuration.transport = curl->transport();
        auto client = std::make_shared<ChannelsKit::ChannelsClient>(std::move(configuration));
        ChannelsKit::Channel channel { .id = channelID, .ownerID = ana.userID, .name = "design" };
        return std::make_shared<ChannelSettingsViewModel>(channel, client, who, ChannelSettingsViewModel::Seeds {},
            CorvelleUI::ChannelRuntime { executor, mainQueue, nullptr, nullptr });
    }
    // Runs the main queue until `done` holds; false when it never does.
    bool until(const std::function<bool()>& done)
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > giveUp) {
                return false;
            }
            mainQueue->drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    bool loaded(ChannelSettingsViewModel& model)
    {
        model.load();
        return until([&] {
            return model.phase() == ChannelsLoadPhase::loaded || model.phase() == ChannelsLoadPhase::failed;
        }) && model.phase() == ChannelsLoadPhase::loaded;
    }
    bool invited(ChannelSettingsViewModel& model, const std::string& email)
    {
        model.membersEditor()->invitesEditor()->setInviteEmail(email);
        model.membersEditor()->invitesEditor()->sendInvite();
        return until([&] { return !model.membersEditor()->invitesEditor()->isInviting(); });
    }
};

TEST(ChannelSettingsBackend, InvitesJoinAccountsAtOnceAndPendTheRestOnce)
{
    BackendSettings f;
    const auto model = f.modelFor(f.ana);
    ASSERT_TRUE(f.loaded(*model));
    EXPECT_EQ(model->myRole(), ChannelsKit::ChannelRole::owner);

    ASSERT_TRUE(f.invited(*model, " Someone.New@example.com "));
    EXPECT_EQ(model->membersEditor()->invitesEditor()->inviteNotice(), "They'll join when they create their account.");
    ASSERT_EQ(model->membersEditor()->invitesEditor()->invites().size(), 1u);
    EXPECT_EQ(model->membersEditor()->invitesEditor()->invites()[0].email, "Someone.New@example.com");

    ASSERT_TRUE(f.invited(*model, "Someone.New@example.com"));
    EXPECT_EQ(model->membersEditor()->invitesEditor()->inviteError(), "That person is already invited.");
    EXPECT_EQ(model->membersEditor()->invitesEditor()->inviteEmail(), "Someone.New@example.com");
    EXPECT_EQ(model->membersEditor()->invitesEditor()->invites().size(), 1u);

    ASSERT_TRUE(f.invited(*model, "bo@example.com"));
    EXPECT_FALSE(model->membersEditor()->invitesEditor()->inviteError().has_value());
    ASSERT_EQ(model->membersEditor()->members().size(), 2u);
    EXPECT_EQ(model->displayName(model->membersEditor()->members()[1]), "bo@example.com");

    ASSERT_TRUE(f.invited(*model, "bo@example.com"));
    EXPECT_EQ(model->membersEditor()->invitesEditor()->inviteNotice(), "Already a member.");

    // What a second program reads: the backend holds the same members.
    const auto again = f.modelFor(f.ana);
    ASSERT_TRUE(f.loaded(*again));
    EXPECT_EQ(again->membersEditor()->members(), model->membersEditor()->members());
    EXPECT_EQ(again->membersEditor()->invitesEditor()->invites(), model->membersEditor()->invitesEditor()->invites());
}

TEST(ChannelSettingsBackend, APlainMembersChangesAreRefusedInTheirSectionsWords)
{
    BackendSettings f;
    f.addMember(f.bo);
    const auto model = f.modelFor(f.bo);
    ASSERT_TRUE(f.loaded(*model));
    EXPECT_FALSE(model->canManage());

    model->channelEditor()->setRenameDraft("mine now");
    model->channelEditor()->renameChannel();
    ASSERT_TRUE(f.until([&] { return !model->channelEditor()->isRenaming(); }));
    EXPECT_EQ(model->channelEditor()->renameError(), "Only admins can do that.");
    EXPECT_EQ(model->channel().name, "design");

    model->policiesEditor()->setDraftDashboardPolicy("own");
    model->policiesEditor()->savePolicies();
    ASSERT_TRUE(f.until([&] { return !model->policiesEditor()->isSavingPolicies(); }));
    EXPECT_EQ(model->policiesEditor()->policiesError(), "Only admins can do that.");
    EXPECT_FALSE(model->policiesEditor()->policiesSaved());
}

TEST(ChannelSettingsBackend, TheOwnersRenameAndPoliciesReachTheBackendAndADeletionEndsTheChannel)
{
    BackendSettings f;
    const auto model = f.modelFor(f.ana);
    ASSERT_TRUE(f.loaded(*model));
    model->channelEditor()->setRenameDraft("  design-team ");
    model->channelEditor()->renameChannel();
    ASSERT_TRUE(f.until([&] { return !model->channelEditor()->isRenaming(); }));
    EXPECT_FALSE(model->channelEditor()->renameError().has_value());
    EXPECT_EQ(model->channelEditor()->renameDraft(), "design-team");
    model->policiesEditor()->setDraftDefaultVisibility("participants");
    model->policiesEditor()->savePolicies();
    ASSERT_TRUE(f.until([&] { return !model->policiesEditor()->isSavingPolicies(); }));
    EXPECT_TRUE(model->policiesEditor()->policiesSaved());
    const auto row = f.backend.channels().rows("channels").at(0);
    EXPECT_EQ(row.at("name"), "design-team");
    EXPECT_EQ(row.at("default_visibility"), "participants");

    model->channelEditor()->beginDeleteChannel();
    model->channelEditor()->setDeleteConfirmText("design-team");
    model->channelEditor()->confirmDeleteChannel();
    ASSERT_TRUE(f.until([&] { return !model->channelEditor()->isDeleting(); }));
    EXPECT_TRUE(model->channelEditor()->didDelete());
    EXPECT_TRUE(f.backend.channels().rows("channels").empty());
}

TEST(ChannelSettingsBackend, AFailedOrGarbledListShowsTheFailureAndRetryLoads)
{
    struct Case {
        const char* name;
        std::function<void(TestPeers::FakeBackend&)> spoil;
    };
    const std::vector<Case> cases {
        { "a 500", [](TestPeers::FakeBackend& backend) { backend.channels().failNext(1, 500); } },
        { "malformed JSON",
            [](TestPeers::FakeBackend& backend) { backend.channels().replaceNextBody("[{\"channel_id\":"); } },
        { "a missing field",
            [](TestPeers::FakeBackend& backend) {
                backend.channels().replaceNextBody("[{\"channel_id\":\"c\",\"role\":\"owner\"}]");
            } },
        { "a cut reply", [](TestPeers::FakeBackend& backend) { backend.channels().cutNextReply(); } },
    };
    BackendSettings f;
    for (const auto& c : cases) {
        const auto model = f.modelFor(f.ana);
        c.spoil(f.backend);
        model->load();
        ASSERT_TRUE(f.until([&] { return model->phase() == ChannelsLoadPhase::failed; })) << c.name;
        EXPECT_FALSE(model->hasLoaded()) << c.name;
        EXPECT_TRUE(f.loaded(*model)) << c.name << ": Retry loads";
        EXPECT_EQ(model->membersEditor()->members().size(), 1u) << c.name;
    }
}

TEST(ChannelSettingsBackend, ADroppedConnectionSaysSoAndKeepsTheTypedAddress)
{
    BackendSettings f;
    const auto model = f.modelFor(f.ana);
    ASSERT_TRUE(f.loaded(*model));
    f.backend.channels().cutNextReply();
    ASSERT_TRUE(f.invited(*model, "someone@example.com"));
    EXPECT_EQ(model->membersEditor()->invitesEditor()->inviteError(), "Can't reach the server — check your internet.");
    EXPECT_EQ(model->membersEditor()->invitesEditor()->inviteEmail(), "someone@example.com");
}

} // namespace

namespace {

TEST(ChannelSettingsBackend, AnEmptiedEmojiInstructionsAndLensAreClearedOnTheStoredType)
{
    BackendSettings f;
    const auto stored = f.backend.channels().put("channel_meeting_types",
        { { "channel_id", f.channelID }, { "name", "Weekly sync" }, { "emoji", "\xF0\x9F\x94\x84" },
            { "color", "royal" }, { "lens_instructions", "Listen" }, { "default_visibility", "channel" },
            { "cadence_hint", "weekly" }, { "auto_share", false }, { "position", 0 },
            { "lens_ref", "builtin.lens_sales" } });
    const auto typeID = stored.at("id").get<std::string>();
    const auto model = f.modelFor(f.ana);
    ASSERT_TRUE(f.loaded(*model));
    model->meetingTypesEditor()->beginEditType(QString::fromStdString(typeID));
    model->meetingTypesEditor()->typeEditor()->setEmoji("");
    model->meetingTypesEditor()->typeEditor()->setLensInstructions("  ");
    model->meetingTypesEditor()->setMeetingTypeLensRef(std::nullopt);
    model->meetingTypesEditor()->saveType();
    ASSERT_TRUE(f.until([&] { return !model->meetingTypesEditor()->isSavingType(); }));
    EXPECT_FALSE(model->meetingTypesEditor()->typeError());
    const auto rows = f.backend.channels().rows("channel_meeting_types");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].at("emoji").is_null());
    EXPECT_TRUE(rows[0].at("lens_instructions").is_null());
    EXPECT_TRUE(rows[0].at("lens_ref").is_null());
    EXPECT_EQ(rows[0].at("cadence_hint"), "weekly");
    ASSERT_EQ(model->meetingTypesEditor()->meetingTypes().size(), 1u);
    EXPECT_EQ(model->meetingTypesEditor()->meetingTypes()[0].emoji, std::nullopt);
    EXPECT_EQ(model->meetingTypesEditor()->lensLabel(model->meetingTypesEditor()->meetingTypes()[0].lensRef),
        "None (use inline)");

    // Opened again, the editor shows the fields empty: the backend kept nothing of them.
    model->meetingTypesEditor()->beginEditType(QString::fromStdString(typeID));
    EXPECT_EQ(model->meetingTypesEditor()->typeEditor()->emoji(), "");
    EXPECT_EQ(model->meetingTypesEditor()->typeEditor()->lensRef(), "");
}

TEST(ChannelSettingsBackend, ANewTypesFollowUpCarriesTheLensAndPlaybookTheCreationCannot)
{
    BackendSettings f;
    const auto model = f.modelFor(f.ana);
    ASSERT_TRUE(f.loaded(*model));
    model->meetingTypesEditor()->beginNewType();
    model->meetingTypesEditor()->typeEditor()->setName("Discovery call");
    model->meetingTypesEditor()->typeEditor()->setPlaybook("- Ask about budget\n");
    model->meetingTypesEditor()->setMeetingTypeLensRef("builtin.lens_discovery");
    model->meetingTypesEditor()->saveType();
    ASSERT_TRUE(f.until([&] { return !model->meetingTypesEditor()->isSavingType(); }));
    EXPECT_FALSE(model->meetingTypesEditor()->typeError());
    const auto rows = f.backend.channels().rows("channel_meeting_types");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("lens_ref"), "builtin.lens_discovery");
    EXPECT_EQ(rows[0].at("playbook"), "- Ask about budget\n");
    ASSERT_EQ(model->meetingTypesEditor()->meetingTypes().size(), 1u);
    EXPECT_EQ(
        model->meetingTypesEditor()->meetingTypes()[0].lensRef, std::optional<std::string>("builtin.lens_discovery"));
    EXPECT_FALSE(model->meetingTypesEditor()->typeDraft());
}

} // namespace
