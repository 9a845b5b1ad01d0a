#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Store/ChatRecords.h"
#include "Store/RecordingStore.h"
#include "Support/Date.h"

// The editable records of a proposed meeting and a proposed e-mail, read from the JSON the
// model writes inside a reply's "schedule" and "email" fences or built directly by the pages
// that propose follow-ups, and the small rules that belong to them. Pure value code callable
// from any thread, except the grounding checks, which read the recording store.
namespace ZibboCore {

// Field name as the model wrote it ("to", "attendees", "start") to "grounded:<recording id>"
// or "inferred"; kept as written.
using DraftProvenance = std::map<std::string, std::string>;

// The text a recording's grounding is searched in (its stored title, transcript, notes and
// summary), or none when there is no such recording or it cannot be read.
using RecordingTextReader = std::function<std::optional<std::string>(const std::string& recordingID)>;

struct EventDraft {
    std::string id;
    std::string title;
    std::optional<Support::Date> start;
    std::optional<Support::Date> end;
    std::optional<std::int64_t> durationMinutes;
    std::string notes;
    std::vector<std::string> attendees;
    DraftProvenance provenance;

    bool operator==(const EventDraft&) const = default;

    // The end to use for an event starting at `start`: `end` when it is strictly later, else
    // `start` plus max(`durationMinutes`, 1) minutes, else `start` plus 30 minutes. Clamped to
    // the dates a `Support::Date` holds, never overflowing.
    static Support::Date effectiveEnd(Support::Date start, const std::optional<Support::Date>& end,
        const std::optional<std::int64_t>& durationMinutes);

    // Whether the invitees need the user's look before the event is scheduled: some attendee
    // is listed and the "attendees" provenance is not grounded (see DraftGrounding).
    bool attendeesNeedReview(
        const std::vector<Store::ZibboSource>& citedSources, Store::RecordingStore& recordings) const;
    bool attendeesNeedReview(
        const std::vector<Store::ZibboSource>& citedSources, const RecordingTextReader& recordingText) const;
};

struct EmailDraft {
    std::string id;
    // "me" stands for the user's own address, replaced when the message is composed.
    std::vector<std::string> to;
    std::string subject;
    std::string body;
    DraftProvenance provenance;

    bool operator==(const EmailDraft&) const = default;

    // Whether the recipients need the user's look before sending: `to` holds a recipient
    // other than "me" and the "to" provenance is not grounded (see DraftGrounding). False for
    // an empty list or a list of "me" only.
    bool recipientsNeedReview(
        const std::vector<Store::ZibboSource>& citedSources, Store::RecordingStore& recordings) const;
    bool recipientsNeedReview(
        const std::vector<Store::ZibboSource>& citedSources, const RecordingTextReader& recordingText) const;
};

// Drafts from the JSON text of a fence's body: strict JSON (RFC 8259), a top-level object, the
// required fields present; otherwise absent. Never throws.
namespace ActionDraftParser {
// Needs a non-empty string "title".
std::optional<EventDraft> event(std::string_view jsonText, const std::string& id);
// Needs non-empty strings "subject" and "body".
std::optional<EmailDraft> email(std::string_view jsonText, const std::string& id);
} // namespace ActionDraftParser

namespace ActionDateParser {
// An internet date-time with seconds and a zone and nothing else, after trimming white
// space and line breaks: "2026-07-09T14:00:00-03:00" or "2026-07-09T14:00:00Z". No
// fraction, no date alone, no lower-case "t" or "z", no offset without its colon. An
// instant outside the dates a `Support::Date` holds is clamped into them.
std::optional<Support::Date> date(std::string_view text);
} // namespace ActionDateParser

// The comma-separated recipients field of the cards.
namespace RecipientListParser {
// Pieces between commas, trimmed of spaces and tabs, empty ones dropped; order and
// duplicates kept.
std::vector<std::string> split(std::string_view text);
// No white space anywhere, exactly one "@", a non-empty part before it and a part after it
// that holds "." without beginning or ending with one.
bool isValidAddress(std::string_view entry);
// The entries of `split` that are neither "me" nor a valid address, in order.
std::vector<std::string> invalidEntries(std::string_view text);
} // namespace RecipientListParser

// A provenance of "grounded:<id>" is written by the model and proves nothing by itself. It
// counts only when the id is one of the recordings the reply cites and every address other
// than "me" occurs, as a whole address and ignoring case, in that recording's stored title,
// transcript, notes or summary.
namespace DraftGrounding {
inline constexpr std::string_view groundedPrefix = "grounded:";

bool isGrounded(const std::optional<std::string>& provenanceValue, const std::vector<std::string>& addresses,
    const std::vector<Store::ZibboSource>& citedSources, Store::RecordingStore& recordings);
// The same over a reader of the recordings' text; a reader that throws counts as no text.
bool isGrounded(const std::optional<std::string>& provenanceValue, const std::vector<std::string>& addresses,
    const std::vector<Store::ZibboSource>& citedSources, const RecordingTextReader& recordingText);
// The reader of `recordings`: a recording's title, transcript, notes and summary, one per line.
RecordingTextReader recordingTextIn(Store::RecordingStore& recordings);
// Whether `address` occurs in `text` ignoring case, not as a piece of a longer address.
bool addressOccurs(std::string_view address, std::string_view text);
} // namespace DraftGrounding

// Spaces and tabs (the Unicode space separators and U+0009) trimmed from both ends.
std::string trimmedSpacesAndTabs(std::string_view text);

} // namespace ZibboCore
