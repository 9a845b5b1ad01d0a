#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "AppCore/CallLens.h"

// What the call page derives from one call: the recap's sections and their looks, the
// transcript's timed lines, the moments' excerpts, the notes' lines, the copied text and the
// lens's name. Pure functions, callable from any thread.
namespace CorvelleUI::CallRecap {

// One section of a recap: a known heading in its canonical form, or empty for the text
// outside any heading, and the text under it.
struct Section {
    std::string title;
    std::string body;
    bool operator==(const Section&) const = default;
};

// A line that opens a section: its canonical heading and what follows the separator.
struct Heading {
    std::string heading;
    std::optional<std::string> rest;
    bool operator==(const Heading&) const = default;
};

// How a section shows: its symbol, its tint (a palette token or one of the page's colours:
// "accentBright", "accent", "textSecondary", "wentWell", "toImprove", "purple") and its body's
// form.
struct SectionStyle {
    std::string icon;
    std::string tint;
    bool bulleted = false;
    bool hero = false;
    bool checkbox = false;
    bool operator==(const SectionStyle&) const = default;
};

// A transcript line with its time mark, in seconds from the start, and the untimed lines that
// continue it.
struct TimedLine {
    std::int64_t stamp = 0;
    std::string text;
    bool operator==(const TimedLine&) const = default;
};

struct NoteLine {
    std::string text;
    // The pipeline's excerpt under the user's note above it ("→ …").
    bool isExpansion = false;
    bool operator==(const NoteLine&) const = default;
};

// The five known headings, in the order they are tried.
const std::vector<std::string>& knownHeadings();
// Whether `line` (already trimmed) opens a section. Headings match in any letter case, in up to
// two asterisks, alone or followed by one separator (-, –, —, :) and a rest.
std::optional<Heading> matchHeading(std::string_view line);
// The summary cut at its headings; text before the first heading is a leading untitled section
// when it is not blank, and a summary without headings is one untitled section.
std::vector<Section> parseRecapSections(std::string_view summary);
// `parseRecapSections` through a process-wide cache keyed by the exact summary text, bounded
// to `cacheCapacity` summaries (the oldest used goes first). No summary or a blank one: none.
std::vector<Section> recapSections(const std::optional<std::string>& summary);
inline constexpr std::size_t cacheCapacity = 256;
// How many summaries the cache holds now.
std::size_t cachedSummaryCount();

SectionStyle sectionStyle(std::string_view heading);
// The tab's label of a section: "Actions", "Went well", "Summary", or the title.
std::string tabLabel(std::string_view title);
// A list item without its leading "—", "–", "-", "•" or "*" (one of them, once).
std::string stripBulletMarker(std::string_view item);
// The items of a bulleted body: its non-blank lines, trimmed.
std::vector<std::string> bodyItems(std::string_view body);

// "[mm:ss] …" → mm × 60 + ss; none for any other start (hours included).
std::optional<std::int64_t> lineStamp(std::string_view line);
std::vector<TimedLine> timedLines(std::string_view transcript);
// The transcript lines within `windowSeconds` of the moment, else the single nearest one.
std::string excerpt(std::int64_t momentMillis, std::string_view transcript, std::int64_t windowSeconds = 30);
// "02:05" for 125 000 ms; minutes are not wrapped at the hour, a negative moment is 00:00.
std::string momentStamp(std::int64_t momentMillis);

// A raw transcript worth a switch: present, not blank, and not the polished text.
bool hasDistinctRaw(const std::optional<std::string>& raw, const std::string& polished);
// The note lines of a call's notes: the pipeline's expansion when there is one, else the
// user's own lines.
std::vector<NoteLine> noteLines(std::string_view notes);

// What "Copy" puts on the clipboard: the summary (or nothing), two line feeds, the transcript.
std::string copiedText(const std::optional<std::string>& summary, const std::string& transcript);
// "Standard" without a lens id; the lens's name; "Deleted lens" when no lens has that id.
std::string lensDisplayName(const std::optional<std::string>& lensID, const std::vector<AppCore::CallLens>& lenses);

} // namespace CorvelleUI::CallRecap
