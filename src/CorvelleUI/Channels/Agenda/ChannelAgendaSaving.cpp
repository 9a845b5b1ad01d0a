#include <QDesktopServices>
#include <QUrl>

#include <algorithm>
#include <utility>

#include "CorvelleUI/Channels/Agenda/ChannelAgendaViewModel.h"
#include "CorvelleUI/Channels/ChannelPageFlow.h"
#include "CorvelleUI/Channels/ChannelPageViewModel.h"
#include "Support/Log.h"
#include "Support/Text.h"

// Saving, deleting and syncing the agenda's meetings, and the contacts picked as invitees.
namespace CorvelleUI {

using ChannelsKit::ChannelMeeting;
using ChannelsKit::MeetingPatch;

namespace {

std::string agendaExceptionText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "unknown failure";
    }
}

std::vector<std::string> agendaSorted(std::vector<std::string> entries)
{
    std::sort(entries.begin(), entries.end());
    return entries;
}

} // namespace

ChannelsKit::MeetingPatch ChannelAgendaViewModel::meetingPatch(
    const ChannelMeeting& stored, const MeetingDraft& draft) const
{
    MeetingPatch patch;
    const auto title = Support::Text::trimmed(draft.title);
    if (title != stored.title) {
        patch.title = title;
    }
    const auto storedStart = parseDate(stored.startsAt);
    if (!storedStart || *storedStart != draft.startsAt) {
        patch.startsAt = isoWire(draft.startsAt);
    }
    if (draft.meetingTypeID && draft.meetingTypeID != stored.meetingTypeID) {
        patch.meetingTypeID = draft.meetingTypeID;
    }
    std::vector<std::string> memberIDs;
    std::vector<std::string> emails;
    for (const auto& entry : draft.attendees) {
        (isMemberID(entry) ? memberIDs : emails).push_back(entry);
    }
    const std::set<std::string> storedMembers(stored.attendees.begin(), stored.attendees.end());
    if (std::set<std::string>(memberIDs.begin(), memberIDs.end()) != storedMembers) {
        patch.attendees = agendaSorted(memberIDs);
    }
    const std::set<std::string> storedEmails(stored.externalEmails.begin(), stored.externalEmails.end());
    if (std::set<std::string>(emails.begin(), emails.end()) != storedEmails) {
        patch.externalEmails = agendaSorted(emails);
    }
    const auto note = Support::Text::trimmed(draft.note);
    if (!note.empty() && stored.note != note) {
        patch.note = ChannelsKit::ColumnEdit<std::string>::set(note);
    } else if (note.empty() && stored.note) {
        patch.note = ChannelsKit::ColumnEdit<std::string>::clear();
    }
    if (draft.durationMinutes != stored.durationMinutes) {
        patch.durationMinutes = draft.durationMinutes;
    }
    return patch;
}

std::vector<std::string> ChannelAgendaViewModel::calendarAttendeeEmails(const std::set<std::string>& attendees) const
{
    const auto all = members();
    std::vector<std::string> collected;
    for (const auto& entry : attendees) {
        if (isExternalEmail(entry)) {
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
    return agendaSorted(std::move(kept));
}

AgendaCalendarEvent ChannelAgendaViewModel::eventFor(const std::string& title, Support::Date start,
    std::int64_t minutes, const std::set<std::string>& attendees, const std::string& meetingID) const
{
    return AgendaCalendarEvent { .title = title,
        .startsAt = start,
        .durationMinutes = minutes,
        .timeZone = calendar_.zoneName(),
        .attendeeEmails = calendarAttendeeEmails(attendees),
        .requestID = meetingID };
}

void ChannelAgendaViewModel::save()
{
    if (!service_ || !draft_) {
        return;
    }
    if (!canSaveDraft() || !canEditDraft()) {
        return;
    }
    auto draft = *draft_;
    isSaving_ = true;
    saveError_.reset();
    Q_EMIT changed();
    if (draft.meetingID && editingOriginal_) {
        saveUpdate(std::move(draft), *editingOriginal_);
    } else {
        saveCreate(std::move(draft));
    }
}

void ChannelAgendaViewModel::saveCreate(MeetingDraft draft)
{
    std::vector<std::string> memberIDs;
    std::vector<std::string> emails;
    for (const auto& entry : draft.attendees) {
        (isMemberID(entry) ? memberIDs : emails).push_back(entry);
    }
    const auto title = Support::Text::trimmed(draft.title);
    const auto note = Support::Text::trimmed(draft.note);
    flow().run(
        [service = service_, channelID = channel_.id, title, start = isoWire(draft.startsAt),
            type = draft.meetingTypeID, memberIDs = agendaSorted(memberIDs), emails = agendaSorted(emails),
            note = note.empty() ? std::nullopt : std::optional(note),
            minutes = draft.durationMinutes](std::stop_token stop) {
            return ChannelFlow::attempt([&] {
                return service->createMeeting(channelID, title, start, type, memberIDs, emails, note, minutes, stop);
            });
        },
        [self = shared_from_this(), draft, title](ChannelFlow::Outcome<ChannelMeeting> created) {
            if (!created.ok()) {
                self->saveFailed(created.error);
                return;
            }
            if (self->googleConnected() && draft.createMeetLink) {
                const auto event
                    = self->eventFor(title, draft.startsAt, draft.durationMinutes, draft.attendees, created.value->id);
                self->syncCalendarEvent(event, [self] { self->saveSucceeded(); });
                return;
            }
            self->saveSucceeded();
        });
}

void ChannelAgendaViewModel::saveUpdate(MeetingDraft draft, ChannelMeeting stored)
{
    const auto meetingID = *draft.meetingID;
    auto patch = meetingPatch(stored, draft);
    const bool relevant
        = patch.title || patch.startsAt || patch.durationMinutes || patch.attendees || patch.externalEmails;
    const bool mine = createdByMe(stored.createdBy);
    const bool hasEvent = stored.googleEventID.has_value();
    if (hasEvent && relevant && !mine) {
        // The creator's calendar keeps the event as it was.
        patch.syncStatus = "local";
    }
    const auto afterWrite = [meetingID, draft, stored, relevant, mine, hasEvent](
                                const std::shared_ptr<ChannelAgendaViewModel>& self) {
        if (!(hasEvent && mine && relevant && self->googleConnected() && self->scheduler)) {
            self->saveSucceeded();
            return;
        }
        const auto event = self->eventFor(
            Support::Text::trimmed(draft.title), draft.startsAt, draft.durationMinutes, draft.attendees, meetingID);
        self->flow().run(
            [update = self->scheduler->updateEvent, eventID = *stored.googleEventID, event](std::stop_token stop) {
                const auto outcome = ChannelFlow::attempt([&] { update(eventID, event, stop); });
                if (!outcome.ok()) {
                    Support::Log::error(
                        "Corvelle agenda: calendar update of a meeting failed: {}", agendaExceptionText(outcome.error));
                }
            },
            [self] { self->saveSucceeded(); });
    };
    if (patch == MeetingPatch {}) {
        afterWrite(shared_from_this());
        return;
    }
    flow().run(
        [service = service_, meetingID, patch](std::stop_token stop) {
            return ChannelFlow::attempt([&] { return service->updateMeeting(meetingID, patch, stop); });
        },
        [self = shared_from_this(), afterWrite](ChannelFlow::Outcome<ChannelMeeting> updated) {
            if (!updated.ok()) {
                self->saveFailed(updated.error);
                return;
            }
            afterWrite(self);
        });
}

void ChannelAgendaViewModel::saveSucceeded()
{
    draft_.reset();
    editingOriginal_.reset();
    confirmingDelete_ = false;
    contactSearch_->clearQuery();
    Q_EMIT changed();
    reloadWeek([weak = weak_from_this()] {
        if (const auto self = weak.lock()) {
            self->isSaving_ = false;
            Q_EMIT self->changed();
        }
    });
}

void ChannelAgendaViewModel::saveFailed(const std::exception_ptr& failure)
{
    saveError_ = channelFailureText(failure);
    isSaving_ = false;
    Q_EMIT changed();
}

void ChannelAgendaViewModel::syncCalendarEvent(const AgendaCalendarEvent& event, std::function<void()> done)
{
    const auto meetingID = event.requestID;
    const auto giveUp = [this, &meetingID, &done] {
        pendingSyncIDs_.insert(meetingID);
        Q_EMIT changed();
        if (done) {
            done();
        }
    };
    if (!service_) {
        giveUp();
        return;
    }
    if (const auto held = heldSyncResults_.find(meetingID); held != heldSyncResults_.end()) {
        writeBackSync(meetingID, held->second, std::move(done));
        return;
    }
    if (!scheduler || !scheduler->createEvent) {
        giveUp();
        return;
    }
    flow().run([create = scheduler->createEvent, event](
                   std::stop_token stop) { return ChannelFlow::attempt([&] { return create(event, stop); }); },
        [self = shared_from_this(), meetingID, done = std::move(done)](
            ChannelFlow::Outcome<std::pair<std::string, std::optional<std::string>>> made) mutable {
            if (!made.ok()) {
                Support::Log::error(
                    "Corvelle agenda: calendar event of a meeting not created: {}", agendaExceptionText(made.error));
                self->pendingSyncIDs_.insert(meetingID);
                Q_EMIT self->changed();
                if (done) {
                    done();
                }
                return;
            }
            HeldSyncResult result { made.value->first, made.value->second };
            self->heldSyncResults_[meetingID] = result;
            self->writeBackSync(meetingID, std::move(result), std::move(done));
        });
}

void ChannelAgendaViewModel::writeBackSync(
    const std::string& meetingID, HeldSyncResult result, std::function<void()> done)
{
    MeetingPatch patch;
    patch.googleEventID = result.eventID;
    patch.googleMeetURL = result.meetURL;
    patch.syncStatus = "synced";
    flow().run(
        [service = service_, meetingID, patch](std::stop_token stop) {
            return ChannelFlow::attempt([&] { return service->updateMeeting(meetingID, patch, stop); });
        },
        [self = shared_from_this(), meetingID, done = std::move(done)](ChannelFlow::Outcome<ChannelMeeting> written) {
            if (written.ok()) {
                self->pendingSyncIDs_.erase(meetingID);
                self->heldSyncResults_.erase(meetingID);
            } else {
                self->pendingSyncIDs_.insert(meetingID);
            }
            Q_EMIT self->changed();
            if (done) {
                done();
            }
        });
}

void ChannelAgendaViewModel::deleteMeeting()
{
    if (!service_ || !draft_ || !draft_->meetingID || !confirmingDelete_ || !canEditDraft()) {
        return;
    }
    isDeleting_ = true;
    saveError_.reset();
    Q_EMIT changed();
    std::optional<std::string> eventID;
    std::function<void(const std::string&, std::stop_token)> cancel;
    if (editingOriginal_ && editingOriginal_->googleEventID && googleConnected()
        && createdByMe(editingOriginal_->createdBy) && scheduler && scheduler->cancelEvent) {
        eventID = editingOriginal_->googleEventID;
        cancel = scheduler->cancelEvent;
    }
    // The row goes first: a failed deletion keeps the meeting and its invitees' event alike.
    flow().run(
        [service = service_, meetingID = *draft_->meetingID, eventID, cancel](std::stop_token stop) {
            auto deleted = ChannelFlow::attempt([&] { service->deleteMeeting(meetingID, stop); });
            if (deleted.ok() && eventID) {
                const auto cancelled = ChannelFlow::attempt([&] { cancel(*eventID, stop); });
                if (!cancelled.ok()) {
                    Support::Log::error("Corvelle agenda: calendar event of a deleted meeting not cancelled: {}",
                        agendaExceptionText(cancelled.error));
                }
            }
            return deleted;
        },
        [self = shared_from_this()](ChannelFlow::Outcome<ChannelFlow::Done> deleted) {
            if (!deleted.ok()) {
                self->saveError_ = channelFailureText(deleted.error);
                self->isDeleting_ = false;
                Q_EMIT self->changed();
                return;
            }
            self->draft_.reset();
            self->editingOriginal_.reset();
            self->confirmingDelete_ = false;
            Q_EMIT self->changed();
            self->reloadWeek([self] {
                self->isDeleting_ = false;
                Q_EMIT self->changed();
            });
        });
}

void ChannelAgendaViewModel::retrySync(const QString& meetingIDText)
{
    const auto meetingID = meetingIDText.toStdString();
    if (!googleConnected() || retryingSyncMeetingID_) {
        return;
    }
    const auto found = std::find_if(
        meetings_.begin(), meetings_.end(), [&](const ChannelMeeting& meeting) { return meeting.id == meetingID; });
    if (found == meetings_.end() || found->googleEventID) {
        return;
    }
    const auto start = parseDate(found->startsAt);
    if (!start) {
        return;
    }
    retryingSyncMeetingID_ = meetingID;
    Q_EMIT changed();
    std::set<std::string> attendees(found->attendees.begin(), found->attendees.end());
    attendees.insert(found->externalEmails.begin(), found->externalEmails.end());
    const auto event = eventFor(found->title, *start, found->durationMinutes, attendees, meetingID);
    syncCalendarEvent(event, [self = shared_from_this(), meetingID] {
        if (self->pendingSyncIDs_.contains(meetingID)) {
            self->retryingSyncMeetingID_.reset();
            Q_EMIT self->changed();
            return;
        }
        self->reloadWeek([self] {
            self->retryingSyncMeetingID_.reset();
            Q_EMIT self->changed();
        });
    });
}

bool ChannelAgendaViewModel::needsSyncRetry(const ChannelMeeting& meeting) const
{
    return pendingSyncIDs_.contains(meeting.id) && !meeting.googleEventID && googleConnected();
}

std::optional<std::string> ChannelAgendaViewModel::meetURL(const ChannelMeeting& meeting)
{
    if (!meeting.googleMeetURL) {
        return std::nullopt;
    }
    const QUrl url(QString::fromStdString(*meeting.googleMeetURL), QUrl::StrictMode);
    // Any member writes the link: "Join" goes only to the meeting service itself, its host exactly
    // (a name that merely starts with it is another site), on the default port, with no user part.
    if (!url.isValid() || url.scheme() != QStringLiteral("https")
        || url.host(QUrl::FullyEncoded).toLower() != QStringLiteral("meet.google.com") || url.port() != -1
        || !url.userInfo().isEmpty()) {
        return std::nullopt;
    }
    return url.toString(QUrl::FullyEncoded).toStdString();
}

void ChannelAgendaViewModel::openMeetLink(const QString& meetingID) const
{
    const auto id = meetingID.toStdString();
    for (const auto& meeting : meetings_) {
        if (meeting.id == id) {
            if (const auto link = meetURL(meeting)) {
                QDesktopServices::openUrl(QUrl(QString::fromStdString(*link)));
            }
            return;
        }
    }
}

} // namespace CorvelleUI
