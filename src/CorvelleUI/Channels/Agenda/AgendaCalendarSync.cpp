// The calendar events of the agenda's meetings: made, written back to their rows, and retried.

#include "CorvelleUI/Channels/Agenda/AgendaCalendarSync.h"

#include <algorithm>
#include <utility>

#include "CorvelleUI/Channels/Agenda/ChannelAgendaViewModel.h"
#include "Support/AsyncFlow.h"
#include "Support/CurrentError.h"
#include "Support/Log.h"
#include "Support/Text.h"

namespace CorvelleUI {

using ChannelsKit::ChannelMeeting;
using ChannelsKit::MeetingPatch;

AgendaCalendarSync::AgendaCalendarSync(ChannelAgendaViewModel& agenda, std::set<std::string> pendingSyncIDs)
    : agenda_(agenda)
    , pendingSyncIDs_(std::move(pendingSyncIDs))
{
}

bool AgendaCalendarSync::needsSyncRetry(const ChannelMeeting& meeting) const
{
    return pendingSyncIDs_.contains(meeting.id) && !meeting.googleEventID && agenda_.googleConnected();
}

std::vector<std::string> AgendaCalendarSync::calendarAttendeeEmails(const std::set<std::string>& attendees) const
{
    const auto all = agenda_.members();
    std::vector<std::string> collected;
    for (const auto& entry : attendees) {
        if (AgendaMeetings::isExternalEmail(entry)) {
            collected.push_back(entry);
            continue;
        }
        const auto found
            = std::find_if(all.begin(), all.end(), [&](const ChannelMemberDisplay& m) { return m.userID == entry; });
        if (found != all.end() && found->email) {
            collected.push_back(*found->email);
        }
    }
    std::set<std::string> seen;
    std::vector<std::string> kept;
    for (const auto& email : collected) {
        if (seen.insert(Support::Text::lowercased(email)).second) {
            kept.push_back(email);
        }
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}

AgendaCalendarEvent AgendaCalendarSync::eventFor(const std::string& title, Support::Date start, std::int64_t minutes,
    const std::set<std::string>& attendees, const std::string& meetingID) const
{
    return AgendaCalendarEvent { .title = title,
        .startsAt = start,
        .durationMinutes = minutes,
        .timeZone = agenda_.calendar().zoneName(),
        .attendeeEmails = calendarAttendeeEmails(attendees),
        .requestID = meetingID };
}

void AgendaCalendarSync::syncCalendarEvent(const AgendaCalendarEvent& event, std::function<void()> done)
{
    const auto meetingID = event.requestID;
    const auto giveUp = [this, &meetingID, &done] {
        pendingSyncIDs_.insert(meetingID);
        Q_EMIT agenda_.changed();
        if (done) {
            done();
        }
    };
    if (!agenda_.service()) {
        giveUp();
        return;
    }
    if (const auto held = heldSyncResults_.find(meetingID); held != heldSyncResults_.end()) {
        writeBackSync(meetingID, held->second, std::move(done));
        return;
    }
    const auto& scheduler = agenda_.scheduler;
    if (!scheduler || !scheduler->createEvent) {
        giveUp();
        return;
    }
    agenda_.flow().run([create = scheduler->createEvent, event](
                           std::stop_token stop) { return Support::attempt([&] { return create(event, stop); }); },
        [agenda = agenda_.shared_from_this(), meetingID, done = std::move(done)](
            Support::Outcome<std::pair<std::string, std::optional<std::string>>> made) mutable {
            auto* const sync = agenda->sync();
            if (!made.ok()) {
                Support::Log::error("Corvelle agenda: calendar event of a meeting not created: {}",
                    Support::errorText(made.error, "unknown failure"));
                sync->pendingSyncIDs_.insert(meetingID);
                Q_EMIT agenda->changed();
                if (done) {
                    done();
                }
                return;
            }
            HeldSyncResult result { made.value->first, made.value->second };
            sync->heldSyncResults_[meetingID] = result;
            sync->writeBackSync(meetingID, std::move(result), std::move(done));
        });
}

void AgendaCalendarSync::writeBackSync(const std::string& meetingID, HeldSyncResult result, std::function<void()> done)
{
    MeetingPatch patch;
    patch.googleEventID = result.eventID;
    patch.googleMeetURL = result.meetURL;
    patch.syncStatus = "synced";
    agenda_.flow().run(
        [service = agenda_.service(), meetingID, patch](std::stop_token stop) {
            return Support::attempt([&] { return service->updateMeeting(meetingID, patch, stop); });
        },
        [agenda = agenda_.shared_from_this(), meetingID, done = std::move(done)](
            Support::Outcome<ChannelMeeting> written) {
            auto* const sync = agenda->sync();
            if (written.ok()) {
                sync->pendingSyncIDs_.erase(meetingID);
                sync->heldSyncResults_.erase(meetingID);
            } else {
                sync->pendingSyncIDs_.insert(meetingID);
            }
            Q_EMIT agenda->changed();
            if (done) {
                done();
            }
        });
}

void AgendaCalendarSync::retrySync(const QString& meetingIDText)
{
    const auto meetingID = meetingIDText.toStdString();
    if (!agenda_.googleConnected() || retryingSyncMeetingID_) {
        return;
    }
    const auto& meetings = agenda_.meetings();
    const auto found = std::find_if(
        meetings.begin(), meetings.end(), [&](const ChannelMeeting& meeting) { return meeting.id == meetingID; });
    if (found == meetings.end() || found->googleEventID) {
        return;
    }
    const auto start = AgendaMeetings::parseDate(found->startsAt);
    if (!start) {
        return;
    }
    retryingSyncMeetingID_ = meetingID;
    Q_EMIT agenda_.changed();
    std::set<std::string> attendees(found->attendees.begin(), found->attendees.end());
    attendees.insert(found->externalEmails.begin(), found->externalEmails.end());
    const auto event = eventFor(found->title, *start, found->durationMinutes, attendees, meetingID);
    syncCalendarEvent(event, [agenda = agenda_.shared_from_this(), meetingID] {
        auto* const sync = agenda->sync();
        if (sync->pendingSyncIDs_.contains(meetingID)) {
            sync->retryingSyncMeetingID_.reset();
            Q_EMIT agenda->changed();
            return;
        }
        agenda->reloadWeek([agenda] {
            agenda->sync()->retryingSyncMeetingID_.reset();
            Q_EMIT agenda->changed();
        });
    });
}

} // namespace CorvelleUI
