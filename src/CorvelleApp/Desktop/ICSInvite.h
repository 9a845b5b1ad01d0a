#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "CorvelleApp/Desktop/ActionDrafts.h"
#include "Support/Date.h"

namespace CorvelleApp {

// An event draft with invitees as an iCalendar (RFC 5545) file that the user's calendar
// application opens and sends the invitations from. No state; any thread may call it.
namespace ICSInvite {

// The whole calendar text, CRLF line ends included; nothing when the draft has no start.
// `stamp` is the moment of writing (DTSTAMP). The title and the notes are written without their
// control characters (`withoutControlCharacters`), the notes' line breaks as "\n". An organizer
// or attendee address holding a control character (a line break, a tab, any other) is left out,
// so model-written text cannot add a property to the file; other addresses are written as they are.
std::optional<std::string> text(
    const EventDraft& draft, const std::optional<std::string>& organizer, Support::Date stamp);

// The same event for the user's calendar without invitations: no ORGANIZER or ATTENDEE lines,
// and the notes as given (the caller adds the invitees to them), cleaned and escaped the same way.
std::optional<std::string> eventText(const EventDraft& draft, const std::string& notes, Support::Date stamp);

// "$XDG_CACHE_HOME/Corvelle/voxlet-invites" (XDG_CACHE_HOME defaults to ~/.cache).
std::filesystem::path defaultFolder();

// Writes the text into `folder` (made private, mode 0700, when missing) as "invite-<uid
// token>.ics", mode 0600, atomically: an earlier file of that name is replaced, never half
// written. Nothing when the folder is not a private folder of this user or the write fails.
std::optional<std::filesystem::path> write(
    const std::string& text, const std::string& id, const std::filesystem::path& folder = defaultFolder());

// The same for a file named as given ("event-<uid token>.ics" for the direct path).
std::optional<std::filesystem::path> writeNamed(
    const std::string& text, const std::string& fileName, const std::filesystem::path& folder);

// Removes the files `write` and `writeNamed` leave in `folder` (invites, events, and writes cut
// short) last changed before `before`; links and other files are left alone, and so is a folder
// that is not this user's. The number removed.
std::size_t removeFilesWrittenBefore(const std::filesystem::path& folder, std::filesystem::file_time_type before);

// The draft id with every character that is not a letter or a number made a hyphen.
std::string uidToken(std::string_view id);
// One content line folded so that no physical line exceeds 74 octets: between user-perceived
// characters, and between the code points of a character too long for a line of its own.
std::string foldLine(std::string_view line);
// The TEXT escaping of SUMMARY and DESCRIPTION.
std::string escapeText(std::string_view text);
// The text with every control character removed but the tab and the line feed (a CR LF pair is
// left as its line feed, a lone CR goes): what SUMMARY and DESCRIPTION are written from, since a
// NUL or a bare CR makes calendar readers drop or cut the event. Ill-formed UTF-8 reads as U+FFFD.
std::string withoutControlCharacters(std::string_view text);
// "yyyyMMdd'T'HHmmss'Z'" in UTC.
std::string formatDate(Support::Date date);
// Whether the text holds a control character (U+0000–U+001F, U+007F–U+009F).
bool hasControlCharacter(std::string_view text);

} // namespace ICSInvite

} // namespace CorvelleApp
