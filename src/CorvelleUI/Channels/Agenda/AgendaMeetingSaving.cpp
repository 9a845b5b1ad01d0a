// The meeting editor's save and delete: the draft written as a new meeting or as a stored one's
// changes, its calendar event kept in step, and the stored meeting deleted.

#include "CorvelleUI/Channels/Agenda/AgendaMeetingSaving.h"

#include <algorithm>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "CorvelleUI/Channels/Agenda/AgendaMeetingEditor.h"
#include "CorvelleUI/Channels/Agenda/ChannelAgendaViewModel.h"
#include "CorvelleUI/Channels/ChannelPageViewModel.h"
#include "Support/AsyncFlow.h"
#include "Support/CurrentError.h"
#include "Support/Log.h"
#include "Support/Text.h"

namespace CorvelleUI {

using ChannelsKit::ChannelMeeting;
using ChannelsKit::MeetingPatch;

namespace {

std::vector<std::string> savingSorted(std::vector<std::string> entries)
{
    std::sort(entries.begin(), entries.end());
    return entries;
}

} // namespace

AgendaMeetingSaving::AgendaMeetingSaving(ChannelAgendaViewModel& agenda, AgendaMeetingEditor& editor)
    : agenda_(agenda)
    , editor_(editor)
{
    connect(&agenda_, &ChannelAgendaViewModel::changed, this, &AgendaMeetingSaving::changed);
}

void AgendaMeetingSaving::reset()
{
    saveError_.reset();
    confirmingDelete_ = false;
}

bool AgendaMeetingSaving::canPressSave() const
{
    return editor_.canSaveDraft() && !isSaving_;
}

QString AgendaMeetingSaving::saveTitle() const
{
    return editor_.isEditingExisting() ? QStringLiteral("Save") : QStringLiteral("Create");
}

bool AgendaMeetingSaving::showsDeleteItem() const
{
    return editor_.isEditingExisting() && editor_.canEditDraft();
}

ChannelsKit::MeetingPatch AgendaMeetingSaving::meetingPatch(
    const ChannelMeeting& stored, const MeetingDraft& draft) const
{
    MeetingPatch patch;
    const auto title = Support::Text::trimmed(draft.title);
    if (title != stored.title) {
        patch.title = title;
    }
    const auto storedStart = AgendaMeetings::parseDate(stored.startsAt);
    if (!storedStart || *storedStart != draft.startsAt) {
        patch.startsAt = agenda_.isoWire(draft.startsAt);
    }
    if (draft.meetingTypeID && draft.meetingTypeID != stored.meetingTypeID) {
        patch.meetingTypeID = draft.meetingTypeID;
    }
    std::vector<std::string> memberIDs;
    std::vector<std::string> emails;
    for (const auto& entry : draft.attendees) {
        (AgendaMeetings::isMemberID(entry) ? memberIDs : emails).push_back(entry);
    }
    const std::set<std::string> storedMembers(stored.attendees.begin(), stored.attendees.end());
    if (std::set<std::string>(memberIDs.begin(), memberIDs.end()) != storedMembers) {
        patch.attendees = savingSorted(memberIDs);
    }
    const std::set<std::string> storedEmails(stored.externalEmails.begin(), stored.externalEmails.end());
    if (std::set<std::string>(emails.begin(), emails.end()) != storedEmails) {
        patch.externalEmails = savingSorted(emails);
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

void AgendaMeetingSaving::setConfirmingDelete(bool confirming)
{
    if (confirming == confirmingDelete_) {
        return;
    }
    confirmingDelete_ = confirming;
    Q_EMIT agenda_.changed();
}

// Saving and deleting

void AgendaMeetingSaving::save()
{
    if (!agenda_.service() || !editor_.draft_) {
        return;
    }
    if (!editor_.canSaveDraft() || !editor_.canEditDraft()) {
        return;
    }
    auto draft = *editor_.draft_;
    isSaving_ = true;
    saveError_.reset();
    Q_EMIT agenda_.changed();
    if (draft.meetingID && editor_.editingOriginal_) {
        saveUpdate(std::move(draft), *editor_.editingOriginal_);
    } else {
        saveCreate(std::move(draft));
    }
}

void AgendaMeetingSaving::saveCreate(MeetingDraft draft)
{
    std::vector<std::string> memberIDs;
    std::vector<std::string> emails;
    for (const auto& entry : draft.attendees) {
        (AgendaMeetings::isMemberID(entry) ? memberIDs : emails).push_back(entry);
    }
    const auto title = Support::Text::trimmed(draft.title);
    const auto note = Support::Text::trimmed(draft.note);
    agenda_.flow().run(
        [service = agenda_.service(), channelID = agenda_.channel().id, title, start = agenda_.isoWire(draft.startsAt),
            type = draft.meetingTypeID, memberIDs = savingSorted(memberIDs), emails = savingSorted(emails),
            note = note.empty() ? std::nullopt : std::optional(note),
            minutes = draft.durationMinutes](std::stop_token stop) {
            return Support::attempt([&] {
                return service->createMeeting(channelID, title, start, type, memberIDs, emails, note, minutes, stop);
            });
        },
        [agenda = agenda_.shared_from_this(), draft, title](Support::Outcome<ChannelMeeting> created) {
            auto* const saving = agenda->editor()->saving();
            if (!created.ok()) {
                saving->saveFailed(created.error);
                return;
            }
            if (agenda->googleConnected() && draft.createMeetLink) {
                const auto event = agenda->sync()->eventFor(
                    title, draft.startsAt, draft.durationMinutes, draft.attendees, created.value->id);
                agenda->sync()->syncCalendarEvent(event, [agenda] { agenda->editor()->saving()->saveSucceeded(); });
                return;
            }
            saving->saveSucceeded();
        });
}

void AgendaMeetingSaving::saveUpdate(MeetingDraft draft, ChannelMeeting stored)
{
    const auto meetingID = *draft.meetingID;
    auto patch = meetingPatch(stored, draft);
    const bool relevant
        = patch.title || patch.startsAt || patch.durationMinutes || patch.attendees || patch.externalEmails;
    const bool mine = editor_.createdByMe(stored.createdBy);
    const bool hasEvent = stored.googleEventID.has_value();
    if (hasEvent && relevant && !mine) {
        // The creator's calendar keeps the event as it was.
        patch.syncStatus = "local";
    }
    const auto afterWrite = [meetingID, draft, stored, relevant, mine, hasEvent](
                                const std::shared_ptr<ChannelAgendaViewModel>& agenda) {
        if (!(hasEvent && mine && relevant && agenda->googleConnected() && agenda->scheduler)) {
            agenda->editor()->saving()->saveSucceeded();
            return;
        }
        const auto event = agenda->sync()->eventFor(
            Support::Text::trimmed(draft.title), draft.startsAt, draft.durationMinutes, draft.attendees, meetingID);
        agenda->flow().run(
            [update = agenda->scheduler->updateEvent, eventID = *stored.googleEventID, event](std::stop_token stop) {
                const auto outcome = Support::attempt([&] { update(eventID, event, stop); });
                if (!outcome.ok()) {
                    Support::Log::error("Corvelle agenda: calendar update of a meeting failed: {}",
                        Support::errorText(outcome.error, "unknown failure"));
                }
            },
            [agenda] { agenda->editor()->saving()->saveSucceeded(); });
    };
    if (patch == MeetingPatch {}) {
        afterWrite(agenda_.shared_from_this());
        return;
    }
    agenda_.flow().run(
        [service = agenda_.service(), meetingID, patch](std::stop_token stop) {
            return Support::attempt([&] { return service->updateMeeting(meetingID, patch, stop); });
        },
        [agenda = agenda_.shared_from_this(), afterWrite](Support::Outcome<ChannelMeeting> updated) {
            if (!updated.ok()) {
                agenda->editor()->saving()->saveFailed(updated.error);
                return;
            }
            afterWrite(agenda);
        });
}

void AgendaMeetingSaving::saveSucceeded()
{
    editor_.draft_.reset();
    editor_.editingOriginal_.reset();
    confirmingDelete_ = false;
    agenda_.contactSearch()->clearQuery();
    Q_EMIT agenda_.changed();
    agenda_.reloadWeek([weak = agenda_.weak_from_this()] {
        if (const auto agenda = weak.lock()) {
            agenda->editor()->saving()->isSaving_ = false;
            Q_EMIT agenda->changed();
        }
    });
}

void AgendaMeetingSaving::saveFailed(const std::exception_ptr& failure)
{
    saveError_ = channelFailureText(failure);
    isSaving_ = false;
    Q_EMIT agenda_.changed();
}

void AgendaMeetingSaving::deleteMeeting()
{
    if (!agenda_.service() || !editor_.draft_ || !editor_.draft_->meetingID || !confirmingDelete_
        || !editor_.canEditDraft()) {
        return;
    }
    isDeleting_ = true;
    saveError_.reset();
    Q_EMIT agenda_.changed();
    std::optional<std::string> eventID;
    std::function<void(const std::string&, std::stop_token)> cancel;
    if (editor_.editingOriginal_ && editor_.editingOriginal_->googleEventID && agenda_.googleConnected()
        && editor_.createdByMe(editor_.editingOriginal_->createdBy) && agenda_.scheduler
        && agenda_.scheduler->cancelEvent) {
        eventID = editor_.editingOriginal_->googleEventID;
        cancel = agenda_.scheduler->cancelEvent;
    }
    // The row goes first: a failed deletion keeps the meeting and its invitees' event alike.
    agenda_.flow().run(
        [service = agenda_.service(), meetingID = *editor_.draft_->meetingID, eventID, cancel](std::stop_token stop) {
            auto deleted = Support::attempt([&] { service->deleteMeeting(meetingID, stop); });
            if (deleted.ok() && eventID) {
                const auto cancelled = Support::attempt([&] { cancel(*eventID, stop); });
                if (!cancelled.ok()) {
                    Support::Log::error("Corvelle agenda: calendar event of a deleted meeting not cancelled: {}",
                        Support::errorText(cancelled.error, "unknown failure"));
                }
            }
            return deleted;
        },
        [agenda = agenda_.shared_from_this()](Support::Outcome<Support::Done> deleted) {
            auto* const saving = agenda->editor()->saving();
            if (!deleted.ok()) {
                saving->saveError_ = channelFailureText(deleted.error);
                saving->isDeleting_ = false;
                Q_EMIT agenda->changed();
                return;
            }
            agenda->editor()->draft_.reset();
            agenda->editor()->editingOriginal_.reset();
            saving->confirmingDelete_ = false;
            Q_EMIT agenda->changed();
            agenda->reloadWeek([agenda] {
                agenda->editor()->saving()->isDeleting_ = false;
                Q_EMIT agenda->changed();
            });
        });
}

} // namespace CorvelleUI
