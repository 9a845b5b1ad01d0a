#include <gtest/gtest.h>

#include "CorvelleUI/Channels/Settings/SettingsModelFixture.h"

namespace {

using namespace SettingsModelTesting;
using CorvelleUI::ChannelSettingsViewModel;

TEST(ChannelSettingsPolicies, TheDraftsAreDirtyOnlyWhileTheyDifferAndASaveSendsBoth)
{
    SettingsFixture f;
    f.build();
    EXPECT_FALSE(f.model->policiesEditor()->policiesDirty());
    f.model->policiesEditor()->setDraftDefaultVisibility("participants");
    EXPECT_TRUE(f.model->policiesEditor()->policiesDirty());
    f.model->policiesEditor()->setDraftDefaultVisibility("channel");
    EXPECT_FALSE(f.model->policiesEditor()->policiesDirty());
    f.model->policiesEditor()->savePolicies();
    EXPECT_EQ(f.executor->pending(), 0u) << "a clean pair sends nothing";

    f.model->policiesEditor()->setDraftDashboardPolicy("own");
    SignalLog log;
    log.follow(*f.model);
    f.model->policiesEditor()->savePolicies();
    EXPECT_EQ(log.names, (std::vector<std::string> { "isSavingPolicies" }));
    f.settle();
    ASSERT_EQ(f.service->channelPatches.size(), 1u);
    EXPECT_EQ(f.service->channelPatches[0],
        (ChannelPatch { .name = std::nullopt, .defaultVisibility = "channel", .dashboardPolicy = "own" }));
    EXPECT_TRUE(f.model->policiesEditor()->policiesSaved());
    EXPECT_FALSE(f.model->policiesEditor()->policiesDirty());
    EXPECT_EQ(f.model->channel().dashboardPolicy, "own");
    ASSERT_EQ(f.channelCallbacks.size(), 1u);
    EXPECT_EQ(log.names,
        (std::vector<std::string> { "isSavingPolicies", "policiesDirty", "policiesSaved", "isSavingPolicies" }));

    f.service->failures["updateChannel"] = std::make_exception_ptr(ChannelsError(ChannelsError::Kind::onlyAdmins));
    f.model->policiesEditor()->setDraftDashboardPolicy("none");
    f.model->policiesEditor()->savePolicies();
    f.settle();
    EXPECT_EQ(f.model->policiesEditor()->policiesError(), "Only admins can do that.");
    EXPECT_FALSE(f.model->policiesEditor()->policiesSaved());
    EXPECT_EQ(f.model->policiesEditor()->draftDashboardPolicy(), "none");
    EXPECT_TRUE(f.model->policiesEditor()->policiesDirty());
    EXPECT_FALSE(f.model->policiesEditor()->isSavingPolicies());
}

TEST(ChannelSettingsPolicies, APolicySaveKeepsANameBeingTypedAndFollowsAnUntouchedOne)
{
    SettingsFixture f;
    f.build();
    f.service->channel.name = "design-renamed-elsewhere";
    f.model->policiesEditor()->setDraftDefaultVisibility("participants");
    f.model->policiesEditor()->savePolicies();
    f.settle();
    EXPECT_EQ(f.model->channelEditor()->renameDraft(), "design-renamed-elsewhere");

    f.model->channelEditor()->setRenameDraft("typing");
    f.service->channel.name = "again";
    f.model->policiesEditor()->setDraftDefaultVisibility("channel");
    f.model->policiesEditor()->savePolicies();
    f.settle();
    EXPECT_EQ(f.model->channelEditor()->renameDraft(), "typing");
}

} // namespace
