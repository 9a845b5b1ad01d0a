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
#include "ChannelsKit/MeetingRows.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsEditors.h"
#include "CorvelleUI/Kit/HubListModel.h"

namespace CorvelleUI {

class ChannelSettingsViewModel;

// The lenses editor of the channel's settings: the open lens draft, its save, a playbook
// imported into it, and deletion after a confirmation. The lens list, and its rows, stay with the
// settings model, which loads them and offers them to the meeting-type editor too.
//
// UI thread. Owned by its settings model; an operation once started finishes even when the view
// has gone (the settings model's flow keeps that model, and so this editor, alive).
class ChannelSettingsLenses final : public QObject {
    Q_OBJECT
    // The list; each row's id is the lens's id.
    Q_PROPERTY(CorvelleUI::HubListModel* lensRows READ lensRows CONSTANT)
    // The open editor (its `open` false while none is).
    Q_PROPERTY(CorvelleUI::LensEditor* lensEditor READ lensEditor CONSTANT)
    Q_PROPERTY(bool isSavingLens READ isSavingLens NOTIFY isSavingLensChanged)
    Q_PROPERTY(QString lensError READ lensErrorText NOTIFY lensErrorChanged)
    Q_PROPERTY(QString deletingLensID READ deletingLensIDText NOTIFY deletingLensIDChanged)
    Q_PROPERTY(QString confirmingDeleteLensID READ confirmingDeleteLensIDText NOTIFY confirmingDeleteLensIDChanged)
    Q_PROPERTY(QString lensImportNotice READ lensImportNoticeText NOTIFY lensImportNoticeChanged)
    Q_PROPERTY(QString lensImportError READ lensImportErrorText NOTIFY lensImportErrorChanged)

public:
    explicit ChannelSettingsLenses(ChannelSettingsViewModel& settings);
    ~ChannelSettingsLenses() override;

    // The list as loaded, or as the user's own change left it.
    const std::vector<ChannelsKit::ChannelLens>& lenses() const { return lenses_; }
    HubListModel* lensRows() const { return lensRows_.get(); }
    // Stores a list the user's own change produced, raising its version first.
    void changeLenses(std::vector<ChannelsKit::ChannelLens> rows);
    // For the settings model's load: the version each local change raises, and a loaded list
    // stored (applied only while that version held).
    std::uint64_t listVersion() const { return listVersion_; }
    void setLenses(std::vector<ChannelsKit::ChannelLens> rows);

    const std::optional<LensDraft>& lensDraft() const { return lensDraft_; }
    bool isSavingLens() const { return isSavingLens_; }
    const std::optional<std::string>& lensError() const { return lensError_; }
    const std::optional<std::string>& deletingLensID() const { return deletingLensID_; }
    const std::optional<std::string>& confirmingDeleteLensID() const { return confirmingDeleteLensID_; }
    const std::optional<std::string>& lensImportNotice() const { return lensImportNotice_; }
    const std::optional<std::string>& lensImportError() const { return lensImportError_; }
    LensEditor* lensEditor() const { return lensEditor_.get(); }
    void beginEditLens(const ChannelsKit::ChannelLens& lens);
    void applyLensTemplate(const ChannelsKit::PlaybookTemplate& playbookTemplate);
    // The text, cut to 12,000 user-perceived characters, replaces the open draft's playbook; the
    // notice says when it was cut.
    void applyImportedLensPlaybook(const std::string& text);

    // For the settings model's document import: which editor an import was chosen for, the open
    // draft's playbook replaced, and the import's outcome shown.
    std::uint64_t editorGeneration() const { return editorGeneration_; }
    void setImportedPlaybook(std::string text);
    void setImportOutcome(std::optional<std::string> notice, std::optional<std::string> error);

    Q_INVOKABLE void beginNewLens();
    Q_INVOKABLE void beginEditLens(const QString& lensID);
    Q_INVOKABLE void cancelLensEdit();
    // Saves the open draft when it has a name; the editor closes only when it is still the one
    // the save started from.
    Q_INVOKABLE void saveLens();
    Q_INVOKABLE void requestDeleteLens(const QString& lensID);
    Q_INVOKABLE void cancelDeleteLens();
    Q_INVOKABLE void confirmDeleteLens(const QString& lensID);
    Q_INVOKABLE void applyLensTemplate(const QString& templateID);
    // A chosen document read into the open draft's playbook: a local regular file, read off the
    // UI thread; dropped when that editor closed or another took its place.
    Q_INVOKABLE void importLensPlaybook(const QUrl& url);

Q_SIGNALS:
    void lensesChanged();
    void isSavingLensChanged();
    void lensErrorChanged();
    void deletingLensIDChanged();
    void confirmingDeleteLensIDChanged();
    void lensImportNoticeChanged();
    void lensImportErrorChanged();

private:
    // Stores the draft and announces the editor's fields that moved.
    void setLensDraft(std::optional<LensDraft> draft);
    // Opens, replaces or closes the editor.
    void replaceLensEditor(std::optional<LensDraft> draft);
    void setSaving(bool saving);

    QString lensErrorText() const;
    QString deletingLensIDText() const;
    QString confirmingDeleteLensIDText() const;
    QString lensImportNoticeText() const;
    QString lensImportErrorText() const;

    ChannelSettingsViewModel& settings_;
    std::vector<ChannelsKit::ChannelLens> lenses_;
    std::unique_ptr<HubListModel> lensRows_;
    std::uint64_t listVersion_ = 0;
    std::optional<LensDraft> lensDraft_;
    bool isSavingLens_ = false;
    std::optional<std::string> lensError_;
    std::optional<std::string> deletingLensID_;
    std::optional<std::string> confirmingDeleteLensID_;
    std::optional<std::string> lensImportNotice_;
    std::optional<std::string> lensImportError_;
    // Raised each time the editor opens, is replaced or closes: a save or an import started for
    // one editor leaves the next one alone.
    std::uint64_t editorGeneration_ = 0;
    std::unique_ptr<LensEditor> lensEditor_;
};

} // namespace CorvelleUI
