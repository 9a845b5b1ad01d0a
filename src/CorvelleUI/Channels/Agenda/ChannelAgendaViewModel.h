#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <cstdint>
#include <functional>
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
#include "CorvelleUI/Channels/Agenda/AgendaCalendarSync.h"
#include "CorvelleUI/Channels/Agenda/AgendaContactSearch.h"
#include "CorvelleUI/Channels/Agenda/AgendaMeetingEditor.h"
#include "CorvelleUI/Channels/Agenda/AgendaServices.h"
#include "CorvelleUI/Channels/ChannelPageTypes.h"
#include "Support/AsyncFlow.h"
#include "Support/Date.h"

namespace CorvelleUI {

class ChannelContext;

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

// One column of the week: a local day from midnight, with the visible meetings that start on it.
struct AgendaDay {
    Support::Date date;
    std::string weekdayLabel;
    std::string dayNumber;
    bool isToday = false;
    std::vector<ChannelsKit::ChannelMeeting> meetings;

    bool operator==(const AgendaDay&) const = default;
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

namespace AgendaMeetings {

// A meeting's start, when its text is an ISO 8601 date.
std::optional<Support::Date> parseDate(std::string_view text);
// Sorts by start; a start that does not read comes first.
bool startsEarlier(const ChannelsKit::ChannelMeeting& left, const ChannelsKit::ChannelMeeting& right);
// A draft's attendee entry: a member's user id, or an outside address (with "@").
bool isMemberID(std::string_view entry);
bool isExternalEmail(std::string_view entry);
// The "Join" link: only an https address on the meeting service's own host.
std::optional<std::string> meetURL(const ChannelsKit::ChannelMeeting& meeting);

} // namespace AgendaMeetings

// The agenda tab: the channel's meetings in a week and their types, with the meeting editor, the
// calendar sync, the attendees and the contacts offered as outside invitees as objects of their
// own. Made by its channel page over the page's channel context (which must outlive it), which
// wires the providers right after; with no seeded meetings or meeting types it starts idle and loads when its view starts it. Its state lives on the UI
// thread; the service, the calendar and the contacts are called on the executor.
//
// Only the newest week request (a load or a week move) stores its meetings, so quick moves
// never show another week's rows. Only https links become "Join".
class ChannelAgendaViewModel final : public QObject, public std::enable_shared_from_this<ChannelAgendaViewModel> {
    Q_OBJECT
    Q_PROPERTY(int phase READ phaseValue NOTIFY changed)
    Q_PROPERTY(bool hasLoaded READ hasLoaded WRITE setHasLoaded NOTIFY changed)
    Q_PROPERTY(QString weekRangeLabel READ weekRangeText NOTIFY changed)
    Q_PROPERTY(bool isWeekEmpty READ isWeekEmpty NOTIFY changed)
    // Each day: date key, weekdayLabel, dayNumber, isToday, accessibilityLabel and its cards.
    Q_PROPERTY(QVariantList days READ dayList NOTIFY changed)
    // The editor's attendees section.
    Q_PROPERTY(CorvelleUI::AgendaAttendeePicker* attendees READ attendees CONSTANT)
    // The editor's contacts section.
    Q_PROPERTY(CorvelleUI::AgendaContactSearch* contactSearch READ contactSearch CONSTANT)
    // The meeting editor: the draft, its save and delete.
    Q_PROPERTY(CorvelleUI::AgendaMeetingEditor* editor READ editor CONSTANT)
    // The meetings' calendar events.
    Q_PROPERTY(CorvelleUI::AgendaCalendarSync* sync READ sync CONSTANT)

public:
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

    ChannelAgendaViewModel(ChannelContext& context, Support::Date referenceNow, Support::Calendar calendar, Seeds seeds);

    // Set by the page; the last three only when the application has them.
    std::function<std::vector<ChannelMemberDisplay>()> membersProvider;
    std::function<bool()> isAdminProvider;
    std::function<void()> onInvite;
    std::function<bool()> googleConnectedProvider;
    std::optional<AgendaCalendarScheduling> scheduler;
    std::optional<AgendaContactsProviding> contactsProvider;

    const ChannelsKit::Channel& channel() const;
    const std::shared_ptr<ChannelsKit::ChannelsService>& service() const;
    // The channel's user, else the one this tab fetched while the channel had none.
    const std::optional<ChannelsKit::ChannelsIdentity>& identity() const;
    Support::Date referenceNow() const { return referenceNow_; }
    const Support::Calendar& calendar() const { return calendar_; }
    const std::vector<ChannelsKit::ChannelMeeting>& meetings() const { return meetings_; }
    const std::vector<ChannelsKit::MeetingType>& meetingTypes() const { return meetingTypes_; }
    ChannelsLoadPhase phase() const { return phase_; }
    bool hasLoaded() const { return hasLoaded_; }
    Support::Date weekStart() const { return weekStart_; }
    // The contacts offered as outside invitees, and their search.
    AgendaContactSearch* contactSearch() const { return contactSearch_.get(); }
    // Who is in the draft's meeting.
    AgendaAttendeePicker* attendees() const { return attendees_.get(); }
    // The draft being edited, its save and delete.
    AgendaMeetingEditor* editor() const { return editor_.get(); }
    // The meetings' calendar events, their write-back and retry.
    AgendaCalendarSync* sync() const { return sync_.get(); }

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

    bool isVisible(const ChannelsKit::ChannelMeeting& meeting) const;
    std::optional<ChannelsKit::MeetingType> typeOfMeeting(const ChannelsKit::ChannelMeeting& meeting) const;
    std::string timeLabel(const ChannelsKit::ChannelMeeting& meeting) const;
    std::vector<ChannelMemberDisplay> attendeeDisplays(const ChannelsKit::ChannelMeeting& meeting) const;
    // The text every date is sent to the backend as: local time with the zone's offset.
    std::string isoWire(Support::Date date) const { return AgendaDates::iso8601(calendar_, date); }

    void setHasLoaded(bool loaded);

    Q_INVOKABLE void load();
    Q_INVOKABLE void reload();
    Q_INVOKABLE void previousWeek();
    Q_INVOKABLE void nextWeek();
    Q_INVOKABLE void goToToday();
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
    // The search reads pages on this agenda's executor; the picker edits the draft's attendees;
    // the editor and the sync write through its service and reload its week.
    friend class AgendaContactSearch;
    friend class AgendaAttendeePicker;
    friend class AgendaMeetingEditor;
    friend class AgendaCalendarSync;
    friend class AgendaMeetingSaving;

    int phaseValue() const { return static_cast<int>(phase_); }
    QString weekRangeText() const;
    QVariantList dayList() const;
    QVariantMap cardOf(const ChannelsKit::ChannelMeeting& meeting) const;
    Support::AsyncFlow flow() const;
    // Refetches the shown week; `done` once its answer (or failure) is in.
    void reloadWeek(std::function<void()> done = {});

    ChannelContext& context_;
    std::optional<ChannelsKit::ChannelsIdentity> fetchedIdentity_;
    Support::Date referenceNow_;
    Support::Calendar calendar_;
    std::vector<ChannelMemberDisplay> seededMembers_;
    bool seededIsAdmin_ = false;
    bool seededGoogleConnected_ = false;
    std::vector<ChannelsKit::ChannelMeeting> meetings_;
    std::vector<ChannelsKit::MeetingType> meetingTypes_;
    ChannelsLoadPhase phase_ = ChannelsLoadPhase::idle;
    bool hasLoaded_ = false;
    Support::Date weekStart_;
    // Loads and week moves: only the newest stores its meetings; only the newest load sets the
    // phase.
    Support::Generation weekRequests_;
    std::uint64_t loadRequests_ = 0;
    std::unique_ptr<AgendaContactSearch> contactSearch_;
    std::unique_ptr<AgendaAttendeePicker> attendees_ = std::make_unique<AgendaAttendeePicker>(*this);
    std::unique_ptr<AgendaMeetingEditor> editor_ = std::make_unique<AgendaMeetingEditor>(*this);
    std::unique_ptr<AgendaCalendarSync> sync_;
};

} // namespace CorvelleUI
