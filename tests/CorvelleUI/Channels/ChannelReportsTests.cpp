// The reports tab's model: the periods' keys and labels, the load and its kits, the derived
// texts of a row, the generate card and a generation, on a scripted service and a set clock.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>

#include "CorvelleUI/Channels/ChannelModelFixture.h"
#include "CorvelleUI/Channels/Reports/ChannelReportGenerator.h"
#include "CorvelleUI/Channels/Reports/ChannelReportsViewModel.h"
#include "CorvelleUI/Kit/HubListModel.h"

namespace {

using namespace ChannelModelTesting;
using CorvelleUI::ChannelReportsViewModel;
using CorvelleUI::ChannelsLoadPhase;
using CorvelleUI::ReportPeriodOption;

Support::Date reportsDay(const char* text)
{
    return *Support::Date::parseIso8601(text);
}

struct ReportsFixture : ModelFixture {
    std::shared_ptr<Support::ManualClock> clock = std::make_shared<Support::ManualClock>(reportsDay("2026-12-15T10:00:00Z"));
    std::shared_ptr<ChannelReportsViewModel> model;
    std::vector<std::tuple<std::string, std::string, std::string>> composed;
    bool composes = true;

    void build(std::vector<ChannelReport> reports = {}, std::vector<ReportKit> kits = {}, bool withService = true)
    {
        auto running = runtime();
        running.clock = clock;
        auto& context = contexts.make(Channel { .id = "c1", .name = "Launch" },
            withService ? std::shared_ptr<ChannelsService>(service) : nullptr, running);
        model = std::make_shared<ChannelReportsViewModel>(
            context, clock->now(), Support::Calendar::named("UTC"), std::move(reports), std::move(kits));
        model->composeProvider = [this]() -> ChannelReportsViewModel::Compose {
            return [this](const ReportKit& kit, const std::string& key, const std::string& label)
                       -> std::optional<std::pair<std::string, std::string>> {
                composed.emplace_back(kit.id, key, label);
                if (!composes) {
                    return std::nullopt;
                }
                return std::pair(std::string("Weekly sync — ") + label, std::string("2 calls this period"));
            };
        };
    }
};

ReportKit reportsKit(std::string id, bool enabled = true, std::string visibility = "admins")
{
    return ReportKit { .id = id, .channelID = "c1", .name = "Kit " + id, .visibility = std::move(visibility), .enabled = enabled };
}

TEST(ChannelReports, ThePeriodsGiveTheirKeysAndLabelsForTheMomentGiven)
{
    struct Case {
        ReportPeriodOption option;
        const char* key;
        const char* label;
        const char* title;
    };
    const auto tuesday = reportsDay("2026-12-15T10:00:00Z");
    for (const auto& c : std::vector<Case> {
             { ReportPeriodOption::thisWeek, "2026-W51", "Week 51, 2026", "This week" },
             { ReportPeriodOption::lastWeek, "2026-W50", "Week 50, 2026", "Last week" },
             { ReportPeriodOption::thisMonth, "2026-12", "December 2026", "This month" },
             { ReportPeriodOption::lastMonth, "2026-11", "November 2026", "Last month" },
         }) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(CorvelleUI::periodKey(c.option, tuesday), c.key);
        EXPECT_EQ(CorvelleUI::periodLabel(c.option, tuesday), c.label);
        EXPECT_EQ(CorvelleUI::title(c.option), c.title);
        EXPECT_EQ(CorvelleUI::reportPeriodOptionFromString(CorvelleUI::toString(c.option)), c.option);
    }
    EXPECT_EQ(CorvelleUI::reportPeriodOptionFromString("nextWeek"), std::nullopt);
}

TEST(ChannelReports, TheInitialStateFollowsWhatItWasMadeWith)
{
    ReportsFixture f;
    f.build();
    EXPECT_EQ(f.model->phase(), ChannelsLoadPhase::idle);
    EXPECT_FALSE(f.model->hasLoaded());
    f.build({ ChannelReport { .id = "r1" } });
    EXPECT_EQ(f.model->phase(), ChannelsLoadPhase::loaded);
    EXPECT_TRUE(f.model->hasLoaded());
    EXPECT_EQ(f.model->generator().selectedKitID(), std::nullopt);
    f.build({}, { reportsKit("off", false), reportsKit("k2"), reportsKit("k3") });
    EXPECT_EQ(f.model->generator().selectedKitID(), "k2") << "the first enabled kit";
}

TEST(ChannelReports, ARowsTextsFallBackAndTellItsAudience)
{
    ReportsFixture f;
    f.build({}, { reportsKit("disabled", false) });
    struct Case {
        ChannelReport report;
        const char* label;
        bool restricted;
    };
    for (const auto& c : std::vector<Case> {
             { { .id = "a", .kitID = "disabled", .periodLabel = "Week 51, 2026", .title = "Sync", .visibility = "channel" },
                 "Sync, Kit disabled, Week 51, 2026, Everyone in channel", false },
             { { .id = "b", .kitID = "gone", .periodLabel = "\n", .title = "   ", .visibility = "admins" },
                 "Untitled report, Report, Ad-hoc, Admins only", true },
             { { .id = "c", .title = "T", .visibility = "everyone" }, "T, Report, Ad-hoc, Admins only", true },
             { { .id = "d", .title = "T", .visibility = "owner_admins" }, "T, Report, Ad-hoc, Person + admins", true },
             { { .id = "e", .title = "T", .visibility = "custom" }, "T, Report, Ad-hoc, Custom people…", true },
         }) {
        SCOPED_TRACE(c.report.id);
        EXPECT_EQ(f.model->rowAccessibilityLabel(c.report), c.label);
        EXPECT_EQ(ChannelReportsViewModel::isRestricted(c.report), c.restricted);
    }
}

// Any member's program may write a report: the opened report names who wrote it.
TEST(ChannelReports, AnOpenedReportNamesTheMemberWhoWroteIt)
{
    ReportsFixture f;
    const std::vector<ChannelReport> reports {
        { .id = "mine", .title = "T", .generatedBy = std::string("u-me") },
        { .id = "bens", .title = "T", .generatedBy = std::string("u-ben") },
        { .id = "strangers", .title = "T", .generatedBy = std::string("u-gone") },
        { .id = "nobodys", .title = "T" },
    };
    f.build(reports);
    f.model->myUserIDProvider = [] { return std::optional<std::string>("u-me"); };
    f.model->displayProvider = [](const std::string& userID) -> std::optional<CorvelleUI::ChannelMemberDisplay> {
        if (userID == "u-ben")
            return CorvelleUI::ChannelMemberDisplay { "u-ben", std::string("ben@example.com"), "member" };
        return std::nullopt;
    };
    for (const auto& [id, author] : std::vector<std::pair<QString, QString>> { { "mine", "Written by you" },
             { "bens", "Written by ben@example.com" }, { "strangers", "Written by UG" }, { "nobodys", "" } }) {
        SCOPED_TRACE(id.toStdString());
        f.model->open(id);
        EXPECT_EQ(f.model->openReportDetail().value("author").toString(), author);
    }
}

TEST(ChannelReports, ALoadListsReportsThenKitsAndAFailedKitFetchStillLoads)
{
    ReportsFixture f;
    f.service->reports = { ChannelReport { .id = "r2", .title = "Newer" }, ChannelReport { .id = "r1", .title = "Older" } };
    f.service->kits = { reportsKit("k1", false), reportsKit("k2") };
    f.build();
    QAbstractItemModelTester tester(
        static_cast<QAbstractItemModel*>(f.model->reportRows()), QAbstractItemModelTester::FailureReportingMode::Fatal);
    f.model->load();
    EXPECT_EQ(f.model->phase(), ChannelsLoadPhase::loading);
    f.settle();
    EXPECT_EQ(f.service->takeCalls(), (std::vector<std::string> { "fetchReports", "listReportKits" }));
    EXPECT_EQ(f.model->phase(), ChannelsLoadPhase::loaded);
    EXPECT_EQ(static_cast<CorvelleUI::HubListModel*>(f.model->reportRows())->count(), 2);
    EXPECT_EQ(f.model->generator().selectedKitID(), "k2");
    EXPECT_EQ(static_cast<CorvelleUI::HubListModel*>(f.model->generator().kitRows())->count(), 1) << "only enabled kits are offered";

    // The kit is disabled and the kit fetch then fails: the kits stay, the phase is loaded.
    f.service->failures["listReportKits"] = std::make_exception_ptr(ChannelsError(ChannelsError::Kind::network));
    f.service->reports = { ChannelReport { .id = "r3" } };
    f.model->load();
    f.settle();
    EXPECT_EQ(f.model->phase(), ChannelsLoadPhase::loaded);
    EXPECT_EQ(f.model->reports().size(), 1u);
    EXPECT_EQ(f.model->kits().size(), 2u);

    f.service->failures["fetchReports"] = std::make_exception_ptr(ChannelsError(ChannelsError::Kind::network));
    f.model->load();
    f.settle();
    EXPECT_EQ(f.model->phase(), ChannelsLoadPhase::failed);
    EXPECT_EQ(f.model->reports().size(), 1u) << "what was listed stays";
}

TEST(ChannelReports, AnOlderLoadsAnswerNeverOverwritesANewerOne)
{
    ReportsFixture f;
    f.build();
    f.service->reports = { ChannelReport { .id = "old" } };
    f.model->load();
    f.model->load();
    // The second load runs first and lists the newer rows; the first one answers after it.
    f.service->reports = { ChannelReport { .id = "new" } };
    f.executor->runNewest();
    f.drainMain();
    ASSERT_EQ(f.model->reports().size(), 1u);
    EXPECT_EQ(f.model->reports()[0].id, "new");
    f.service->reports = { ChannelReport { .id = "old" } };
    f.settle();
    EXPECT_EQ(f.model->reports()[0].id, "new");
}

TEST(ChannelReports, AGenerationClosesTheCardBeforeTheReloadAndEndsAfterIt)
{
    ReportsFixture f;
    f.service->kits = { reportsKit("k1") };
    f.build({}, { reportsKit("k1") });
    f.model->generator().toggleGenerate();
    EXPECT_TRUE(f.model->generator().showingGenerateForm());
    f.model->generator().selectPeriod(ReportPeriodOption::lastWeek);
    f.model->generator().generateSelected();
    EXPECT_TRUE(f.model->generator().isGenerating());
    // The compose and the backend call run; the answer reaches the UI thread.
    ASSERT_TRUE(f.executor->runNext());
    f.drainMain();
    EXPECT_FALSE(f.model->generator().showingGenerateForm()) << "the card closes before the reload";
    EXPECT_TRUE(f.model->generator().isGenerating()) << "until the reload ends";
    f.service->reports = { ChannelReport { .id = "r-k1", .title = "Weekly sync — Week 50, 2026" } };
    f.settle();
    EXPECT_FALSE(f.model->generator().isGenerating());
    EXPECT_EQ(f.model->reports().size(), 1u) << "the new report came with the reload";
    ASSERT_EQ(f.composed.size(), 1u);
    EXPECT_EQ(f.composed[0], std::tuple(std::string("k1"), std::string("2026-W50"), std::string("Week 50, 2026")));
    ASSERT_EQ(f.service->generated.size(), 1u);
    EXPECT_EQ(f.service->generated[0][1], "2026-W50");
}

TEST(ChannelReports, ThisWeekIsTheWeekOfTheMomentOfGeneratingNotOfTheTabsMaking)
{
    ReportsFixture f;
    f.build({}, { reportsKit("k1") });
    // The tab was made on Tuesday 15 December; it is generated from eight days later.
    f.clock->advance(std::chrono::hours(24 * 8));
    f.model->generator().generateSelected();
    f.settle();
    ASSERT_EQ(f.composed.size(), 1u);
    EXPECT_EQ(std::get<1>(f.composed[0]), "2026-W52");
    EXPECT_EQ(std::get<2>(f.composed[0]), "Week 52, 2026");
}

TEST(ChannelReports, AFailedGenerationKeepsTheCardWithItsKitAndPeriod)
{
    struct Case {
        const char* name;
        bool composes;
        bool backendFails;
        std::vector<std::string> calls;
    };
    for (const auto& c : std::vector<Case> {
             { "the compose answers nothing", false, false, {} },
             { "the backend refuses", true, true, { "generateReport:k2" } },
         }) {
        SCOPED_TRACE(c.name);
        ReportsFixture f;
        f.build({}, { reportsKit("k1"), reportsKit("k2") });
        f.composes = c.composes;
        if (c.backendFails) {
            f.service->failures["generateReport:k2"] = std::make_exception_ptr(ChannelsError::server("no"));
        }
        f.model->generator().toggleGenerate();
        f.model->generator().selectKit("k2");
        f.model->generator().selectPeriod(ReportPeriodOption::thisMonth);
        f.model->generator().generateSelected();
        f.settle();
        EXPECT_EQ(f.service->takeCalls(), c.calls);
        EXPECT_EQ(f.model->generator().error(), "Couldn't generate the report.");
        EXPECT_FALSE(f.model->generator().isGenerating());
        EXPECT_TRUE(f.model->generator().showingGenerateForm());
        EXPECT_EQ(f.model->generator().selectedKitID(), "k2");
        EXPECT_EQ(f.model->generator().selectedPeriod(), ReportPeriodOption::thisMonth);
        f.model->generator().selectPeriod(ReportPeriodOption::lastMonth);
        EXPECT_EQ(f.model->generator().error(), std::nullopt) << "a new choice clears the error";
    }
}

TEST(ChannelReports, WithoutAServiceOrAnEnabledKitNothingHappens)
{
    ReportsFixture f;
    f.build({}, { reportsKit("k1", false) });
    f.model->generator().generateSelected();
    EXPECT_FALSE(f.model->generator().isGenerating());
    EXPECT_TRUE(f.composed.empty());
    f.build({}, { reportsKit("k1") }, false);
    f.model->load();
    f.model->generator().generateSelected();
    f.settle();
    EXPECT_TRUE(f.service->takeCalls().empty());
    EXPECT_TRUE(f.composed.empty());
    EXPECT_EQ(f.model->phase(), ChannelsLoadPhase::loaded);
}

TEST(ChannelReports, AKitDisabledLaterIsReplacedWhenTheCardOpens)
{
    ReportsFixture f;
    f.service->kits = { reportsKit("k1", false), reportsKit("k2") };
    f.build({}, { reportsKit("k1"), reportsKit("k2") });
    EXPECT_EQ(f.model->generator().selectedKitID(), "k1");
    f.model->load();
    f.settle();
    EXPECT_EQ(f.model->generator().selectedKitID(), "k2");
    f.model->generator().selectKit("k1");
    f.model->generator().toggleGenerate();
    EXPECT_EQ(f.model->generator().selectedKitID(), "k2");
}

} // namespace
