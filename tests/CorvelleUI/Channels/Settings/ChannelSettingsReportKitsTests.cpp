#include <gtest/gtest.h>

#include "CorvelleUI/Channels/Settings/SettingsModelFixture.h"

// The report types editor: its drafts, saves, refusals and deletions.
namespace {

using namespace SettingsModelTesting;

TEST(ChannelSettingsReportKits, ANewKitSendsItsDefaultsAndWhoSeesItByVisibility)
{
    struct Case {
        const char* name;
        QString visibility;
        std::vector<std::string> viewers;
        std::optional<std::string> subject;
    };
    const std::vector<Case> cases {
        { "admins", "admins", {}, std::nullopt },
        { "custom", "custom", { "u-bo" }, std::nullopt },
        { "owner_admins", "owner_admins", {}, "u-bo" },
        { "channel", "channel", {}, std::nullopt },
    };
    for (const auto& c : cases) {
        EditorsFixture f;
        f.model->reportKitsEditor()->startNewReportKit();
        auto& editor = *f.model->reportKitsEditor()->reportKitEditor();
        EXPECT_EQ(editor.visibility(), "admins") << c.name;
        EXPECT_EQ(editor.schedule(), "off") << c.name;
        EXPECT_TRUE(editor.enabled()) << c.name;
        editor.setName("  Weekly digest \n");
        editor.setAnalysisInstructions("   ");
        editor.toggleViewer("u-bo"); // kept in the draft whatever the visibility
        f.model->reportKitsEditor()->setReportKitSubject("u-bo");
        editor.setVisibility(c.visibility);
        f.model->reportKitsEditor()->saveReportKit();
        f.settle();
        ASSERT_EQ(f.service->kitCreates.size(), 1u) << c.name;
        const auto& sent = f.service->kitCreates.front();
        EXPECT_EQ(sent.name, "Weekly digest") << c.name;
        EXPECT_EQ(sent.analysisInstructions, std::nullopt) << c.name;
        EXPECT_EQ(sent.visibility, c.visibility.toStdString()) << c.name;
        EXPECT_EQ(sent.viewers, c.viewers) << c.name;
        EXPECT_EQ(sent.subjectID, c.subject) << c.name;
        EXPECT_EQ(sent.schedule, "off") << c.name;
        EXPECT_TRUE(sent.enabled) << c.name;
        EXPECT_EQ(f.model->reportKitsEditor()->reportKits().size(), 1u) << c.name;
        EXPECT_FALSE(f.model->reportKitsEditor()->reportKitDraft()) << c.name;
    }
}

TEST(ChannelSettingsReportKits, AnEditSendsClearedInstructionsAsEmptyAndItsRowStaysInPlace)
{
    EditorsFixture f({}, {},
        { ReportKit { .id = "k1", .name = "One" }, ReportKit { .id = "k2", .name = "Two", .analysisInstructions = "x" },
            ReportKit { .id = "k3", .name = "Three" } });
    f.model->reportKitsEditor()->editReportKit(QStringLiteral("k2"));
    f.model->reportKitsEditor()->reportKitEditor()->setAnalysisInstructions("");
    f.model->reportKitsEditor()->reportKitEditor()->setSchedule("weekly");
    f.model->reportKitsEditor()->saveReportKit();
    f.settle();
    ASSERT_EQ(f.service->kitPatches.size(), 1u);
    const auto& patch = f.service->kitPatches.front().second;
    EXPECT_EQ(patch.analysisInstructions, std::optional<std::string>(""));
    EXPECT_EQ(patch.viewers, std::optional(std::vector<std::string> {}));
    EXPECT_EQ(patch.subjectID, std::nullopt);
    EXPECT_EQ(patch.schedule, std::optional<std::string>("weekly"));
    ASSERT_EQ(f.model->reportKitsEditor()->reportKits().size(), 3u);
    EXPECT_EQ(f.model->reportKitsEditor()->reportKits()[1].id, "k2");
    EXPECT_EQ(f.model->reportKitsEditor()->reportKits()[1].schedule, "weekly");
}

TEST(ChannelSettingsReportKits, RefusalsAreWordedForReportTypesAndADeleteRemovesEveryCopy)
{
    EditorsFixture f({}, {},
        { ReportKit { .id = "k1", .name = "A" }, ReportKit { .id = "k2", .name = "B" },
            ReportKit { .id = "k1", .name = "A again" } });
    f.service->failures["updateReportKit"] = std::make_exception_ptr(ChannelsError(ChannelsError::Kind::onlyAdmins));
    f.model->reportKitsEditor()->editReportKit(QStringLiteral("k2"));
    f.model->reportKitsEditor()->saveReportKit();
    f.settle();
    EXPECT_EQ(f.model->reportKitsEditor()->reportKitError(),
        std::optional<std::string>("Only admins can change report types."));
    EXPECT_TRUE(f.model->reportKitsEditor()->reportKitDraft());

    f.model->reportKitsEditor()->requestDeleteReportKit(QStringLiteral("k1"));
    f.model->reportKitsEditor()->deleteReportKit(QStringLiteral("k1"));
    f.settle();
    ASSERT_EQ(f.model->reportKitsEditor()->reportKits().size(), 1u);
    EXPECT_EQ(f.model->reportKitsEditor()->reportKits().front().id, "k2");
    EXPECT_FALSE(f.model->reportKitsEditor()->confirmingDeleteReportKitID());
}

TEST(ChannelSettingsReportKits, SubjectAndTemplateWithoutADraftChangeOnlyTheImportPair)
{
    EditorsFixture f;
    f.model->reportKitsEditor()->startNewReportKit();
    f.model->reportKitsEditor()->applyImportedReportInstructions(std::string(12001, 'a'));
    ASSERT_TRUE(f.model->reportKitsEditor()->reportImportNotice());
    f.model->reportKitsEditor()->cancelReportKitEdit();
    f.model->reportKitsEditor()->applyImportedReportInstructions(std::string(12001, 'a'));
    f.model->reportKitsEditor()->setReportKitSubject("u-bo");
    f.model->reportKitsEditor()->applyReportTemplate(QStringLiteral("lens_sales"));
    EXPECT_FALSE(f.model->reportKitsEditor()->reportKitDraft());
    EXPECT_FALSE(f.model->reportKitsEditor()->reportImportNotice()) << "the template still clears the notice";
}

TEST(ChannelSettingsReportKits, ALateSaveLeavesTheEditorOpenedSince)
{
    EditorsFixture f({}, {}, { ReportKit { .id = "k1", .name = "One" } });
    f.model->reportKitsEditor()->editReportKit(QStringLiteral("k1"));
    f.model->reportKitsEditor()->reportKitEditor()->setName("Renamed");
    f.model->reportKitsEditor()->saveReportKit();
    f.model->reportKitsEditor()->cancelReportKitEdit();
    f.model->reportKitsEditor()->startNewReportKit();
    f.model->reportKitsEditor()->reportKitEditor()->setName("Typed meanwhile");
    f.settle();
    EXPECT_EQ(f.model->reportKitsEditor()->reportKits().front().name, "Renamed");
    EXPECT_EQ(f.model->reportKitsEditor()->reportKitEditor()->name(), "Typed meanwhile");
}

} // namespace
