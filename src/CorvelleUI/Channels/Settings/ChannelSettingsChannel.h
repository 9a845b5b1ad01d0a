#pragma once

#include <QObject>
#include <QString>

#include <optional>
#include <string>

#include "ChannelsKit/ChannelRows.h"

namespace CorvelleUI {

class ChannelSettingsViewModel;

// The channel's own editor in its settings (its danger zone): its name and its deletion.
//
// UI thread. Owned by its settings model, which it reaches for the channel, the service, the
// user's standing and the flow its calls run on; an operation once started finishes even when
// the view has gone (the flow keeps the settings model, and so this editor, alive).
class ChannelSettingsChannel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString renameDraft READ renameDraftText WRITE setRenameDraftText NOTIFY renameDraftChanged)
    Q_PROPERTY(bool isRenaming READ isRenaming NOTIFY isRenamingChanged)
    Q_PROPERTY(QString renameError READ renameErrorText NOTIFY renameErrorChanged)
    Q_PROPERTY(bool canRename READ canRename NOTIFY canRenameChanged)
    Q_PROPERTY(bool isPresentingDelete READ isPresentingDelete NOTIFY isPresentingDeleteChanged)
    Q_PROPERTY(QString deleteConfirmText READ deleteConfirmTextText WRITE setDeleteConfirmTextText NOTIFY
            deleteConfirmTextChanged)
    Q_PROPERTY(bool isDeleting READ isDeleting NOTIFY isDeletingChanged)
    Q_PROPERTY(QString deleteError READ deleteErrorText NOTIFY deleteErrorChanged)
    Q_PROPERTY(bool didDelete READ didDelete NOTIFY didDeleteChanged)
    Q_PROPERTY(bool canConfirmDelete READ canConfirmDelete NOTIFY canConfirmDeleteChanged)

public:
    // The drafts start as the settings model's channel shows.
    explicit ChannelSettingsChannel(ChannelSettingsViewModel& settings);

    const std::string& renameDraft() const { return renameDraft_; }
    bool isRenaming() const { return isRenaming_; }
    const std::optional<std::string>& renameError() const { return renameError_; }
    bool canRename() const;
    bool isPresentingDelete() const { return isPresentingDelete_; }
    const std::string& deleteConfirmText() const { return deleteConfirmText_; }
    bool isDeleting() const { return isDeleting_; }
    const std::optional<std::string>& deleteError() const { return deleteError_; }
    bool didDelete() const { return didDelete_; }
    bool canConfirmDelete() const;
    void setRenameDraft(std::string value);
    void setDeleteConfirmText(std::string value);

    // The settings model stored a channel the backend returned: a name draft that still showed
    // `previous` shows `updated`.
    void channelUpdated(const ChannelsKit::Channel& previous, const ChannelsKit::Channel& updated);
    // Announces the derived values that a change of their inputs (the drafts, the channel, the
    // user's standing) may have moved.
    void announceDerived();

    // Renames the channel to the trimmed draft when it differs; nothing while a rename runs.
    Q_INVOKABLE void renameChannel();
    Q_INVOKABLE void beginDeleteChannel();
    Q_INVOKABLE void cancelDeleteChannel();
    // Deletes the channel when the owner typed its exact name.
    Q_INVOKABLE void confirmDeleteChannel();

Q_SIGNALS:
    void renameDraftChanged();
    void isRenamingChanged();
    void renameErrorChanged();
    void canRenameChanged();
    void isPresentingDeleteChanged();
    void deleteConfirmTextChanged();
    void isDeletingChanged();
    void deleteErrorChanged();
    void didDeleteChanged();
    void canConfirmDeleteChanged();

private:
    // Each stores, then announces what changed with it.
    void setOptional(
        std::optional<std::string>& field, std::optional<std::string> value, void (ChannelSettingsChannel::*changed)());
    void setFlag(bool& field, bool value, void (ChannelSettingsChannel::*changed)());
    void setText(std::string& field, std::string value, void (ChannelSettingsChannel::*changed)());

    QString renameDraftText() const { return QString::fromStdString(renameDraft_); }
    void setRenameDraftText(const QString& text) { setRenameDraft(text.toStdString()); }
    QString renameErrorText() const;
    QString deleteConfirmTextText() const { return QString::fromStdString(deleteConfirmText_); }
    void setDeleteConfirmTextText(const QString& text) { setDeleteConfirmText(text.toStdString()); }
    QString deleteErrorText() const;

    ChannelSettingsViewModel& settings_;
    std::string renameDraft_;
    bool isRenaming_ = false;
    std::optional<std::string> renameError_;
    bool isPresentingDelete_ = false;
    std::string deleteConfirmText_;
    bool isDeleting_ = false;
    std::optional<std::string> deleteError_;
    bool didDelete_ = false;

    // The last announced derived values, so each is announced only when it moved.
    bool shownCanRename_ = false;
    bool shownCanConfirmDelete_ = false;
};

} // namespace CorvelleUI
