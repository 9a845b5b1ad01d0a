#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ChannelsKit/ChannelsService.h"
#include "ChannelsKit/ReportRows.h"
#include "CorvelleUI/Channels/ChannelPageTypes.h"
#include "Support/Date.h"

namespace CorvelleUI {

class ChannelContext;
class ChannelReportGenerator;
class HubListModel;

// The periods a report can be made for, in their order.
class ReportPeriods {
    Q_GADGET
public:
    enum class ReportPeriodOption { thisWeek, lastWeek, thisMonth, lastMonth };
    Q_ENUM(ReportPeriodOption)
};
using ReportPeriodOption = ReportPeriods::ReportPeriodOption;
std::string toString(ReportPeriodOption option);
std::optional<ReportPeriodOption> reportPeriodOptionFromString(std::string_view text);
// "This week", "Last week", "This month", "Last month".
std::string title(ReportPeriodOption option);
// The period's key and label ("2026-W51", "Week 51, 2026"; "2026-11", "November 2026") for the
// moment `now`, in the ISO calendar on UTC.
std::string periodKey(ReportPeriodOption option, Support::Date now);
std::string periodLabel(ReportPeriodOption option, Support::Date now);

// The reports tab: the channel's posted reports, its report kits and the card that makes a new
// report. Made by its channel page over the page's channel context (which must outlive it), which
// wires the providers right after; it starts idle and loads when its view starts it. The backend and the compose provider are called
// on the executor, never on the UI thread; the state lives on the UI thread.
class ChannelReportsViewModel final : public QObject, public std::enable_shared_from_this<ChannelReportsViewModel> {
    Q_OBJECT
    Q_PROPERTY(int phase READ phaseValue NOTIFY phaseChanged)
    // A report fetch has worked once: the tab loads on appearing only until then.
    Q_PROPERTY(bool hasLoadedOnce READ hasLoaded NOTIFY phaseChanged)
    // The posted reports, newest first: { reportID, title, kitName, periodText, restricted,
    // audience, accessibleLabel }.
    Q_PROPERTY(QObject* reportRows READ reportRows CONSTANT)
    Q_PROPERTY(bool hasOpenReport READ hasOpenReport NOTIFY openReportChanged)
    // { title, kitName, periodText, audience, restricted, body }.
    Q_PROPERTY(QVariantMap openReportDetail READ openReportDetail NOTIFY openReportChanged)
    // The card that makes a new report.
    Q_PROPERTY(QObject* generator READ generatorObject CONSTANT)

public:
    // The copy of the reports screens.
    static constexpr const char* emptyText = "No reports yet — generate one or set a schedule.";
    static constexpr const char* noKitsText = "Ask an admin to set up a report type.";
    static constexpr const char* loadFailedText = "Couldn't load reports.";
    static constexpr const char* untitledTitle = "Untitled report";
    static constexpr const char* defaultKitName = "Report";
    static constexpr const char* adHocLabel = "Ad-hoc";

    // (kit, period key, period label) → (title, body), none when no report can be made. Blocks:
    // called off the UI thread.
    using Compose = std::function<std::optional<std::pair<std::string, std::string>>(
        const ChannelsKit::ReportKit&, const std::string& periodKey, const std::string& periodLabel)>;
    // Called on the UI thread as a generation starts: the composition with what the page knows
    // then (the channel's policy, the members' names), so the worker that runs it never waits on
    // the UI thread; none once the page is gone.
    using ComposeProvider = std::function<Compose()>;

    ChannelReportsViewModel(ChannelContext& context, Support::Date referenceNow, Support::Calendar calendar, std::vector<ChannelsKit::ChannelReport> reports = {},
        std::vector<ChannelsKit::ReportKit> kits = {});

    // Set by the page.
    ComposeProvider composeProvider;
    std::function<std::optional<ChannelMemberDisplay>(const std::string& userID)> displayProvider;
    std::function<std::optional<std::string>()> myUserIDProvider;
    const ChannelsKit::Channel& channel() const;
    const std::shared_ptr<ChannelsKit::ChannelsService>& service() const;
    // The executor, the UI thread's queue and the clock a generation reads its period from (the
    // system's when none).
    const ChannelRuntime& runtime() const;
    Support::Date referenceNow() const { return referenceNow_; }
    const Support::Calendar& calendar() const { return calendar_; }
    const std::vector<ChannelsKit::ChannelReport>& reports() const { return reports_; }
    const std::vector<ChannelsKit::ReportKit>& kits() const { return kits_; }
    ChannelsLoadPhase phase() const { return phase_; }
    const std::optional<ChannelsKit::ChannelReport>& openReport() const { return openReport_; }
    bool hasLoaded() const { return hasLoaded_; }
    ChannelReportGenerator& generator() const { return *generator_; }
    // The clock a generation reads its period from: the runtime's, else the system's.
    Support::Date now() const;

    std::string kitName(const ChannelsKit::ChannelReport& report) const;
    // Who wrote the report: "Written by " and the member whose program generated it (any member
    // may), "you" for the user; empty when the row names no one.
    std::string authorText(const ChannelsKit::ChannelReport& report) const;
    static std::string displayTitle(const ChannelsKit::ChannelReport& report);
    static std::string periodText(const ChannelsKit::ChannelReport& report);
    static bool isRestricted(const ChannelsKit::ChannelReport& report);
    // "Everyone in channel", "Admins only", "Person + admins", "Custom people…"; any other
    // visibility reads as admins only.
    static std::string audienceText(std::string_view visibility);
    std::string rowAccessibilityLabel(const ChannelsKit::ChannelReport& report) const;

    // Lists the reports, then the kits; a load begun later wins. `done` runs on the UI thread
    // after this load's answer (not for a superseded one).
    Q_INVOKABLE void load() { loadThen({}); }
    void loadThen(std::function<void()> done);
    Q_INVOKABLE void open(const QString& reportID);
    void open(const ChannelsKit::ChannelReport& report);
    Q_INVOKABLE void closeReport();

    QObject* reportRows() const;
    bool hasOpenReport() const { return openReport_.has_value(); }
    QVariantMap openReportDetail() const;

Q_SIGNALS:
    void phaseChanged();
    void reportsChanged();
    void openReportChanged();

private:
    int phaseValue() const { return static_cast<int>(phase_); }
    void setPhase(ChannelsLoadPhase phase);
    void refreshRows();
    QObject* generatorObject() const;

    ChannelContext& context_;
    Support::Date referenceNow_;
    Support::Calendar calendar_;
    std::vector<ChannelsKit::ChannelReport> reports_;
    std::vector<ChannelsKit::ReportKit> kits_;
    ChannelsLoadPhase phase_ = ChannelsLoadPhase::idle;
    std::optional<ChannelsKit::ChannelReport> openReport_;
    bool hasLoaded_ = false;
    std::uint64_t loadGeneration_ = 0;
    HubListModel* reportRows_;
    ChannelReportGenerator* generator_;
};

} // namespace CorvelleUI
