#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ChannelsKit/ChannelLensResolver.h"
#include "ChannelsKit/ChannelPlaybookTemplates.h"
#include "ChannelsKit/MeetingRows.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsCallSharing.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsEditors.h"
#include "CorvelleUI/Kit/HubListModel.h"

namespace CorvelleUI {

class ChannelSettingsViewModel;

// The meeting-type editor of the channel's settings: the open type draft, its save (a creation,
// then the follow-up update of what a creation cannot carry), a playbook chosen or imported into
// it, its lens, and deletion. The type list, and its rows, stay with the settings model, which
// loads them.
//
// UI thread. Owned by its settings model; an operation once started finishes even when the view
// has gone (the settings model's flow keeps that model, and so this editor, alive).
class ChannelSettingsMeetingTypes final : public QObject {
    Q_OBJECT
    // The list; each row's id is the type's id.
    Q_PROPERTY(CorvelleUI::HubListModel* meetingTypeRows READ meetingTypeRows CONSTANT)
    // The open editor (its `open` false while none is).
    Q_PROPERTY(CorvelleUI::MeetingTypeEditor* typeEditor READ typeEditor CONSTANT)
    Q_PROPERTY(bool isSavingType READ isSavingType NOTIFY isSavingTypeChanged)
    Q_PROPERTY(QString typeError READ typeErrorText NOTIFY typeErrorChanged)
    Q_PROPERTY(QString deletingTypeID READ deletingTypeIDText NOTIFY deletingTypeIDChanged)
    Q_PROPERTY(QString playbookImportNotice READ playbookImportNoticeText NOTIFY playbookImportNoticeChanged)
    Q_PROPERTY(QString playbookImportError READ playbookImportErrorText NOTIFY playbookImportErrorChanged)
    // The user's own switch, on each type that shares by itself, of sharing their calls unasked.
    Q_PROPERTY(CorvelleUI::ChannelSettingsCallSharing* callSharing READ callSharing CONSTANT)

public:
    explicit ChannelSettingsMeetingTypes(ChannelSettingsViewModel& settings);
    ~ChannelSettingsMeetingTypes() override;

    // The list as loaded, or as the user's own change left it.
    const std::vector<ChannelsKit::MeetingType>& meetingTypes() const { return meetingTypes_; }
    HubListModel* meetingTypeRows() const { return meetingTypeRows_.get(); }
    // Stores a list the user's own change produced, raising its version first.
    void changeMeetingTypes(std::vector<ChannelsKit::MeetingType> rows);
    // For the settings model's load: the version each local change raises, and a loaded list
    // stored (applied only while that version held).
    std::uint64_t listVersion() const { return listVersion_; }
    void setMeetingTypes(std::vector<ChannelsKit::MeetingType> rows);
    // The rows again, after a sharing switch moved.
    void rebuildMeetingTypeRows();

    const std::optional<MeetingTypeDraft>& typeDraft() const { return typeDraft_; }
    const std::optional<ChannelsKit::MeetingType>& heldCreatedType() const { return heldCreatedType_; }
    bool isSavingType() const { return isSavingType_; }
    const std::optional<std::string>& typeError() const { return typeError_; }
    const std::optional<std::string>& deletingTypeID() const { return deletingTypeID_; }
    const std::optional<std::string>& playbookImportNotice() const { return playbookImportNotice_; }
    const std::optional<std::string>& playbookImportError() const { return playbookImportError_; }
    MeetingTypeEditor* typeEditor() const { return typeEditor_.get(); }
    ChannelSettingsCallSharing* callSharing() const { return callSharing_.get(); }
    void beginEditType(const ChannelsKit::MeetingType& type);
    void applyPlaybookTemplate(const ChannelsKit::PlaybookTemplate& playbookTemplate);
    void deleteType(const ChannelsKit::MeetingType& type);
    void setMeetingTypeLensRef(std::optional<std::string> ref);
    std::vector<ChannelsKit::LensChoice> lensChoices() const;
    std::string lensLabel(const std::optional<std::string>& ref) const;
    // The text, cut to 12,000 user-perceived characters, replaces the open draft's playbook; the
    // notice says when it was cut.
    void applyImportedPlaybook(const std::string& text);

    // For the settings model's document import: which editor an import was chosen for, the open
    // draft's playbook replaced, and the import's outcome shown.
    std::uint64_t editorGeneration() const { return editorGeneration_; }
    void setImportedPlaybook(std::string text);
    void setImportOutcome(std::optional<std::string> notice, std::optional<std::string> error);

    // A save closes the editor only when that editor is still the one open.
    Q_INVOKABLE void beginNewType();
    Q_INVOKABLE void beginEditType(const QString& typeID);
    Q_INVOKABLE void cancelTypeEdit();
    Q_INVOKABLE void saveType();
    Q_INVOKABLE void deleteType(const QString& typeID);
    Q_INVOKABLE void applyPlaybookTemplate(const QString& templateID);
    // A chosen document read into the open draft's playbook: a local regular file, read off the
    // UI thread; dropped when that editor closed or another took its place.
    Q_INVOKABLE void importPlaybook(const QUrl& url);
    // The lens picker's entries: maps of "ref", "name", "title" and "isBuiltin", in its order.
    Q_INVOKABLE QVariantList lensMenu() const;
    Q_INVOKABLE QString lensLabel(const QString& ref) const;

Q_SIGNALS:
    void meetingTypesChanged();
    void isSavingTypeChanged();
    void typeErrorChanged();
    void deletingTypeIDChanged();
    void playbookImportNoticeChanged();
    void playbookImportErrorChanged();

private:
    // Stores the draft and announces the editor's fields that moved.
    void setTypeDraft(std::optional<MeetingTypeDraft> draft);
    // Opens, replaces or closes the editor; a type created but not yet listed is listed first.
    void replaceTypeEditor(std::optional<MeetingTypeDraft> draft);
    void sendTypeFollowUp(
        const ChannelsKit::MeetingType& created, const MeetingTypeDraft& draft, std::uint64_t editorGeneration);
    void finishCreatedType(const ChannelsKit::MeetingType& type, std::uint64_t editorGeneration);
    void setSaving(bool saving);

    QString typeErrorText() const;
    QString deletingTypeIDText() const;
    QString playbookImportNoticeText() const;
    QString playbookImportErrorText() const;

    ChannelSettingsViewModel& settings_;
    std::vector<ChannelsKit::MeetingType> meetingTypes_;
    std::unique_ptr<HubListModel> meetingTypeRows_;
    std::uint64_t listVersion_ = 0;
    std::optional<MeetingTypeDraft> typeDraft_;
    bool isSavingType_ = false;
    std::optional<std::string> typeError_;
    std::optional<std::string> deletingTypeID_;
    std::optional<std::string> playbookImportNotice_;
    std::optional<std::string> playbookImportError_;
    std::optional<ChannelsKit::MeetingType> heldCreatedType_;
    // Raised each time an editor opens, is replaced or closes: a save or an import started for
    // one editor leaves the next one alone.
    std::uint64_t editorGeneration_ = 0;
    std::unique_ptr<MeetingTypeEditor> typeEditor_;
    std::unique_ptr<ChannelSettingsCallSharing> callSharing_;
};

} // namespace CorvelleUI
