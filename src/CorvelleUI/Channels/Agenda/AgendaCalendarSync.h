#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ChannelsKit/ChannelsService.h"
#include "CorvelleUI/Channels/Agenda/AgendaServices.h"
#include "Support/Date.h"

namespace CorvelleUI {

class ChannelAgendaViewModel;

// A calendar event already made whose id the meeting row does not hold yet.
struct HeldSyncResult {
    std::string eventID;
    std::optional<std::string> meetURL;
};

// The calendar events of the agenda's meetings: an event made for a meeting is written back to
// its row; a meeting whose event or write-back failed waits for a retry, and an event made but
// not written back is held, so that a retry writes it instead of making a second one. Owned by
// its agenda, whose scheduler it calls and whose week it reloads after a retry went through;
// every change is announced as the agenda's `changed`. UI thread.
class AgendaCalendarSync final : public QObject {
    Q_OBJECT

public:
    AgendaCalendarSync(ChannelAgendaViewModel& agenda, std::set<std::string> pendingSyncIDs);

    const std::set<std::string>& pendingSyncIDs() const { return pendingSyncIDs_; }
    const std::optional<std::string>& retryingSyncMeetingID() const { return retryingSyncMeetingID_; }
    const std::map<std::string, HeldSyncResult>& heldSyncResults() const { return heldSyncResults_; }

    bool needsSyncRetry(const ChannelsKit::ChannelMeeting& meeting) const;
    // The members' addresses and the outside ones, once each whatever their case, sorted.
    std::vector<std::string> calendarAttendeeEmails(const std::set<std::string>& attendees) const;
    AgendaCalendarEvent eventFor(const std::string& title, Support::Date start, std::int64_t minutes,
        const std::set<std::string>& attendees, const std::string& meetingID) const;
    // The sync of one meeting's calendar event, `done` after it settled (it never fails outward).
    void syncCalendarEvent(const AgendaCalendarEvent& event, std::function<void()> done = {});

    Q_INVOKABLE void retrySync(const QString& meetingID);

private:
    void writeBackSync(const std::string& meetingID, HeldSyncResult result, std::function<void()> done);

    ChannelAgendaViewModel& agenda_;
    std::set<std::string> pendingSyncIDs_;
    std::optional<std::string> retryingSyncMeetingID_;
    std::map<std::string, HeldSyncResult> heldSyncResults_;
};

} // namespace CorvelleUI
