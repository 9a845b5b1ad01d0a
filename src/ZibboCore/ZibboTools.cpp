#include "ZibboCore/ZibboTools.h"

#include <algorithm>

#include "Support/Log.h"
#include "Support/Text.h"
#include "Support/Uuid.h"
#include "ZibboCore/ActionDrafts.h"
#include "ZibboCore/EnglishDates.h"

namespace ZibboCore::ZibboTools {

using AppCore::Recording;
using Support::Json::json;

namespace {

constexpr std::string_view searchDescription
    = "Search the user's own recordings — dictations, recorded calls, and notes — by keyword, optionally within a "
      "date range. Returns matching entries newest-first with a short snippet each. Use focused, distinctive terms.";
constexpr std::string_view searchSchema
    = R"({"type":"object","properties":{"query":{"type":"string","description":"Focused keywords likely to appear in the transcript — names, projects, specifics."},"date_from":{"type":"string","description":"Inclusive lower bound as an ISO-8601 date, YYYY-MM-DD."},"date_to":{"type":"string","description":"Inclusive upper bound as an ISO-8601 date, YYYY-MM-DD."},"limit":{"type":"integer","description":"Max results to return, 1 to 20. Defaults to 8."}},"required":["query"]})";
constexpr std::string_view createDescription = "Save a note to the user's library. Only use when the user explicitly "
                                               "asks to note, save, or remember something.";
constexpr std::string_view createSchema
    = R"({"type":"object","properties":{"content":{"type":"string","description":"The note body to save, in the user's language."},"title":{"type":"string","description":"A short optional title. If omitted, one is derived from the content."}},"required":["content"]})";
constexpr std::string_view listDescription
    = "List the user's most recent recordings (dictations, notes, calls with their recaps) in a date range, newest "
      "first. Use this for broad questions about a period — e.g. 'what did we talk about this week?' — then "
      "summarize from what comes back. Narrow with `kinds` when the user names a TYPE of recording, not just a "
      "period — e.g. their calls/meetings — so a busy day of plain dictations can't crowd them out.";
constexpr std::string_view listSchema
    = R"({"type":"object","properties":{"date_from":{"type":"string","description":"Inclusive lower bound as an ISO-8601 date, YYYY-MM-DD."},"date_to":{"type":"string","description":"Inclusive upper bound as an ISO-8601 date, YYYY-MM-DD."},"limit":{"type":"integer","description":"Max recordings to return, 1 to 20. Defaults to 10."},"kinds":{"type":"array","items":{"type":"string","enum":["dictation","note","call"]},"description":"Filter to specific kinds — e.g. [\"call\"] when the user asks about their calls/meetings."}},"required":[]})";

constexpr int searchDefaultLimit = 8;
constexpr int listDefaultLimit = 10;
constexpr std::size_t bodyCharacters = 200;

// The arguments as an object; text that does not parse, or another top level, counts as {}.
json argumentsObject(std::string_view text)
{
    auto parsed = Support::Json::parse(text);
    if (!parsed || !parsed->is_object())
        return json::object();
    return std::move(*parsed);
}

const json* member(const json& object, const char* key)
{
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

// A string argument, trimmed of white space and line breaks; absent for another JSON kind.
std::optional<std::string> trimmedString(const json& object, const char* key)
{
    const json* value = member(object, key);
    if (value == nullptr || !value->is_string())
        return std::nullopt;
    return Support::Text::trimmed(value->get_ref<const std::string&>());
}

std::optional<std::string> rawString(const json& object, const char* key)
{
    const json* value = member(object, key);
    if (value == nullptr || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

// "yyyy-MM-dd", the whole text: a day of the Gregorian calendar.
std::optional<Support::Date> plainDay(std::string_view text, const Support::Calendar& calendar)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    int fields[3] = { 0, 0, 0 };
    const std::pair<std::size_t, std::size_t> spans[3] = { { 0, 4 }, { 5, 2 }, { 8, 2 } };
    for (int index = 0; index < 3; ++index) {
        for (std::size_t at = spans[index].first; at < spans[index].first + spans[index].second; ++at) {
            if (text[at] < '0' || text[at] > '9')
                return std::nullopt;
            fields[index] = fields[index] * 10 + (text[at] - '0');
        }
    }
    const int year = fields[0];
    const int month = fields[1];
    const int day = fields[2];
    static constexpr int monthDays[] = { 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    if (month < 1 || month > 12 || day < 1 || day > monthDays[month - 1])
        return std::nullopt;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month == 2 && day == 29 && !leap)
        return std::nullopt;
    return calendar.date(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
}

std::string header(Recording::Kind kind, const std::optional<std::string>& title, Support::Date createdAt,
    const Support::Calendar& calendar)
{
    std::string text = "[(";
    text += AppCore::toString(kind);
    text += ") ";
    text += title && !title->empty() ? *title : std::string("Untitled");
    text += " — ";
    text += EnglishDates::dayMonthYear(createdAt, calendar);
    text += "]";
    return text;
}

template <class Item, class Entry>
std::string joinEntries(const std::vector<Item>& items, std::string_view none, const Entry& entry)
{
    if (items.empty())
        return std::string(none);
    std::string text;
    for (const Item& item : items) {
        if (!text.empty())
            text += "\n\n";
        text += entry(item);
    }
    return text;
}

} // namespace

const std::vector<VoiceClient::AgentToolSpec>& all()
{
    static const std::vector<VoiceClient::AgentToolSpec> tools {
        { std::string(searchRecordingsName), std::string(searchDescription), std::string(searchSchema) },
        { std::string(createNoteName), std::string(createDescription), std::string(createSchema) },
        { std::string(listRecordingsName), std::string(listDescription), std::string(listSchema) },
    };
    return tools;
}

int limit(const json& arguments, int defaultLimit)
{
    const json* value = member(arguments, "limit");
    if (value == nullptr || !value->is_number())
        return defaultLimit;
    // Clamped while still a floating-point number: 1e300 converts to nothing undefined.
    const double number = std::clamp(value->get<double>(), 1.0, 20.0);
    return static_cast<int>(number);
}

std::optional<Support::Date> parseDay(
    const std::optional<std::string>& text, Bound bound, const Support::Calendar& calendar)
{
    if (!text)
        return std::nullopt;
    const std::string trimmed = Support::Text::trimmed(*text);
    if (trimmed.empty())
        return std::nullopt;
    auto date = plainDay(trimmed, calendar);
    if (!date)
        date = ActionDateParser::date(trimmed);
    if (!date)
        return std::nullopt;
    if (bound == Bound::upper)
        return calendar.startOfDay(*date, 1).addingSeconds(-1);
    return date;
}

std::vector<Recording::Kind> kindsFilter(const json* value)
{
    std::vector<Recording::Kind> kinds;
    if (value == nullptr || !value->is_array())
        return kinds;
    for (const json& element : *value) {
        if (!element.is_string())
            continue;
        auto kind = AppCore::recordingKindFromString(element.get_ref<const std::string&>());
        if (kind && std::find(kinds.begin(), kinds.end(), *kind) == kinds.end())
            kinds.push_back(*kind);
    }
    return kinds;
}

std::string noteTitle(std::string_view content)
{
    const auto words = Support::Text::splitOnWhitespace(content, Support::Text::WhitespaceSet::whitespaceAndNewlines);
    if (words.empty())
        return "Untitled note";
    std::string title;
    for (std::size_t index = 0; index < words.size() && index < 6; ++index) {
        if (index > 0)
            title += ' ';
        title += words[index];
    }
    return title;
}

Recording makeNote(const std::string& content, const std::string& title, Support::Date date)
{
    return Recording {
        .id = Support::newUuidString(),
        .kind = Recording::Kind::note,
        .audioRef = std::nullopt,
        .transcript = content,
        .rawTranscript = std::nullopt,
        .durationSeconds = 0,
        .createdAt = date,
        .appTarget = std::nullopt,
        .modeUsed = std::nullopt,
        .title = title,
        .summary = std::nullopt,
        .notes = std::nullopt,
        .mood = std::nullopt,
        .updatedAt = date,
        .folderID = std::nullopt,
        .lensID = std::nullopt,
        .highlights = std::nullopt,
        .liveNotes = std::nullopt,
    };
}

std::string recordingBody(const Recording& recording)
{
    const std::string& source = recording.summary ? *recording.summary
        : recording.notes                         ? *recording.notes
                                                  : recording.transcript;
    std::string body = Support::Text::trimmed(source);
    // Cheap test first: fewer bytes than the limit cannot hold more characters.
    if (body.size() <= bodyCharacters)
        return body;
    const std::size_t kept = Support::Text::graphemePrefixLength(body, bodyCharacters);
    if (kept == body.size())
        return body;
    body.resize(kept);
    body += "…";
    return body;
}

std::string hitEntry(const Store::SearchHit& hit, const Support::Calendar& calendar)
{
    return header(hit.kind, hit.title, hit.createdAt, calendar) + "\n" + hit.snippet;
}

std::string recordingEntry(const Recording& recording, const Support::Calendar& calendar)
{
    return header(recording.kind, recording.title, recording.createdAt, calendar) + "\n" + recordingBody(recording);
}

std::string formatHits(const std::vector<Store::SearchHit>& hits)
{
    return formatHits(hits, Support::Calendar::current());
}

std::string formatHits(const std::vector<Store::SearchHit>& hits, const Support::Calendar& calendar)
{
    return joinEntries(
        hits, "No matching recordings found.", [&](const Store::SearchHit& hit) { return hitEntry(hit, calendar); });
}

std::string formatListing(const std::vector<Recording>& recordings, const Support::Calendar& calendar)
{
    return joinEntries(recordings, "No recordings in that period.",
        [&](const Recording& recording) { return recordingEntry(recording, calendar); });
}

Outcome searchRecordings(std::string_view argumentsJSON, Store::RecordingSearching& searcher)
{
    const json arguments = argumentsObject(argumentsJSON);
    const auto query = trimmedString(arguments, "query");
    if (!query || query->empty())
        return { "search_recordings needs a non-empty query.", {} };
    // One zone for both bounds and the dates of the entries.
    const auto calendar = Support::Calendar::current();
    const auto earliest = parseDay(rawString(arguments, "date_from"), Bound::lower, calendar);
    const auto latest = parseDay(rawString(arguments, "date_to"), Bound::upper, calendar);
    std::vector<Store::SearchHit> hits;
    try {
        hits = searcher.search(*query, earliest, latest, limit(arguments, searchDefaultLimit));
    } catch (const std::exception& error) {
        Support::Log::error("Corvelle assistant: search_recordings failed: {}", error.what());
        return { "Search failed — try again with different terms.", {} };
    }
    std::string text = formatHits(hits, calendar);
    return { std::move(text), std::move(hits) };
}

Outcome listRecordings(std::string_view argumentsJSON, Store::RecordingStore& store)
{
    const json arguments = argumentsObject(argumentsJSON);
    const auto calendar = Support::Calendar::current();
    const int count = limit(arguments, listDefaultLimit);
    const auto earliest = parseDay(rawString(arguments, "date_from"), Bound::lower, calendar);
    const auto latest = parseDay(rawString(arguments, "date_to"), Bound::upper, calendar);
    const auto kinds = kindsFilter(member(arguments, "kinds"));
    std::vector<Recording> recordings;
    try {
        recordings = store.recordingsInPeriod(earliest, latest, kinds, count);
    } catch (const std::exception& error) {
        Support::Log::error("Corvelle assistant: list_recordings failed: {}", error.what());
        return { "Couldn't list recordings — try again.", {} };
    }
    // One pass: each body is cut once and serves both the entry and the hit.
    Outcome outcome { recordings.empty() ? std::string("No recordings in that period.") : std::string(), {} };
    outcome.hits.reserve(recordings.size());
    for (Recording& recording : recordings) {
        std::string body = recordingBody(recording);
        if (!outcome.text.empty())
            outcome.text += "\n\n";
        outcome.text += header(recording.kind, recording.title, recording.createdAt, calendar);
        outcome.text += "\n";
        outcome.text += body;
        outcome.hits.push_back(Store::SearchHit {
            .recordingID = std::move(recording.id),
            .kind = recording.kind,
            .createdAt = recording.createdAt,
            .title = std::move(recording.title),
            .snippet = std::move(body),
        });
    }
    return outcome;
}

std::string createNote(
    std::string_view argumentsJSON, Store::RecordingStore& store, const std::function<Support::Date()>& now)
{
    const json arguments = argumentsObject(argumentsJSON);
    const auto content = rawString(arguments, "content");
    if (!content || Support::Text::trimmed(*content).empty())
        return "create_note needs non-empty content.";
    auto title = trimmedString(arguments, "title");
    if (!title || title->empty())
        title = noteTitle(*content);
    const Recording note = makeNote(*content, *title, now());
    try {
        store.saveRecording(note);
    } catch (const std::exception& error) {
        Support::Log::error("Corvelle assistant: create_note failed: {}", error.what());
        return "Couldn't save the note — try again.";
    }
    return "Note saved: " + *title;
}

} // namespace ZibboCore::ZibboTools
