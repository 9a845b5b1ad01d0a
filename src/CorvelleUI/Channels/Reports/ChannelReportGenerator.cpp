#include "CorvelleUI/Channels/Reports/ChannelReportGenerator.h"

#include <algorithm>
#include <iterator>

#include "CorvelleUI/Kit/HubListModel.h"
#include "Support/AsyncFlow.h"

namespace CorvelleUI {

using Support::attempt;
using ChannelsKit::ReportKit;

ChannelReportGenerator::ChannelReportGenerator(ChannelReportsViewModel& reports)
    : QObject(&reports)
    , reports_(reports)
    , kitRows_(new HubListModel({ "kitID", "name", "audience", "selected" }, this))
{
    if (const auto first = selectedKit()) {
        selectedKitID_ = first->id;
    }
}

void ChannelReportGenerator::refreshKitRows()
{
    QList<HubListRow> rows;
    const auto selected = selectedKit();
    for (const auto& kit : enabledKits()) {
        rows.append({ QString::fromStdString(kit.id),
            { QString::fromStdString(kit.id), QString::fromStdString(kit.name),
                QString::fromStdString(ChannelReportsViewModel::audienceText(kit.visibility)),
                selected && selected->id == kit.id } });
    }
    kitRows_->setRows(std::move(rows));
    Q_EMIT kitsChanged();
}

std::vector<ReportKit> ChannelReportGenerator::enabledKits() const
{
    std::vector<ReportKit> enabled;
    std::copy_if(reports_.kits().begin(), reports_.kits().end(), std::back_inserter(enabled),
        [](const ReportKit& kit) { return kit.enabled; });
    return enabled;
}

std::optional<ReportKit> ChannelReportGenerator::selectedKit() const
{
    const auto enabled = enabledKits();
    if (enabled.empty()) {
        return std::nullopt;
    }
    const auto found = std::find_if(enabled.begin(), enabled.end(),
        [&](const ReportKit& kit) { return selectedKitID_ && kit.id == *selectedKitID_; });
    return found != enabled.end() ? *found : enabled.front();
}

void ChannelReportGenerator::reconcileSelectedKit()
{
    const auto enabled = enabledKits();
    const bool held = selectedKitID_
        && std::any_of(enabled.begin(), enabled.end(), [&](const ReportKit& kit) { return kit.id == *selectedKitID_; });
    if (!held) {
        selectedKitID_ = enabled.empty() ? std::nullopt : std::optional(enabled.front().id);
        refreshKitRows();
        Q_EMIT generateChanged();
    }
}

void ChannelReportGenerator::toggleGenerate()
{
    if (!showingGenerateForm_) {
        error_.reset();
        reconcileSelectedKit();
        showingGenerateForm_ = true;
    } else {
        showingGenerateForm_ = false;
        error_.reset();
    }
    Q_EMIT generateChanged();
}

void ChannelReportGenerator::cancelGenerate()
{
    showingGenerateForm_ = false;
    error_.reset();
    Q_EMIT generateChanged();
}

void ChannelReportGenerator::selectKit(const QString& kitID)
{
    selectedKitID_ = kitID.toStdString();
    error_.reset();
    refreshKitRows();
    Q_EMIT generateChanged();
}

void ChannelReportGenerator::selectPeriod(ReportPeriodOption period)
{
    selectedPeriod_ = period;
    error_.reset();
    Q_EMIT generateChanged();
}

void ChannelReportGenerator::selectPeriodKey(const QString& key)
{
    if (const auto period = reportPeriodOptionFromString(key.toStdString())) {
        selectPeriod(*period);
    }
}

QVariantList ChannelReportGenerator::periods()
{
    QVariantList list;
    for (const auto option : { ReportPeriodOption::thisWeek, ReportPeriodOption::lastWeek,
             ReportPeriodOption::thisMonth, ReportPeriodOption::lastMonth }) {
        list.append(QVariantMap { { QStringLiteral("key"), QString::fromStdString(toString(option)) },
            { QStringLiteral("title"), QString::fromStdString(title(option)) } });
    }
    return list;
}

QObject* ChannelReportGenerator::kitRows() const
{
    return kitRows_;
}

void ChannelReportGenerator::generateSelected()
{
    const auto kit = selectedKit();
    if (!kit) {
        return;
    }
    // The period of the moment of generating: a tab opened last week still makes this week's.
    const auto moment = reports_.now();
    generate(*kit, periodKey(selectedPeriod_, moment), periodLabel(selectedPeriod_, moment));
}

void ChannelReportGenerator::generate(const ReportKit& kit, const std::string& key, const std::string& label)
{
    const auto& runtime = reports_.runtime();
    if (!reports_.service() || !runtime.executor || !runtime.mainQueue) {
        return;
    }
    isGenerating_ = true;
    error_.reset();
    Q_EMIT generateChanged();
    auto compose = reports_.composeProvider ? reports_.composeProvider() : ChannelReportsViewModel::Compose();
    if (!compose) {
        isGenerating_ = false;
        error_ = generateFailedText;
        Q_EMIT generateChanged();
        return;
    }
    const Support::AsyncFlow flow(runtime.executor, runtime.mainQueue);
    flow.runWeakly(
        reports_.weak_from_this(),
        [service = reports_.service(), compose = std::move(compose), kit, key, label](std::stop_token stop) {
            const auto composed = compose(kit, key, label);
            if (!composed) {
                return false;
            }
            return attempt([&] {
                return service->generateReport(kit.id, key, label, composed->first, composed->second, stop);
            }).ok();
        },
        [](ChannelReportsViewModel& self, bool generated) { self.generator().finish(generated); });
}

void ChannelReportGenerator::finish(bool generated)
{
    if (!generated) {
        // The card stays open with its kit and period for another try.
        isGenerating_ = false;
        error_ = generateFailedText;
        Q_EMIT generateChanged();
        return;
    }
    // The new report comes with the reload, in the server's order.
    showingGenerateForm_ = false;
    Q_EMIT generateChanged();
    reports_.loadThen([weak = reports_.weak_from_this()] {
        if (const auto model = weak.lock()) {
            auto& generator = model->generator();
            generator.isGenerating_ = false;
            Q_EMIT generator.generateChanged();
        }
    });
}

} // namespace CorvelleUI
