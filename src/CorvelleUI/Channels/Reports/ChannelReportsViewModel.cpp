#include "CorvelleUI/Channels/Reports/ChannelReportsViewModel.h"

#include <algorithm>
#include <array>

#include "ChannelsKit/RoutinePeriod.h"
#include "CorvelleUI/Channels/Reports/ChannelReportGenerator.h"
#include "CorvelleUI/Channels/ChannelContext.h"
#include "CorvelleUI/Channels/ChannelMentions.h"
#include "CorvelleUI/Kit/HubListModel.h"
#include "Support/AsyncFlow.h"
#include "Support/Clock.h"
#include "Support/Text.h"

namespace CorvelleUI {

using Support::attempt;
using Support::Outcome;
using ChannelsKit::ChannelReport;
using ChannelsKit::ReportKit;

namespace {

constexpr std::array<std::string_view, 4> channelReportsPeriodTexts = { "thisWeek", "lastWeek", "thisMonth", "lastMonth" };
constexpr std::array<std::string_view, 4> channelReportsPeriodTitles = { "This week", "Last week", "This month", "Last month" };

ChannelsKit::RoutineKind channelReportsKind(ReportPeriodOption option)
{
    return option == ReportPeriodOption::thisWeek || option == ReportPeriodOption::lastWeek ? ChannelsKit::RoutineKind::weekly
                                                                                          : ChannelsKit::RoutineKind::monthly;
}

QString channelReportsText(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

std::string toString(ReportPeriodOption option)
{
    return std::string(channelReportsPeriodTexts[static_cast<std::size_t>(option)]);
}

std::optional<ReportPeriodOption> reportPeriodOptionFromString(std::string_view text)
{
    for (std::size_t i = 0; i < channelReportsPeriodTexts.size(); ++i) {
        if (channelReportsPeriodTexts[i] == text) {
            return static_cast<ReportPeriodOption>(i);
        }
    }
    return std::nullopt;
}

std::string title(ReportPeriodOption option)
{
    return std::string(channelReportsPeriodTitles[static_cast<std::size_t>(option)]);
}

std::string periodKey(ReportPeriodOption option, Support::Date now)
{
    const auto kind = channelReportsKind(option);
    return option == ReportPeriodOption::thisWeek || option == ReportPeriodOption::thisMonth
        ? ChannelsKit::RoutinePeriod::key(kind, now)
        : ChannelsKit::RoutinePeriod::previousKey(kind, now);
}

std::string periodLabel(ReportPeriodOption option, Support::Date now)
{
    return ChannelsKit::RoutinePeriod::label(channelReportsKind(option), periodKey(option, now));
}

ChannelReportsViewModel::ChannelReportsViewModel(ChannelContext& context, Support::Date referenceNow,
    Support::Calendar calendar, std::vector<ChannelReport> reports, std::vector<ReportKit> kits)
    : context_(context)
    , referenceNow_(referenceNow)
    , calendar_(calendar)
    , reports_(std::move(reports))
    , kits_(std::move(kits))
    , reportRows_(new HubListModel({ "reportID", "title", "kitName", "periodText", "restricted", "audience", "accessibleLabel" }, this))
    , generator_(new ChannelReportGenerator(*this))
{
    if (!reports_.empty() || !kits_.empty()) {
        phase_ = ChannelsLoadPhase::loaded;
        hasLoaded_ = true;
    }
    refreshRows();
}

const ChannelsKit::Channel& ChannelReportsViewModel::channel() const
{
    return context_.channel();
}

const std::shared_ptr<ChannelsKit::ChannelsService>& ChannelReportsViewModel::service() const
{
    return context_.service();
}

const ChannelRuntime& ChannelReportsViewModel::runtime() const
{
    return context_.runtime();
}

Support::Date ChannelReportsViewModel::now() const
{
    return runtime().clock ? runtime().clock->now() : Support::Date::now();
}

void ChannelReportsViewModel::setPhase(ChannelsLoadPhase phase)
{
    if (phase != phase_) {
        phase_ = phase;
        Q_EMIT phaseChanged();
    }
}

std::string ChannelReportsViewModel::kitName(const ChannelReport& report) const
{
    if (report.kitID) {
        const auto found = std::find_if(kits_.begin(), kits_.end(), [&](const ReportKit& kit) { return kit.id == *report.kitID; });
        if (found != kits_.end()) {
            return found->name;
        }
    }
    return defaultKitName;
}

std::string ChannelReportsViewModel::displayTitle(const ChannelReport& report)
{
    const auto trimmed = Support::Text::trimmed(report.title.value_or(std::string()));
    return trimmed.empty() ? std::string(untitledTitle) : trimmed;
}

std::string ChannelReportsViewModel::periodText(const ChannelReport& report)
{
    const auto trimmed = Support::Text::trimmed(report.periodLabel.value_or(std::string()));
    return trimmed.empty() ? std::string(adHocLabel) : trimmed;
}

bool ChannelReportsViewModel::isRestricted(const ChannelReport& report)
{
    return report.visibility != "channel";
}

std::string ChannelReportsViewModel::audienceText(std::string_view visibility)
{
    if (visibility == "channel") {
        return "Everyone in channel";
    }
    if (visibility == "owner_admins") {
        return "Person + admins";
    }
    if (visibility == "custom") {
        return "Custom people…";
    }
    return "Admins only";
}

std::string ChannelReportsViewModel::rowAccessibilityLabel(const ChannelReport& report) const
{
    return displayTitle(report) + ", " + kitName(report) + ", " + periodText(report) + ", " + audienceText(report.visibility);
}

void ChannelReportsViewModel::refreshRows()
{
    QList<HubListRow> rows;
    for (const auto& report : reports_) {
        rows.append({ channelReportsText(report.id),
            { channelReportsText(report.id), channelReportsText(displayTitle(report)), channelReportsText(kitName(report)),
                channelReportsText(periodText(report)), isRestricted(report),
                channelReportsText(audienceText(report.visibility)), channelReportsText(rowAccessibilityLabel(report)) } });
    }
    reportRows_->setRows(std::move(rows));
    generator_->refreshKitRows();
    Q_EMIT reportsChanged();
}

QObject* ChannelReportsViewModel::generatorObject() const
{
    return generator_;
}

void ChannelReportsViewModel::loadThen(std::function<void()> done)
{
    if (!context_.service() || !runtime().executor || !runtime().mainQueue) {
        return;
    }
    if (reports_.empty() && kits_.empty()) {
        setPhase(ChannelsLoadPhase::loading);
    }
    const auto generation = ++loadGeneration_;
    struct Fetched {
        Outcome<std::vector<ChannelReport>> reports;
        std::optional<Outcome<std::vector<ReportKit>>> kits;
    };
    const Support::AsyncFlow flow(runtime().executor, runtime().mainQueue);
    flow.runWeakly(weak_from_this(),
        [service = context_.service(), channelID = context_.channel().id](std::stop_token stop) {
            Fetched fetched;
            fetched.reports = attempt([&] { return service->fetchReports(channelID, stop); });
            // The kits are asked for only once the reports came.
            if (fetched.reports.ok()) {
                fetched.kits = attempt([&] { return service->listReportKits(channelID, stop); });
            }
            return fetched;
        },
        [generation, done = std::move(done)](ChannelReportsViewModel& self, Fetched fetched) {
            // A load begun after this one has the newer lists.
            if (generation != self.loadGeneration_) {
                return;
            }
            if (!fetched.reports.ok()) {
                self.setPhase(ChannelsLoadPhase::failed);
            } else {
                self.reports_ = std::move(*fetched.reports.value);
                if (fetched.kits && fetched.kits->ok()) {
                    self.kits_ = std::move(*fetched.kits->value);
                    self.generator_->reconcileSelectedKit();
                }
                self.hasLoaded_ = true;
                self.refreshRows();
                self.setPhase(ChannelsLoadPhase::loaded);
                if (self.openReport_) {
                    Q_EMIT self.openReportChanged();
                }
            }
            if (done) {
                done();
            }
        });
}

void ChannelReportsViewModel::open(const QString& reportID)
{
    const auto id = reportID.toStdString();
    const auto found = std::find_if(reports_.begin(), reports_.end(), [&](const ChannelReport& report) { return report.id == id; });
    if (found != reports_.end()) {
        open(*found);
    }
}

void ChannelReportsViewModel::open(const ChannelReport& report)
{
    openReport_ = report;
    Q_EMIT openReportChanged();
}

void ChannelReportsViewModel::closeReport()
{
    if (openReport_) {
        openReport_.reset();
        Q_EMIT openReportChanged();
    }
}

QVariantMap ChannelReportsViewModel::openReportDetail() const
{
    if (!openReport_) {
        return {};
    }
    const auto& report = *openReport_;
    return {
        { QStringLiteral("title"), channelReportsText(displayTitle(report)) },
        { QStringLiteral("kitName"), channelReportsText(kitName(report)) },
        { QStringLiteral("periodText"), channelReportsText(periodText(report)) },
        { QStringLiteral("audience"), channelReportsText(audienceText(report.visibility)) },
        { QStringLiteral("restricted"), isRestricted(report) },
        { QStringLiteral("body"), channelReportsText(report.body.value_or(std::string())) },
        { QStringLiteral("author"), channelReportsText(authorText(report)) },
    };
}

std::string ChannelReportsViewModel::authorText(const ChannelsKit::ChannelReport& report) const
{
    const auto display
        = displayProvider && report.generatedBy ? displayProvider(*report.generatedBy) : std::nullopt;
    return ChannelMentions::writtenBy(report.generatedBy, myUserIDProvider ? myUserIDProvider() : std::nullopt,
        display ? display->email : std::nullopt);
}

QObject* ChannelReportsViewModel::reportRows() const
{
    return reportRows_;
}

} // namespace CorvelleUI
