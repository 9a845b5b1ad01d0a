#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "ChannelsKit/ChannelsService.h"
#include "CorvelleUI/Channels/Agenda/AgendaMeetingSaving.h"
#include "Support/Date.h"

namespace CorvelleUI {

class ChannelAgendaViewModel;

// The meeting open in the agenda's editor. `attendees` holds member user ids and outside e-mail
// addresses side by side: an entry with "@" is an address.
struct MeetingDraft {
    std::optional<std::string> meetingID;
    std::string title;
    std::optional<std::string> meetingTypeID;
    Support::Date startsAt;
    std::set<std::string> attendees;
    std::string note;
    std::int64_t durationMinutes = 30;
    bool createMeetLink = false;
    std::optional<std::string> createdBy;

    bool operator==(const MeetingDraft&) const = default;
};

// The agenda's meeting editor: the draft a new or stored meeting is edited in, its fields, its
// type and what the user may do with it, with its save and delete as an object of their own.
// Owned by its agenda; every change is announced as the agenda's `changed`. UI thread.
class AgendaMeetingEditor final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasDraft READ hasDraft NOTIFY changed)
    Q_PROPERTY(bool isEditingExisting READ isEditingExisting NOTIFY changed)
    Q_PROPERTY(QString sheetTitle READ sheetTitle NOTIFY changed)
    Q_PROPERTY(QString draftTitle READ draftTitleText WRITE setDraftTitleText NOTIFY changed)
    Q_PROPERTY(QString draftNote READ draftNoteText WRITE setDraftNoteText NOTIFY changed)
    Q_PROPERTY(QDateTime draftStart READ draftStart WRITE setDraftStartTime NOTIFY changed)
    Q_PROPERTY(QString draftStartText READ draftStartText NOTIFY changed)
    Q_PROPERTY(int draftDuration READ draftDuration WRITE setDraftDurationValue NOTIFY changed)
    Q_PROPERTY(QString durationLabel READ durationLabel NOTIFY changed)
    Q_PROPERTY(bool draftCreateMeetLink READ draftCreateMeetLink WRITE setDraftCreateMeetLink NOTIFY changed)
    Q_PROPERTY(QString selectedTypeLabel READ selectedTypeLabel NOTIFY changed)
    Q_PROPERTY(QString selectedTypeColor READ selectedTypeColor NOTIFY changed)
    Q_PROPERTY(bool hasSelectedType READ hasSelectedType NOTIFY changed)
    Q_PROPERTY(QString visibilityHint READ visibilityHint NOTIFY changed)
    // Each type: id, label (emoji and name) and color token.
    Q_PROPERTY(QVariantList meetingTypeChoices READ meetingTypeChoices NOTIFY changed)
    Q_PROPERTY(QVariantList durationChoices READ durationChoiceList CONSTANT)
    Q_PROPERTY(bool canEditDraft READ canEditDraft NOTIFY changed)
    Q_PROPERTY(bool canSaveDraft READ canSaveDraft NOTIFY changed)
    Q_PROPERTY(bool showMeetToggle READ showMeetToggle NOTIFY changed)
    Q_PROPERTY(bool showContacts READ showContacts NOTIFY changed)
    Q_PROPERTY(bool showCreatorCalendarNotice READ showCreatorCalendarNotice NOTIFY changed)
    // The footer: save, delete and their state.
    Q_PROPERTY(CorvelleUI::AgendaMeetingSaving* saving READ saving CONSTANT)

public:
    static constexpr std::array<std::int64_t, 6> durationChoices { 15, 30, 45, 60, 90, 120 };

    explicit AgendaMeetingEditor(ChannelAgendaViewModel& agenda);
    ~AgendaMeetingEditor() override;

    // The draft's save and delete.
    AgendaMeetingSaving* saving() const { return saving_.get(); }

    const std::optional<MeetingDraft>& draft() const { return draft_; }
    const std::optional<ChannelsKit::ChannelMeeting>& editingOriginal() const { return editingOriginal_; }

    Support::Date defaultStart() const;
    std::set<std::string> allMemberIDs() const;
    std::set<std::string> defaultAttendees(const std::optional<std::string>& typeID) const;
    std::optional<ChannelsKit::MeetingType> selectedMeetingType() const;
    bool isEditingExisting() const { return draft_ && draft_->meetingID.has_value(); }
    bool canEditDraft() const;
    bool canSaveDraft() const;
    bool showMeetToggle() const;
    bool showContacts() const;
    bool showCreatorCalendarNotice() const;

    void setDraftTitle(std::string title);
    void setDraftNote(std::string note);
    void setDraftStart(Support::Date start);
    void setDraftDuration(std::int64_t minutes);
    Q_INVOKABLE void setDraftCreateMeetLink(bool on);
    void selectMeetingType(const std::optional<std::string>& typeID);
    void editMeeting(const ChannelsKit::ChannelMeeting& meeting);

    Q_INVOKABLE void startNewMeeting();
    Q_INVOKABLE void editMeetingWithID(const QString& meetingID);
    Q_INVOKABLE void closeDraft();
    Q_INVOKABLE void selectMeetingTypeID(const QString& typeID);

Q_SIGNALS:
    void changed();

private:
    // The picker ticks the draft's attendees; a save or a deletion that went through closes it.
    friend class AgendaAttendeePicker;
    friend class AgendaMeetingSaving;

    bool hasDraft() const { return draft_.has_value(); }
    QString sheetTitle() const;
    QString draftTitleText() const;
    void setDraftTitleText(const QString& text) { setDraftTitle(text.toStdString()); }
    QString draftNoteText() const;
    void setDraftNoteText(const QString& text) { setDraftNote(text.toStdString()); }
    QDateTime draftStart() const;
    void setDraftStartTime(const QDateTime& start);
    QString draftStartText() const;
    int draftDuration() const { return draft_ ? static_cast<int>(draft_->durationMinutes) : 30; }
    void setDraftDurationValue(int minutes) { setDraftDuration(minutes); }
    QString durationLabel() const;
    bool draftCreateMeetLink() const { return draft_ && draft_->createMeetLink; }
    QString selectedTypeLabel() const;
    QString selectedTypeColor() const;
    bool hasSelectedType() const { return selectedMeetingType().has_value(); }
    QString visibilityHint() const;
    QVariantList meetingTypeChoices() const;
    QVariantList durationChoiceList() const;

    template <class Change> void changeDraft(Change change)
    {
        if (!draft_) {
            return;
        }
        change(*draft_);
        announce();
    }
    void announce();
    bool createdByMe(const std::optional<std::string>& createdBy) const;

    ChannelAgendaViewModel& agenda_;
    std::optional<MeetingDraft> draft_;
    std::optional<ChannelsKit::ChannelMeeting> editingOriginal_;
    std::unique_ptr<AgendaMeetingSaving> saving_;
};

} // namespace CorvelleUI
