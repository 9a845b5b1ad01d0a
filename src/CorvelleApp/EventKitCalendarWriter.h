#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CorvelleApp/ActionServices.h"

namespace Platform {
class DesktopHandlerLauncher;
}

namespace CorvelleApp {

// The user's calendar on this desktop. Linux has no shared event store, so an event always
// reaches the calendar application as an iCalendar file opened with xdg-open: with attendees as
// an invite (organizer and attendee lines, the application sends the invitations), otherwise, or
// when the invite cannot be written or opened, as a plain event whose description lists the
// invitees. "Write access" means a desktop application is registered for text/calendar.
//
// Every member blocks on the handler programs (a few seconds at most): call it off the UI thread.
class EventKitCalendarWriter final : public CalendarWriting {
public:
    struct Options {
        std::shared_ptr<Platform::DesktopHandlerLauncher> launcher;
        // Where the files go; ICSInvite::defaultFolder() in the application.
        std::filesystem::path folder;
        std::function<Support::Date()> now;
    };

    explicit EventKitCalendarWriter(Options options);

    ScheduleResult schedule(const EventDraft& draft, const std::optional<std::string>& organizer) override;

    // Whether a calendar application takes text/calendar (xdg-mime query default text/calendar).
    bool requestWriteAccess() const;

    // Opens a written file in the default application for it; true when xdg-open took it.
    bool openICS(const std::filesystem::path& file) const;

    // The notes, then (after a blank line, when there are notes) "Invitees: " and every attendee
    // entry joined by ", "; the notes unchanged without attendees.
    static std::string notesWithInvitees(const std::string& notes, const std::vector<std::string>& attendees);

private:
    Options options_;
};

} // namespace CorvelleApp
