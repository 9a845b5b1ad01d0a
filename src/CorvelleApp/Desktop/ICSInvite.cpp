#include "CorvelleApp/Desktop/ICSInvite.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <fmt/format.h>

#include "Support/Text.h"

namespace CorvelleApp::ICSInvite {

namespace {

constexpr std::string_view attendeePrefix = "ATTENDEE;CUTYPE=INDIVIDUAL;ROLE=REQ-PARTICIPANT;PARTSTAT=NEEDS-ACTION;";
constexpr std::string_view attendeeValuePrefix = "RSVP=TRUE:mailto:";

void replaceAll(std::string& text, std::string_view from, std::string_view to)
{
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
}

// The lines every form of the file shares, up to and including SUMMARY and DESCRIPTION.
std::vector<std::string> openingLines(const EventDraft& draft, const std::string& notes, Support::Date stamp)
{
    const Support::Date start = *draft.start;
    const Support::Date end = EventDraft::effectiveEnd(start, draft.end, draft.durationMinutes);
    std::vector<std::string> lines {
        "BEGIN:VCALENDAR",
        "VERSION:2.0",
        "PRODID:-//voxlet//Zibbo Actions//EN",
        "CALSCALE:GREGORIAN",
        "BEGIN:VEVENT",
        "UID:" + uidToken(draft.id) + "@voxlet",
        "DTSTAMP:" + formatDate(stamp),
        "DTSTART:" + formatDate(start),
        "DTEND:" + formatDate(end),
        "SUMMARY:" + escapeText(withoutControlCharacters(draft.title)),
    };
    if (const auto description = withoutControlCharacters(notes); !description.empty()) {
        lines.push_back("DESCRIPTION:" + escapeText(description));
    }
    return lines;
}

std::string joined(std::vector<std::string> lines)
{
    lines.emplace_back("END:VEVENT");
    lines.emplace_back("END:VCALENDAR");
    std::string out;
    for (const auto& line : lines) {
        out += foldLine(line);
        out += "\r\n";
    }
    return out;
}

// A folder of this user's that nobody else can read or write, made (0700) when missing. Refuses
// a link or a folder of someone else, where a planted file could be read or swapped.
bool ensurePrivateFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    if (folder.has_parent_path()) {
        const auto parent = folder.parent_path();
        if (!std::filesystem::exists(parent, error)) {
            std::filesystem::create_directories(parent, error);
            ::chmod(parent.c_str(), 0700);
        }
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    struct stat info { };
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        return false;
    }
    if ((info.st_mode & 0777) != 0700) {
        return ::chmod(folder.c_str(), 0700) == 0;
    }
    return true;
}

bool isOwnFile(const std::string& name)
{
    const bool calendarFile = (name.starts_with("invite-") || name.starts_with("event-")) && name.ends_with(".ics");
    return calendarFile || name.starts_with(".invite-");
}

} // namespace

std::size_t removeFilesWrittenBefore(const std::filesystem::path& folder, std::filesystem::file_time_type before)
{
    struct stat info { };
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        return 0;
    }
    std::size_t removed = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const auto status = entry->symlink_status(error);
        if (error || !std::filesystem::is_regular_file(status) || !isOwnFile(entry->path().filename().string())) {
            error.clear();
            continue;
        }
        const auto written = std::filesystem::last_write_time(entry->path(), error);
        if (!error && written < before && ::unlink(entry->path().c_str()) == 0) {
            ++removed;
        }
        error.clear();
    }
    return removed;
}

std::optional<std::string> text(
    const EventDraft& draft, const std::optional<std::string>& organizer, Support::Date stamp)
{
    if (!draft.start) {
        return std::nullopt;
    }
    auto lines = openingLines(draft, draft.notes, stamp);
    if (organizer && !organizer->empty() && !hasControlCharacter(*organizer)) {
        lines.push_back("ORGANIZER:mailto:" + *organizer);
    }
    for (const auto& attendee : draft.attendees) {
        if (attendee.empty() || hasControlCharacter(attendee)) {
            continue;
        }
        lines.push_back(std::string(attendeePrefix) + std::string(attendeeValuePrefix) + attendee);
    }
    return joined(std::move(lines));
}

std::optional<std::string> eventText(const EventDraft& draft, const std::string& notes, Support::Date stamp)
{
    if (!draft.start) {
        return std::nullopt;
    }
    return joined(openingLines(draft, notes, stamp));
}

std::filesystem::path defaultFolder()
{
    std::filesystem::path cache;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/') {
        cache = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        cache = std::filesystem::path(home) / ".cache";
    } else {
        cache = "/nonexistent";
    }
    return cache / "Corvelle" / "voxlet-invites";
}

std::optional<std::filesystem::path> write(
    const std::string& text, const std::string& id, const std::filesystem::path& folder)
{
    return writeNamed(text, "invite-" + uidToken(id) + ".ics", folder);
}

std::optional<std::filesystem::path> writeNamed(
    const std::string& text, const std::string& fileName, const std::filesystem::path& folder)
{
    if (!ensurePrivateFolder(folder)) {
        return std::nullopt;
    }
    const auto target = folder / fileName;
    std::string aside = (folder / ".invite-XXXXXX").string();
    const int fd = ::mkostemp(aside.data(), O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    bool ok = ::fchmod(fd, 0600) == 0;
    std::size_t written = 0;
    while (ok && written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        ok = n > 0;
        written += ok ? static_cast<std::size_t>(n) : 0;
    }
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(aside.c_str(), target.c_str()) != 0) {
        ::unlink(aside.c_str());
        return std::nullopt;
    }
    return target;
}

std::string uidToken(std::string_view id)
{
    std::string token;
    for (const auto& character : Support::Text::graphemes(id)) {
        const auto first = Support::Text::firstCodePoint(character);
        if (first && (Support::Text::isLetter(*first) || Support::Text::isNumber(*first))) {
            token += character;
        } else {
            token += '-';
        }
    }
    return token;
}

std::string foldLine(std::string_view line)
{
    std::string out;
    std::size_t count = 0;
    const auto append = [&](std::string_view piece) {
        if (count + piece.size() >= 75) {
            out += "\r\n ";
            count = 1;
        }
        out += piece;
        count += piece.size();
    };
    for (const auto& character : Support::Text::graphemes(line)) {
        // A cluster longer than a continuation line holds (a letter under dozens of marks) is
        // folded between its code points: never inside a UTF-8 sequence.
        if (character.size() <= 73) {
            append(character);
            continue;
        }
        std::size_t begin = 0;
        for (std::size_t at = 1; at <= character.size(); ++at) {
            if (at == character.size() || (static_cast<unsigned char>(character[at]) & 0xC0) != 0x80) {
                append(std::string_view(character).substr(begin, at - begin));
                begin = at;
            }
        }
    }
    return out;
}

std::string escapeText(std::string_view text)
{
    std::string out(text);
    replaceAll(out, "\\", "\\\\");
    replaceAll(out, ";", "\\;");
    replaceAll(out, ",", "\\,");
    replaceAll(out, "\r\n", "\\n");
    replaceAll(out, "\n", "\\n");
    return out;
}

std::string withoutControlCharacters(std::string_view text)
{
    std::u32string kept;
    const auto codePoints = Support::Text::codePoints(text);
    for (const char32_t codePoint : codePoints) {
        if (codePoint == U'\t' || codePoint == U'\n'
            || !(codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F))) {
            kept.push_back(codePoint);
        }
    }
    return Support::Text::utf8(kept);
}

std::string formatDate(Support::Date date)
{
    using namespace std::chrono;
    const auto secondsSinceEpoch = floor<seconds>(date.timePoint());
    const auto day = floor<days>(secondsSinceEpoch);
    const year_month_day ymd { day };
    const hh_mm_ss time { secondsSinceEpoch - day };
    return fmt::format("{:04}{:02}{:02}T{:02}{:02}{:02}Z", static_cast<int>(ymd.year()),
        static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), time.hours().count(),
        time.minutes().count(), time.seconds().count());
}

bool hasControlCharacter(std::string_view text)
{
    for (const char32_t codePoint : Support::Text::codePoints(text)) {
        if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F)) {
            return true;
        }
    }
    return false;
}

} // namespace CorvelleApp::ICSInvite
