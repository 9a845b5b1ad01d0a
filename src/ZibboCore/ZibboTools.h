#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "AppCore/Recording.h"
#include "Store/RecordingSearching.h"
#include "Store/RecordingStore.h"
#include "Support/Date.h"
#include "Support/Json.h"
#include "VoiceClient/AgentMessage.h"

// The three tools the assistant's model may call over the user's own library. Executors are
// plain synchronous functions on the caller's thread and never throw: every failure and every
// unusable argument becomes a short result text the model reads. Dates are read and written in
// the zone current at each call.
namespace ZibboCore::ZibboTools {

inline constexpr std::string_view searchRecordingsName = "search_recordings";
inline constexpr std::string_view createNoteName = "create_note";
inline constexpr std::string_view listRecordingsName = "list_recordings";

// search_recordings, create_note, list_recordings: the list offered in every call with tools.
const std::vector<VoiceClient::AgentToolSpec>& all();

// The text handed back to the model and the hits the reply may cite.
struct Outcome {
    std::string text;
    std::vector<Store::SearchHit> hits;

    bool operator==(const Outcome&) const = default;
};

// The query goes to the searcher unchanged; the searcher alone turns it into its index's
// syntax, so nothing the model writes is read as search syntax.
Outcome searchRecordings(std::string_view argumentsJSON, Store::RecordingSearching& searcher);
// One store query for the period, kinds and limit.
Outcome listRecordings(std::string_view argumentsJSON, Store::RecordingStore& store);
// Saves a note of the content, created and updated at one reading of `now`.
std::string createNote(
    std::string_view argumentsJSON, Store::RecordingStore& store, const std::function<Support::Date()>& now);

// ---- The pieces of the executors ----------------------------------------------------------

enum class Bound { lower, upper };
// A "yyyy-MM-dd" day (the whole text) or an internet date-time with seconds and a zone, after
// trimming; none for absent, blank or unreadable text. A day starts at its local midnight; an
// upper bound moves to the last second (23:59:59) of the local day holding the date.
std::optional<Support::Date> parseDay(
    const std::optional<std::string>& text, Bound bound, const Support::Calendar& calendar);
// The kinds an array selects ("dictation", "call", "note"; other elements dropped); empty
// (every kind) for a value that is not an array or selects nothing.
std::vector<AppCore::Recording::Kind> kindsFilter(const Support::Json::json* value);
// The first six words of the content joined by single spaces; "Untitled note" for none.
std::string noteTitle(std::string_view content);
AppCore::Recording makeNote(const std::string& content, const std::string& title, Support::Date date);
// The arguments' `limit`: a JSON number, clamped to 1...20 before it becomes an integer; the
// default otherwise.
int limit(const Support::Json::json& arguments, int defaultLimit);

// "[(kind) Title — 05 Mar 2026]", a line break and the body.
std::string hitEntry(const Store::SearchHit& hit, const Support::Calendar& calendar);
std::string recordingEntry(const AppCore::Recording& recording, const Support::Calendar& calendar);
// The body of a listed recording: summary, else notes, else transcript, trimmed, cut after 200
// user-perceived characters with "…".
std::string recordingBody(const AppCore::Recording& recording);
// Entries joined by a blank line, or "No matching recordings found.".
std::string formatHits(const std::vector<Store::SearchHit>& hits);
std::string formatHits(const std::vector<Store::SearchHit>& hits, const Support::Calendar& calendar);
// Entries joined by a blank line, or "No recordings in that period.".
std::string formatListing(const std::vector<AppCore::Recording>& recordings, const Support::Calendar& calendar);

} // namespace ZibboCore::ZibboTools
