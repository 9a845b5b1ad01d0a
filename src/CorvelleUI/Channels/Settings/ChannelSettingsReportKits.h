#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChannelsKit/ChannelPlaybookTemplates.h"
#include "ChannelsKit/ReportRows.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsEditors.h"
#include "CorvelleUI/Kit/HubListModel.h"

namespace CorvelleUI {

class ChannelSettingsViewModel;

// The report types editor of the channel's settings: the open report-type draft, its save,
// instructions imported into it, and deletion after a confirmation. The report-type list, and its
// rows, stay with the settings model, which loads them.
//
// UI thread. Owned by its settings model; an operation once started finishes even when the view
// has gone (the settings model's flow keeps that model, and so this editor, alive).
class ChannelSettingsReportKits final : public QObject {
    Q_OBJECT
    // The list; each row's id is the report type's id.
    Q_PROPERTY(CorvelleUI::HubListModel* reportKitRows READ reportKitRows CONSTANT)
    // The open editor (its `open` false while none is).
    Q_PROPERTY(CorvelleUI::ReportKitEditor* reportKitEditor READ reportKitEditor CONSTANT)
    Q_PROPERTY(bool isSavingReportKit READ isSavingReportKit NOTIFY isSavingReportKitChanged)
    Q_PROPERTY(QString reportKitError READ reportKitErrorText NOTIFY reportKitErrorChanged)
    Q_PROPERTY(QString deletingReportKitID READ deletingReportKitIDText NOTIFY deletingReportKitIDChanged)
    Q_PROPERTY(QString confirmingDeleteReportKitID READ confirmingDeleteReportKitIDText NOTIFY
            confirmingDeleteReportKitIDChanged)
    Q_PROPERTY(QString reportImportNotice READ reportImportNoticeText NOTIFY reportImportNoticeChanged)
    Q_PROPERTY(QString reportImportError READ reportImportErrorText NOTIFY reportImportErrorChanged)

public:
    explicit ChannelSettingsReportKits(ChannelSettingsViewModel& settings);
    ~ChannelSettingsReportKits() override;

    // The list as loaded, or as the user's own change left it.
    const std::vector<ChannelsKit::ReportKit>& reportKits() const { return reportKits_; }
    HubListModel* reportKitRows() const { return reportKitRows_.get(); }
    // Stores a list the user's own change produced, raising its version first.
    void changeReportKits(std::vector<ChannelsKit::ReportKit> rows);
    // For the settings model's load: the version each local change raises, and a loaded list
    // stored (applied only while that version held).
    std::uint64_t listVersion() const { return listVersion_; }
    void setReportKits(std::vector<ChannelsKit::ReportKit> rows);

    const std::optional<ReportKitDraft>& reportKitDraft() const { return reportKitDraft_; }
    bool isSavingReportKit() const { return isSavingReportKit_; }
    const std::optional<std::string>& reportKitError() const { return reportKitError_; }
    const std::optional<std::string>& deletingReportKitID() const { return deletingReportKitID_; }
    const std::optional<std::string>& confirmingDeleteReportKitID() const { return confirmingDeleteReportKitID_; }
    const std::optional<std::string>& reportImportNotice() const { return reportImportNotice_; }
    const std::optional<std::string>& reportImportError() const { return reportImportError_; }
    ReportKitEditor* reportKitEditor() const { return reportKitEditor_.get(); }
    void editReportKit(const ChannelsKit::ReportKit& kit);
    void setReportKitSubject(std::optional<std::string> userID);
    void applyReportTemplate(const ChannelsKit::PlaybookTemplate& playbookTemplate);
    void requestDeleteReportKit(const ChannelsKit::ReportKit& kit);
    void deleteReportKit(const ChannelsKit::ReportKit& kit);
    // The text, cut to 12,000 user-perceived characters, replaces the open draft's instructions;
    // the notice says when it was cut.
    void applyImportedReportInstructions(const std::string& text);

    // For the settings model's document import: which editor an import was chosen for, the open
    // draft's instructions replaced, and the import's outcome shown.
    std::uint64_t editorGeneration() const { return editorGeneration_; }
    void setImportedInstructions(std::string text);
    void setImportOutcome(std::optional<std::string> notice, std::optional<std::string> error);

    Q_INVOKABLE void startNewReportKit();
    Q_INVOKABLE void editReportKit(const QString& kitID);
    Q_INVOKABLE void cancelReportKitEdit();
    // Saves the open draft when it has a name; only the editor the save was made from closes.
    Q_INVOKABLE void saveReportKit();
    Q_INVOKABLE void requestDeleteReportKit(const QString& kitID);
    Q_INVOKABLE void cancelDeleteReportKit();
    Q_INVOKABLE void deleteReportKit(const QString& kitID);
    Q_INVOKABLE void applyReportTemplate(const QString& templateID);
    // A chosen document read into the open draft's instructions: a local regular file, read off
    // the UI thread; dropped when that editor closed or another took its place.
    Q_INVOKABLE void importReportInstructions(const QUrl& url);

Q_SIGNALS:
    void reportKitsChanged();
    void isSavingReportKitChanged();
    void reportKitErrorChanged();
    void deletingReportKitIDChanged();
    void confirmingDeleteReportKitIDChanged();
    void reportImportNoticeChanged();
    void reportImportErrorChanged();

private:
    // Stores the draft and announces the editor's fields that moved.
    void setReportKitDraft(std::optional<ReportKitDraft> draft);
    // Opens, replaces or closes the editor.
    void replaceReportKitEditor(std::optional<ReportKitDraft> draft);
    void setSaving(bool saving);

    QString reportKitErrorText() const;
    QString deletingReportKitIDText() const;
    QString confirmingDeleteReportKitIDText() const;
    QString reportImportNoticeText() const;
    QString reportImportErrorText() const;

    ChannelSettingsViewModel& settings_;
    std::vector<ChannelsKit::ReportKit> reportKits_;
    std::unique_ptr<HubListModel> reportKitRows_;
    std::uint64_t listVersion_ = 0;
    std::optional<ReportKitDraft> reportKitDraft_;
    bool isSavingReportKit_ = false;
    std::optional<std::string> reportKitError_;
    std::optional<std::string> deletingReportKitID_;
    std::optional<std::string> confirmingDeleteReportKitID_;
    std::optional<std::string> reportImportNotice_;
    std::optional<std::string> reportImportError_;
    // Raised each time the editor opens, is replaced or closes: a save or an import started for
    // one editor leaves the next one alone.
    std::uint64_t editorGeneration_ = 0;
    std::unique_ptr<ReportKitEditor> reportKitEditor_;
};

} // namespace CorvelleUI
