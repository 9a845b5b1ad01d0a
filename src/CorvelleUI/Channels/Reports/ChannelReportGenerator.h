#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

#include <optional>
#include <string>
#include <vector>

#include "ChannelsKit/ReportRows.h"
#include "CorvelleUI/Channels/Reports/ChannelReportsViewModel.h"

namespace CorvelleUI {

class HubListModel;

// The reports tab's generate card: whether it is open, the kit and period chosen, a generation
// running and its failure. Owned by its reports model, which lists the kits; a generation that
// worked reloads that model's reports. State lives on the UI thread.
class ChannelReportGenerator final : public QObject {
    Q_OBJECT
    // The enabled kits: { kitID, name, audience, selected }.
    Q_PROPERTY(QObject* kitRows READ kitRows CONSTANT)
    Q_PROPERTY(bool hasEnabledKits READ hasEnabledKits NOTIFY kitsChanged)
    Q_PROPERTY(bool showingGenerate READ showingGenerateForm NOTIFY generateChanged)
    Q_PROPERTY(QString selectedPeriod READ selectedPeriodText NOTIFY generateChanged)
    Q_PROPERTY(bool isGenerating READ isGenerating NOTIFY generateChanged)
    Q_PROPERTY(QString generateError READ generateErrorText NOTIFY generateChanged)
    // The four periods: { key, title }.
    Q_PROPERTY(QVariantList periods READ periods CONSTANT)

public:
    static constexpr const char* generateFailedText = "Couldn't generate the report.";

    explicit ChannelReportGenerator(ChannelReportsViewModel& reports);

    bool showingGenerateForm() const { return showingGenerateForm_; }
    const std::optional<std::string>& selectedKitID() const { return selectedKitID_; }
    ReportPeriodOption selectedPeriod() const { return selectedPeriod_; }
    bool isGenerating() const { return isGenerating_; }
    const std::optional<std::string>& error() const { return error_; }

    std::vector<ChannelsKit::ReportKit> enabledKits() const;
    bool hasEnabledKits() const { return !enabledKits().empty(); }
    // The chosen kit while it is enabled, else the first enabled one.
    std::optional<ChannelsKit::ReportKit> selectedKit() const;
    // The kits were listed again: a choice no longer enabled moves to the first enabled kit.
    void reconcileSelectedKit();
    // The kits changed: their rows follow.
    void refreshKitRows();

    Q_INVOKABLE void toggleGenerate();
    Q_INVOKABLE void cancelGenerate();
    Q_INVOKABLE void selectKit(const QString& kitID);
    void selectPeriod(ReportPeriodOption period);
    Q_INVOKABLE void selectPeriodKey(const QString& key);
    // The selected kit for the selected period, the period read from the clock now.
    Q_INVOKABLE void generateSelected();
    void generate(const ChannelsKit::ReportKit& kit, const std::string& periodKey, const std::string& periodLabel);

    QObject* kitRows() const;
    static QVariantList periods();

Q_SIGNALS:
    void kitsChanged();
    void generateChanged();

private:
    QString selectedPeriodText() const { return QString::fromStdString(toString(selectedPeriod_)); }
    QString generateErrorText() const { return QString::fromStdString(error_.value_or(std::string())); }
    // A generation's answer, on the UI thread.
    void finish(bool generated);

    ChannelReportsViewModel& reports_;
    bool showingGenerateForm_ = false;
    std::optional<std::string> selectedKitID_;
    ReportPeriodOption selectedPeriod_ = ReportPeriodOption::thisWeek;
    bool isGenerating_ = false;
    std::optional<std::string> error_;
    HubListModel* kitRows_;
};

} // namespace CorvelleUI
