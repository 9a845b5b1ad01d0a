#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ChannelsKit/ChannelPatches.h"
#include "ChannelsKit/ChannelsService.h"
#include "ChannelsKit/MeetingRows.h"
#include "CorvelleUI/Channels/Agenda/AgendaAttendeePicker.h"
#include "CorvelleUI/Channels/Agenda/AgendaContactSearch.h"
#include "CorvelleUI/Channels/Agenda/AgendaServices.h"
#include "CorvelleUI/Channels/ChannelPageTypes.h"
#include "Support/AsyncFlow.h"
#include "Support/Date.h"

namespace CorvelleUI {

inline constexpr const char* agendaNewMeetingLabel = "+ New meeting";
inline constexpr const char* agendaEmptyWeekTitle = "No meetings this week.";
inline constexpr const char* agendaEmptyWeekHint
    = "Meetings you schedule here become recordable calls \u2014 the Jottle anchors automatically during their "
      "window.";
inline constexpr const char* agendaLoadFailedText = "Couldn't load the agenda.";
inline constexpr const char* agendaPickAttendeesCaption = "Pick who's in this meeting.";
inline constexpr const char* agendaNeedTeammateCaption
    = "You need a teammate for this type \u2014 invite someone first.";
inline constexpr const char* agendaInviteLabel = "Invite";
inline constexpr const char* agendaTodayLabel = "Today";
inline constexpr const char* agendaMeetToggleLabel = "Create Google Meet link";
inline constexpr const char* agendaMeetCaption = "Invites go out from your Google Calendar.";
inline constexpr const char* agendaJoinLabel = "Join";
inline constexpr const char* agendaNotSyncedLabel = "Not synced yet";
inline constexpr const char* agendaRetryLabel = "Retry";
inline constexpr const char* agendaCreatorCalendarNotice = "Google Calendar keeps the creator's event.";
inline constexpr const char* agendaContactsHeader = "From Google Contacts";
inline constexpr const char* agendaLoadMoreLabel = "Load more";
inline constexpr const char* agendaNoMatchesText = "No matches.";
inline constexpr const char* agendaContactsSearchPlaceholder = "Search by name or email";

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

// One column of the week: a local day from midnight, with the visible meetings that start on it.
struct AgendaDay {
    Support::Date date;
    std::string weekdayLabel;
    std::string dayNumber;
    bool isToday = false;
    std::vector<ChannelsKit::ChannelMeeting> meetings;

    bool operator==(const AgendaDay&) const = default;
};

// A calendar event already made whose id the meeting row does not hold yet.
struct HeldSyncResult {
    std::string eventID;
    std::optional<std::string> meetURL;
};

namespace AgendaLayout {

// The width of a day column when the week is offered `width` points: seven columns and six
// gaps of 8 share it, never under 120 points each.
double columnWidth(double width);
// `count` items cut into rows of `perRow` in order; each row the indices it holds.
std::vector<std::vector<std::size_t>> rows(std::size_t count, std::size_t perRow);
// "Mon 9 – Sun 15" from the first and the last day; empty without days.
std::string weekRangeLabel(const std::vector<AgendaDay>& days);
// "Tue 10, 1 meetings".
std::string dayAccessibilityLabel(const AgendaDay& day);
// The sheet's height: 830 with the contacts section, else 760, capped at the window's height
// less 40 points (never under 200).
double sheetHeight(bool showsContacts, double windowHeight);

} // namespace AgendaLayout

namespace AgendaDates {

// "2026-03-30T00:00:00+02:00": the wall-clock time in `calendar`'s zone to the second (any
// fraction dropped) with the zone's offset at that instant, or "Z" in UTC.
std::string iso8601(const Support::Calendar& calendar, Support::Date date);

} // namespace AgendaDates

// The agenda tab: the channel's meetings in a week, their types, the meeting editor's draft,
// the calendar sync and the contacts offered as outside invitees. Made by its channel page,
// which wires the providers right after; with no seeded meetings or meeting types it starts
// idle and loads when its view starts it. Its state lives on the UI thread; the service, the
// calendar and the contacts are called on the executor.
//
// Only the newest week request (a load or a week move) stores its meetings, so quick moves
// never show another week's rows. A deletion removes the row first and cancels the calendar
// event only once the row is gone. Only https links become "Join".
class ChannelAgendaViewModel final : public QObject, public std::enable_shared_from_this<ChannelAgendaViewModel> {
    Q_OBJECT
    Q_PROPERTY(int phase READ phaseValue NOTIFY changed)
    Q_PROPERTY(bool hasLoaded READ hasLoaded WRITE setHasLoaded NOTIFY changed)
    Q_PROPERTY(QString weekRangeLabel READ weekRangeText NOTIFY changed)
    Q_PROPERTY(bool isWeekEmpty READ isWeekEmpty NOTIFY changed)
    // Each day: date key, weekdayLabel, dayNumber, isToday, accessibilityLabel and its cards.
    Q_PROPERTY(QVariantList days READ dayList NOTIFY changed)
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
    Q_PROPERTY(bool canPressSave READ canPressSave NOTIFY changed)
    Q_PROPERTY(QString saveTitle READ saveTitle NOTIFY changed)
    Q_PROPERTY(bool showMeetToggle READ showMeetToggle NOTIFY changed)
    Q_PROPERTY(bool showContacts READ showContacts NOTIFY changed)
    Q_PROPERTY(bool showCreatorCalendarNotice READ showCreatorCalendarNotice NOTIFY changed)
    Q_PROPERTY(bool showsDeleteItem READ showsDeleteItem NOTIFY changed)
    Q_PROPERTY(QString saveError READ saveErrorText NOTIFY changed)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY changed)
    Q_PROPERTY(bool isDeleting READ isDeleting NOTIFY changed)
    Q_PROPERTY(bool confirmingDelete READ confirmingDelete WRITE setConfirmingDelete NOTIFY changed)
    // The editor's attendees section.
    Q_PROPERTY(CorvelleUI::AgendaAttendeePicker* attendees READ attendees CONSTANT)
    // The editor's contacts section.
    Q_PROPERTY(CorvelleUI::AgendaContactSearch* contactSearch READ contactSearch CONSTANT)

public:
    static constexpr std::array<std::int64_t, 6> durationChoices { 15, 30, 45, 60, 90, 120 };

    struct Seeds {
        std::vector<ChannelMemberDisplay> members;
        bool isAdmin = false;
        std::vector<ChannelsKit::ChannelMeeting> meetings;
        std::vector<ChannelsKit::MeetingType> meetingTypes;
        bool googleConnected = false;
        std::set<std::string> pendingSyncIDs;
        std::vector<AgendaContact> contacts;
        std::optional<std::string> contactsPageToken;
    };

    ChannelAgendaViewModel(ChannelsKit::Channel channel, std::shared_ptr<ChannelsKit::ChannelsService> service,
        std::optional<ChannelsKit::ChannelsIdentity> identity, Support::Date referenceNow, Support::Calendar calendar,
        Seeds seeds, ChannelRuntime runtime = {});

    // Set by the page; the last three only when the application has them.
    std::function<std::vector<ChannelMemberDisplay>()> membersProvider;
    std::function<bool()> isAdminProvider;
    std::function<void()> onInvite;
    std::function<bool()> googleConnectedProvider;
    std::optional<AgendaCalendarScheduling> scheduler;
    std::optional<AgendaContactsProviding> contactsProvider;

    const ChannelsKit::Channel& channel() const { return channel_; }
    const std::shared_ptr<ChannelsKit::ChannelsService>& service() const { return service_; }
    const std::optional<ChannelsKit::ChannelsIdentity>& identity() const { return identity_; }
    Support::Date referenceNow() const { return referenceNow_; }
    const Support::Calendar& calendar() const { return calendar_; }
    const std::vector<ChannelsKit::ChannelMeeting>& meetings() const { return meetings_; }
    const std::vector<ChannelsKit::MeetingType>& meetingTypes() const { return meetingTypes_; }
    ChannelsLoadPhase phase() const { return phase_; }
    bool hasLoaded() const { return hasLoaded_; }
    Support::Date weekStart() const { return weekStart_; }
    const std::optional<MeetingDraft>& draft() const { return draft_; }
    const std::optional<ChannelsKit::ChannelMeeting>& editingOriginal() const { return editingOriginal_; }
    bool isSaving() const { return isSaving_; }
    bool isDeleting() const { return isDeleting_; }
    const std::optional<std::string>& saveError() const { return saveError_; }
    bool confirmingDelete() const { return confirmingDelete_; }
    const std::set<std::string>& pendingSyncIDs() const { return pendingSyncIDs_; }
    const std::optional<std::string>& retryingSyncMeetingID() const { return retryingSyncMeetingID_; }
    const std::map<std::string, HeldSyncResult>& heldSyncResults() const { return heldSyncResults_; }
    // The contacts offered as outside invitees, and their search.
    AgendaContactSearch* contactSearch() const { return contactSearch_.get(); }
    // Who is in the draft's meeting.
    AgendaAttendeePicker* attendees() const { return attendees_.get(); }

    // Derived values, read afresh each time.
    std::vector<ChannelMemberDisplay> members() const;
    bool isAdmin() const;
    bool googleConnected() const;
    std::optional<std::string> myUserID() const;
    Support::Date weekEnd() const;
    std::vector<ChannelsKit::ChannelMeeting> visibleMeetings() const;
    bool isWeekEmpty() const { return visibleMeetings().empty(); }
    std::vector<AgendaDay> days() const;
    Support::Date weekStartOf(Support::Date date) const;

    std::string meetingVisibility(const ChannelsKit::ChannelMeeting& meeting) const;
    bool isVisible(const ChannelsKit::ChannelMeeting& meeting) const;
    std::optional<ChannelsKit::MeetingType> typeOfMeeting(const ChannelsKit::ChannelMeeting& meeting) const;
    std::string timeLabel(const ChannelsKit::ChannelMeeting& meeting) const;
    std::vector<ChannelMemberDisplay> attendeeDisplays(const ChannelsKit::ChannelMeeting& meeting) const;
    static std::optional<Support::Date> parseDate(std::string_view text);
    static bool startsEarlier(const ChannelsKit::ChannelMeeting& left, const ChannelsKit::ChannelMeeting& right);
    // The text every date is sent to the backend as: local time with the zone's offset.
    std::string isoWire(Support::Date date) const { return AgendaDates::iso8601(calendar_, date); }

    // Drafts.
    Support::Date defaultStart() const;
    std::set<std::string> allMemberIDs() const;
    std::set<std::string> defaultAttendees(const std::optional<std::string>& typeID) const;
    std::optional<ChannelsKit::MeetingType> selectedMeetingType() const;
    bool canEditDraft() const;
    bool canSaveDraft() const;
    bool showMeetToggle() const;
    bool showContacts() const;
    bool showCreatorCalendarNotice() const;

    static bool isMemberID(std::string_view entry);
    static bool isExternalEmail(std::string_view entry);
    ChannelsKit::MeetingPatch meetingPatch(const ChannelsKit::ChannelMeeting& stored, const MeetingDraft& draft) const;
    std::vector<std::string> calendarAttendeeEmails(const std::set<std::string>& attendees) const;

    bool needsSyncRetry(const ChannelsKit::ChannelMeeting& meeting) const;
    // The "Join" link: only an https address with a host.
    static std::optional<std::string> meetURL(const ChannelsKit::ChannelMeeting& meeting);

    void setHasLoaded(bool loaded);
    void setDraftTitle(std::string title);
    void setDraftNote(std::string note);
    void setDraftStart(Support::Date start);
    void setDraftDuration(std::int64_t minutes);
    Q_INVOKABLE void setDraftCreateMeetLink(bool on);
    void selectMeetingType(const std::optional<std::string>& typeID);
    void editMeeting(const ChannelsKit::ChannelMeeting& meeting);
    void setConfirmingDelete(bool confirming);
    // The sync of one meeting's calendar event, `done` after it settled (it never fails outward).
    void syncCalendarEvent(const AgendaCalendarEvent& event, std::function<void()> done = {});

    Q_INVOKABLE void load();
    Q_INVOKABLE void reload();
    Q_INVOKABLE void previousWeek();
    Q_INVOKABLE void nextWeek();
    Q_INVOKABLE void goToToday();
    Q_INVOKABLE void startNewMeeting();
    Q_INVOKABLE void editMeetingWithID(const QString& meetingID);
    Q_INVOKABLE void closeDraft();
    Q_INVOKABLE void selectMeetingTypeID(const QString& typeID);
    Q_INVOKABLE void save();
    Q_INVOKABLE void requestDelete() { setConfirmingDelete(true); }
    Q_INVOKABLE void cancelDelete() { setConfirmingDelete(false); }
    Q_INVOKABLE void deleteMeeting();
    Q_INVOKABLE void retrySync(const QString& meetingID);
    // Hands the meeting's Join link (https only) to the desktop.
    Q_INVOKABLE void openMeetLink(const QString& meetingID) const;
    Q_INVOKABLE double columnWidth(double width) const { return AgendaLayout::columnWidth(width); }
    Q_INVOKABLE double sheetHeight(bool showsContacts, double windowHeight) const
    {
        return AgendaLayout::sheetHeight(showsContacts, windowHeight);
    }

Q_SIGNALS:
    void changed();

private:
    // The search reads pages on this agenda's executor; the picker edits the draft's attendees.
    friend class AgendaContactSearch;
    friend class AgendaAttendeePicker;

    int phaseValue() const { return static_cast<int>(phase_); }
    QString weekRangeText() const;
    QVariantList dayList() const;
    QVariantMap cardOf(const ChannelsKit::ChannelMeeting& meeting) const;
    bool hasDraft() const { return draft_.has_value(); }
    bool isEditingExisting() const { return draft_ && draft_->meetingID.has_value(); }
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
    bool canPressSave() const { return canSaveDraft() && !isSaving_; }
    QString saveTitle() const { return isEditingExisting() ? QStringLiteral("Save") : QStringLiteral("Create"); }
    bool showsDeleteItem() const { return isEditingExisting() && canEditDraft(); }
    QString saveErrorText() const { return QString::fromStdString(saveError_.value_or(std::string())); }

    bool createdByMe(const std::optional<std::string>& createdBy) const { return createdBy == myUserID(); }
    Support::AsyncFlow flow() const;
    // Refetches the shown week; `done` once its answer (or failure) is in.
    void reloadWeek(std::function<void()> done = {});
    template <class Change> void changeDraft(Change change);
    void saveCreate(MeetingDraft draft);
    void saveUpdate(MeetingDraft draft, ChannelsKit::ChannelMeeting stored);
    void saveSucceeded();
    void saveFailed(const std::exception_ptr& failure);
    void writeBackSync(const std::string& meetingID, HeldSyncResult result, std::function<void()> done);
    AgendaCalendarEvent eventFor(const std::string& title, Support::Date start, std::int64_t minutes,
        const std::set<std::string>& attendees, const std::string& meetingID) const;

    ChannelsKit::Channel channel_;
    std::shared_ptr<ChannelsKit::ChannelsService> service_;
    std::optional<ChannelsKit::ChannelsIdentity> identity_;
    Support::Date referenceNow_;
    Support::Calendar calendar_;
    ChannelRuntime runtime_;
    std::vector<ChannelMemberDisplay> seededMembers_;
    bool seededIsAdmin_ = false;
    bool seededGoogleConnected_ = false;
    std::vector<ChannelsKit::ChannelMeeting> meetings_;
    std::vector<ChannelsKit::MeetingType> meetingTypes_;
    ChannelsLoadPhase phase_ = ChannelsLoadPhase::idle;
    bool hasLoaded_ = false;
    Support::Date weekStart_;
    std::optional<MeetingDraft> draft_;
    std::optional<ChannelsKit::ChannelMeeting> editingOriginal_;
    bool isSaving_ = false;
    bool isDeleting_ = false;
    std::optional<std::string> saveError_;
    bool confirmingDelete_ = false;
    std::set<std::string> pendingSyncIDs_;
    std::optional<std::string> retryingSyncMeetingID_;
    std::map<std::string, HeldSyncResult> heldSyncResults_;
    // Loads and week moves: only the newest stores its meetings; only the newest load sets the
    // phase.
    Support::Generation weekRequests_;
    std::uint64_t loadRequests_ = 0;
    std::unique_ptr<AgendaContactSearch> contactSearch_;
    std::unique_ptr<AgendaAttendeePicker> attendees_ = std::make_unique<AgendaAttendeePicker>(*this);
};

} // namespace CorvelleUI
