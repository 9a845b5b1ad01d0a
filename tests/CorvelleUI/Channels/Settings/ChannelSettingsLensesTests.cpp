#include <gtest/gtest.h>

#include "CorvelleUI/Channels/Settings/SettingsModelFixture.h"

// The lenses editor: its draft, saves and their refusals.
namespace {

using namespace SettingsModelTesting;

const std::string lensesSomethingWrong = "Something went wrong \u2014 please try again.";

TEST(ChannelSettingsLenses, ACreationTrimsTheNameAndLeavesBlankTextsOut)
{
    struct Case {
        const char* name;
        QString instructions;
        QString playbook;
        std::optional<std::string> sentInstructions;
        std::optional<std::string> sentPlaybook;
    };
    const std::vector<Case> cases {
        { "blank texts", "", "   ", std::nullopt, std::nullopt },
        { "texts as typed", "  Ask why  ", "- one\n", "  Ask why  ", "- one\n" },
    };
    for (const auto& c : cases) {
        EditorsFixture f({}, { ChannelLens { .id = "l0", .name = "First" } });
        f.model->lensesEditor()->beginNewLens();
        f.model->lensesEditor()->lensEditor()->setName("  Pricing  ");
        f.model->lensesEditor()->lensEditor()->setInstructions(c.instructions);
        f.model->lensesEditor()->lensEditor()->setPlaybook(c.playbook);
        f.model->lensesEditor()->saveLens();
        f.settle();
        ASSERT_EQ(f.service->lensCreates.size(), 1u) << c.name;
        EXPECT_EQ(f.service->lensCreates.front().name, "Pricing") << c.name;
        EXPECT_EQ(f.service->lensCreates.front().instructions, c.sentInstructions) << c.name;
        EXPECT_EQ(f.service->lensCreates.front().playbook, c.sentPlaybook) << c.name;
        ASSERT_EQ(f.model->lensesEditor()->lenses().size(), 2u) << c.name;
        EXPECT_EQ(f.model->lensesEditor()->lenses().back().name, "Pricing") << c.name;
        EXPECT_FALSE(f.model->lensesEditor()->lensDraft()) << c.name;
    }
}

TEST(ChannelSettingsLenses, AnEditSendsAllThreeTextsAnEmptiedOneAsEmpty)
{
    EditorsFixture f({}, { ChannelLens { .id = "l1", .name = "Own", .instructions = "Old", .playbook = "P" } });
    f.model->lensesEditor()->beginEditLens(QStringLiteral("l1"));
    f.model->lensesEditor()->lensEditor()->setInstructions("");
    f.model->lensesEditor()->saveLens();
    f.settle();
    ASSERT_EQ(f.service->lensPatches.size(), 1u);
    EXPECT_EQ(f.service->lensPatches.front().second,
        (LensPatch { .name = "Own", .instructions = std::string(), .playbook = "P" }));
}

TEST(ChannelSettingsLenses, RefusalsAndFailuresAreWordedForTheLensesAndKeepWhatWasOpen)
{
    const std::vector<std::pair<ChannelsError, std::string>> cases {
        { ChannelsError(ChannelsError::Kind::onlyAdmins), "Only admins can change lenses." },
        { ChannelsError(ChannelsError::Kind::network), "Can't reach the server \u2014 check your internet." },
        { ChannelsError::server("x"), lensesSomethingWrong },
    };
    for (const auto& [error, text] : cases) {
        EditorsFixture f({}, { ChannelLens { .id = "l1", .name = "Own" } });
        f.service->failures["createLens"] = std::make_exception_ptr(error);
        f.service->failures["deleteLens"] = std::make_exception_ptr(error);
        f.model->lensesEditor()->beginNewLens();
        f.model->lensesEditor()->lensEditor()->setName("Typed");
        f.model->lensesEditor()->saveLens();
        f.settle();
        EXPECT_EQ(f.model->lensesEditor()->lensError(), std::optional(text));
        EXPECT_EQ(f.model->lensesEditor()->lensEditor()->name(), "Typed");
        EXPECT_FALSE(f.model->lensesEditor()->isSavingLens());

        f.model->lensesEditor()->requestDeleteLens(QStringLiteral("l1"));
        EXPECT_FALSE(f.model->lensesEditor()->lensError()) << "asking to delete clears the error";
        f.model->lensesEditor()->confirmDeleteLens(QStringLiteral("l1"));
        f.settle();
        EXPECT_EQ(f.model->lensesEditor()->lensError(), std::optional(text));
        EXPECT_EQ(f.model->lensesEditor()->confirmingDeleteLensID(), std::optional<std::string>("l1"))
            << "the confirmation stays";
        EXPECT_FALSE(f.model->lensesEditor()->deletingLensID());
        EXPECT_EQ(f.model->lensesEditor()->lenses().size(), 1u);
    }
}

TEST(ChannelSettingsLenses, ALateSaveLeavesTheEditorOpenedSinceAndItsTyping)
{
    EditorsFixture f({}, { ChannelLens { .id = "l1", .name = "Own" } });
    f.model->lensesEditor()->beginNewLens();
    f.model->lensesEditor()->lensEditor()->setName("First");
    f.model->lensesEditor()->saveLens();
    f.model->lensesEditor()->cancelLensEdit();
    f.model->lensesEditor()->beginEditLens(QStringLiteral("l1"));
    f.model->lensesEditor()->lensEditor()->setName("Typed meanwhile");
    f.settle();
    ASSERT_EQ(f.model->lensesEditor()->lenses().size(), 2u);
    EXPECT_EQ(f.model->lensesEditor()->lenses().back().name, "First");
    EXPECT_EQ(f.model->lensesEditor()->lensEditor()->name(), "Typed meanwhile");
    EXPECT_FALSE(f.model->lensesEditor()->isSavingLens());
}

// --- Report types ------------------------------------------------------------------------------

} // namespace
