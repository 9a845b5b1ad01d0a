#include <gtest/gtest.h>

#include "CorvelleUI/Channels/Settings/SettingsModelFixture.h"

namespace {

using namespace SettingsModelTesting;
using CorvelleUI::ChannelSettingsViewModel;

TEST(ChannelSettingsRename, SendsTheTrimmedNameOnceAndShowsWhatTheBackendStored)
{
    SettingsFixture f;
    f.build();
    for (const auto* unchanged : { "   ", " design ", "design" }) {
        f.model->channelEditor()->setRenameDraft(unchanged);
        EXPECT_FALSE(f.model->channelEditor()->canRename()) << unchanged;
        f.model->channelEditor()->renameChannel();
    }
    EXPECT_EQ(f.executor->pending(), 0u);
    f.model->channelEditor()->setRenameDraft("  design-team\n");
    EXPECT_TRUE(f.model->channelEditor()->canRename());
    f.model->channelEditor()->renameChannel();
    f.model->channelEditor()->renameChannel(); // Return again while the first runs
    f.settle();
    ASSERT_EQ(f.service->channelPatches.size(), 1u);
    EXPECT_EQ(f.service->channelPatches[0], (ChannelPatch { .name = "design-team" }));
    EXPECT_EQ(f.model->channelEditor()->renameDraft(), "design-team");
    EXPECT_EQ(f.model->channel().name, "design-team");
    ASSERT_EQ(f.channelCallbacks.size(), 1u);
    EXPECT_EQ(f.channelCallbacks[0].name, "design-team");

    f.service->failures["updateChannel"] = std::make_exception_ptr(std::runtime_error("boom"));
    f.model->channelEditor()->setRenameDraft("other");
    f.model->channelEditor()->renameChannel();
    f.settle();
    EXPECT_EQ(f.model->channelEditor()->renameError(), "Something went wrong — please try again.");
    EXPECT_EQ(f.model->channelEditor()->renameDraft(), "other");
    EXPECT_EQ(f.channelCallbacks.size(), 1u);
}

TEST(ChannelSettingsDelete, OnlyTheOwnerTypingTheExactNameDeletes)
{
    SettingsFixture admin;
    admin.build(ChannelsIdentity { "t", "u-ana", "a@example.com" },
        { .members = { settingsMember("u-ana", ChannelRole::admin) } });
    admin.model->channelEditor()->beginDeleteChannel();
    admin.model->channelEditor()->setDeleteConfirmText("design");
    EXPECT_FALSE(admin.model->channelEditor()->canConfirmDelete());
    admin.model->channelEditor()->confirmDeleteChannel();
    EXPECT_EQ(admin.executor->pending(), 0u);

    SettingsFixture f;
    f.build();
    f.model->channelEditor()->beginDeleteChannel();
    EXPECT_TRUE(f.model->channelEditor()->isPresentingDelete());
    for (const auto* wrong : { "Design", "design ", " design", "" }) {
        f.model->channelEditor()->setDeleteConfirmText(wrong);
        EXPECT_FALSE(f.model->channelEditor()->canConfirmDelete()) << wrong;
        f.model->channelEditor()->confirmDeleteChannel();
    }
    EXPECT_EQ(f.executor->pending(), 0u);

    f.service->failures["deleteChannel"] = std::make_exception_ptr(ChannelsError(ChannelsError::Kind::onlyAdmins));
    f.model->channelEditor()->setDeleteConfirmText("design");
    f.model->channelEditor()->confirmDeleteChannel();
    f.settle();
    EXPECT_EQ(f.model->channelEditor()->deleteError(), "Only admins can do that.");
    EXPECT_TRUE(f.model->channelEditor()->isPresentingDelete());
    EXPECT_EQ(f.model->channelEditor()->deleteConfirmText(), "design");
    f.model->channelEditor()->cancelDeleteChannel();
    EXPECT_FALSE(f.model->channelEditor()->deleteError().has_value());
    EXPECT_EQ(f.model->channelEditor()->deleteConfirmText(), "");
    f.model->channelEditor()->beginDeleteChannel();
    EXPECT_EQ(f.model->channelEditor()->deleteConfirmText(), "");

    f.service->failures.clear();
    f.model->channelEditor()->setDeleteConfirmText("design");
    f.model->channelEditor()->confirmDeleteChannel();
    EXPECT_FALSE(f.model->channelEditor()->canConfirmDelete()) << "not twice while it runs";
    f.model->channelEditor()->confirmDeleteChannel();
    f.settle();
    EXPECT_EQ(f.service->takeCalls(), (std::vector<std::string> { "deleteChannel:c1", "deleteChannel:c1" }))
        << "one failed attempt, one that succeeded";
    EXPECT_TRUE(f.model->channelEditor()->didDelete());
    EXPECT_FALSE(f.model->channelEditor()->isPresentingDelete());
    EXPECT_EQ(f.deletedCallbacks, 1);
}

} // namespace
