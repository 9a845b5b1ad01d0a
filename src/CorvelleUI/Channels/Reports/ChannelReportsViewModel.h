#pragma once

#include <QObject>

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

// The periods a report can be made for, in their order.
enum class ReportPeriodOption { thisWeek, lastWeek, thisMonth, lastMonth };
std::string toString(ReportPeriodOption option);
std::optional<ReportPeriodOption> reportPeriodOptionFromString(std::string_view text);

// The reports tab: the channel's posted reports, its report kits and the card that makes a new
// report. Made by its channel page, which wires the providers right after; it starts idle and
// loads when its view starts it. UI thread.
class ChannelReportsViewModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(int phase READ phaseValue NOTIFY phaseChanged)

public:
    // (kit, period key, period label) → (title, body), none when no report can be made. Blocks:
    // called off the UI thread.
    using ComposeProvider = std::function<std::optional<std::pair<std::string, std::string>>(
        const ChannelsKit::ReportKit&, const std::string& periodKey, const std::string& periodLabel)>;

    ChannelReportsViewModel(ChannelsKit::Channel channel, std::shared_ptr<ChannelsKit::ChannelsService> service,
        Support::Date referenceNow, Support::Calendar calendar);

    // Set by the page.
    ComposeProvider composeProvider;
    std::function<std::optional<ChannelMemberDisplay>(const std::string& userID)> displayProvider;
    std::function<std::optional<std::string>()> myUserIDProvider;

    const ChannelsKit::Channel& channel() const { return channel_; }
    const std::shared_ptr<ChannelsKit::ChannelsService>& service() const { return service_; }
    Support::Date referenceNow() const { return referenceNow_; }
    const Support::Calendar& calendar() const { return calendar_; }
    const std::vector<ChannelsKit::ChannelReport>& reports() const { return reports_; }
    const std::vector<ChannelsKit::ReportKit>& kits() const { return kits_; }
    ChannelsLoadPhase phase() const { return phase_; }
    const std::optional<ChannelsKit::ChannelReport>& openReport() const { return openReport_; }
    bool showingGenerateForm() const { return showingGenerateForm_; }
    const std::optional<std::string>& selectedKitID() const { return selectedKitID_; }
    ReportPeriodOption selectedPeriod() const { return selectedPeriod_; }
    bool isGenerating() const { return isGenerating_; }
    const std::optional<std::string>& error() const { return error_; }
    bool hasLoaded() const { return hasLoaded_; }

Q_SIGNALS:
    void phaseChanged();

private:
    int phaseValue() const { return static_cast<int>(phase_); }

    ChannelsKit::Channel channel_;
    std::shared_ptr<ChannelsKit::ChannelsService> service_;
    Support::Date referenceNow_;
    Support::Calendar calendar_;
    std::vector<ChannelsKit::ChannelReport> reports_;
    std::vector<ChannelsKit::ReportKit> kits_;
    ChannelsLoadPhase phase_ = ChannelsLoadPhase::idle;
    std::optional<ChannelsKit::ChannelReport> openReport_;
    bool showingGenerateForm_ = false;
    std::optional<std::string> selectedKitID_;
    ReportPeriodOption selectedPeriod_ = ReportPeriodOption::thisWeek;
    bool isGenerating_ = false;
    std::optional<std::string> error_;
    bool hasLoaded_ = false;
};

} // namespace CorvelleUI
