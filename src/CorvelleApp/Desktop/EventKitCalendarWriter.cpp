#include "CorvelleApp/Desktop/EventKitCalendarWriter.h"

#include <unistd.h>

#include "CorvelleApp/Desktop/ICSInvite.h"
#include "Platform/DesktopHandlerLauncher.h"
#include "Support/Text.h"

namespace CorvelleApp {

namespace {

constexpr const char* couldNotWrite = "Couldn't write the event for your calendar app.";
constexpr const char* couldNotOpen = "Couldn't open the event in your calendar app.";

} // namespace

EventKitCalendarWriter::EventKitCalendarWriter(Options options)
    : options_(std::move(options))
{
    if (!options_.now) {
        options_.now = [] { return Support::Date::now(); };
    }
}

ScheduleResult EventKitCalendarWriter::schedule(const EventDraft& draft, const std::optional<std::string>& organizer)
{
    if (!draft.start) {
        return ActionError { ActionError::Kind::invalidTime, {} };
    }
    const Support::Date stamp = options_.now();
    removeUsedFiles();

    if (!draft.attendees.empty()) {
        if (const auto text = ICSInvite::text(draft, organizer, stamp)) {
            if (const auto file = ICSInvite::write(*text, draft.id, options_.folder)) {
                if (openICS(*file)) {
                    removeLater(*file);
                    return "ics:" + file->filename().string();
                }
                ::unlink(file->c_str());
            }
        }
    }

    if (!requestWriteAccess()) {
        return ActionError { ActionError::Kind::permissionDenied, {} };
    }
    const auto text = ICSInvite::eventText(draft, notesWithInvitees(draft.notes, draft.attendees), stamp);
    const auto file = text
        ? ICSInvite::writeNamed(*text, "event-" + ICSInvite::uidToken(draft.id) + ".ics", options_.folder)
        : std::nullopt;
    if (!file) {
        return ActionError { ActionError::Kind::failed, couldNotWrite };
    }
    if (!openICS(*file)) {
        ::unlink(file->c_str());
        return ActionError { ActionError::Kind::failed, couldNotOpen };
    }
    removeLater(*file);
    // The calendar application gives no identifier back.
    return draft.id;
}

void EventKitCalendarWriter::removeUsedFiles() const
{
    const auto before = std::filesystem::file_time_type::clock::now()
        - std::chrono::duration_cast<std::filesystem::file_time_type::duration>(options_.keepFor);
    ICSInvite::removeFilesWrittenBefore(options_.folder, before);
}

void EventKitCalendarWriter::removeLater(const std::filesystem::path& file) const
{
    std::shared_ptr<Support::SerialQueue> queue;
    {
        std::lock_guard guard(cleanupLock_);
        if (!cleanup_) {
            cleanup_ = std::make_shared<Support::SerialQueue>("corvelle.invites", options_.clock);
        }
        queue = cleanup_;
    }
    queue->asyncAfter(options_.keepFor, [file] { ::unlink(file.c_str()); });
}

bool EventKitCalendarWriter::requestWriteAccess() const
{
    const auto result = options_.launcher->run(
        "xdg-mime", { "query", "default", "text/calendar" }, Platform::DesktopHandlerLauncher::Output::capture);
    return result.status == Platform::DesktopHandlerLauncher::Status::exited && result.exitCode == 0
        && !Support::Text::trimmed(result.output).empty();
}

bool EventKitCalendarWriter::openICS(const std::filesystem::path& file) const
{
    // An absolute path: never read as an option or as an address.
    return options_.launcher->run("xdg-open", { std::filesystem::absolute(file).string() }).succeeded();
}

std::string EventKitCalendarWriter::notesWithInvitees(
    const std::string& notes, const std::vector<std::string>& attendees)
{
    if (attendees.empty()) {
        return notes;
    }
    std::string line = "Invitees: ";
    for (std::size_t i = 0; i < attendees.size(); ++i) {
        if (i > 0) {
            line += ", ";
        }
        line += attendees[i];
    }
    return notes.empty() ? line : notes + "\n\n" + line;
}

} // namespace CorvelleApp
