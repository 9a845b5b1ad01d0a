#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "CorvelleApp/Desktop/ActionServices.h"
#include "Support/SerialQueue.h"

namespace Platform {
class DesktopHandlerLauncher;
}

namespace CorvelleApp {

// The user's calendar on this desktop. Linux has no shared event store, so an event always
// reaches the calendar application as an iCalendar file opened with xdg-open: with attendees as
// an invite (organizer and attendee lines, the application sends the invitations), otherwise, or
// when the invite cannot be written or opened, as a plain event whose description lists the
// invitees. "Write access" means a desktop application is registered for text/calendar. The
// files are private (0600 in a 0700 folder) and removed once the calendar application has had
// time to read them.
//
// Every member blocks on the handler programs (a few seconds at most): call it off the UI thread.
class EventKitCalendarWriter final : public CalendarWriting {
public:
    struct Options {
        std::shared_ptr<Platform::DesktopHandlerLauncher> launcher;
        // Where the files go; ICSInvite::defaultFolder() in the application.
        std::filesystem::path folder;
        std::function<Support::Date()> now;
        // An opened file is removed `keepFor` after xdg-open took it (the calendar application
        // reads it as it starts, which may take a while), timed by this clock on a queue of the
        // writer's own, made at the first file; the system's clock when none.
        std::shared_ptr<Support::Clock> clock;
        Support::Clock::Duration keepFor = std::chrono::minutes(5);
    };

    explicit EventKitCalendarWriter(Options options);

    // Removes the files of earlier schedules older than `keepFor` first. A file written and not
    // opened is removed at once; an opened one `keepFor` later on the cleanup queue.
    ScheduleResult schedule(const EventDraft& draft, const std::optional<std::string>& organizer) override;

    // Removes the files left in the folder (by a quit before their time, or a crash) that were
    // written more than `keepFor` ago: at launch and before each schedule. Blocks on the disk.
    void removeUsedFiles() const;

    // Whether a calendar application takes text/calendar (xdg-mime query default text/calendar).
    bool requestWriteAccess() const;

    // Opens a written file in the default application for it; true when xdg-open took it.
    bool openICS(const std::filesystem::path& file) const;

    // The notes, then (after a blank line, when there are notes) "Invitees: " and every attendee
    // entry joined by ", "; the notes unchanged without attendees.
    static std::string notesWithInvitees(const std::string& notes, const std::vector<std::string>& attendees);

private:
    // The file was opened: removed `keepFor` from now.
    void removeLater(const std::filesystem::path& file) const;

    Options options_;
    mutable std::mutex cleanupLock_;
    mutable std::shared_ptr<Support::SerialQueue> cleanup_;
};

} // namespace CorvelleApp
