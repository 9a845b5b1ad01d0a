#pragma once

#include <QObject>
#include <QString>

#include <exception>
#include <optional>
#include <string>

#include "ChannelsKit/ChannelPatches.h"
#include "ChannelsKit/ChannelsService.h"

namespace CorvelleUI {

class AgendaMeetingEditor;
class ChannelAgendaViewModel;
struct MeetingDraft;

// The meeting editor's footer: the draft saved as a new meeting or as the stored one's changes,
// with its calendar event, and the stored meeting deleted once asked twice. Owned by its editor,
// whose draft it closes once the write went through; every change is announced as the agenda's
// `changed`. UI thread.
//
// A deletion removes the row first and cancels the calendar event only once the row is gone.
class AgendaMeetingSaving final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canPressSave READ canPressSave NOTIFY changed)
    Q_PROPERTY(QString saveTitle READ saveTitle NOTIFY changed)
    Q_PROPERTY(bool showsDeleteItem READ showsDeleteItem NOTIFY changed)
    Q_PROPERTY(QString saveError READ saveErrorText NOTIFY changed)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY changed)
    Q_PROPERTY(bool isDeleting READ isDeleting NOTIFY changed)
    Q_PROPERTY(bool confirmingDelete READ confirmingDelete WRITE setConfirmingDelete NOTIFY changed)

public:
    AgendaMeetingSaving(ChannelAgendaViewModel& agenda, AgendaMeetingEditor& editor);

    bool isSaving() const { return isSaving_; }
    bool isDeleting() const { return isDeleting_; }
    const std::optional<std::string>& saveError() const { return saveError_; }
    bool confirmingDelete() const { return confirmingDelete_; }
    // What a save sends for a stored meeting: only the fields the draft changed.
    ChannelsKit::MeetingPatch meetingPatch(const ChannelsKit::ChannelMeeting& stored, const MeetingDraft& draft) const;

    void setConfirmingDelete(bool confirming);
    // A draft opened or closed: no error shown, no deletion asked.
    void reset();

    Q_INVOKABLE void save();
    Q_INVOKABLE void requestDelete() { setConfirmingDelete(true); }
    Q_INVOKABLE void cancelDelete() { setConfirmingDelete(false); }
    Q_INVOKABLE void deleteMeeting();

Q_SIGNALS:
    void changed();

private:
    bool canPressSave() const;
    QString saveTitle() const;
    bool showsDeleteItem() const;
    QString saveErrorText() const { return QString::fromStdString(saveError_.value_or(std::string())); }

    void saveCreate(MeetingDraft draft);
    void saveUpdate(MeetingDraft draft, ChannelsKit::ChannelMeeting stored);
    void saveSucceeded();
    void saveFailed(const std::exception_ptr& failure);

    ChannelAgendaViewModel& agenda_;
    AgendaMeetingEditor& editor_;
    bool isSaving_ = false;
    bool isDeleting_ = false;
    std::optional<std::string> saveError_;
    bool confirmingDelete_ = false;
};

} // namespace CorvelleUI
