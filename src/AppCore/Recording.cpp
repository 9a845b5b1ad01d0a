#include "AppCore/Recording.h"

#include <utility>

#include "Support/Text.h"

namespace AppCore {

using Support::Json::json;

namespace {

bool sameText(const std::string& a, const std::string& b)
{
    return Support::Text::canonicallyEqual(a, b);
}

bool sameText(const std::optional<std::string>& a, const std::optional<std::string>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || Support::Text::canonicallyEqual(*a, *b);
}

} // namespace

bool Recording::operator==(const Recording& other) const
{
    return sameText(id, other.id) && kind == other.kind && sameText(audioRef, other.audioRef)
        && sameText(transcript, other.transcript) && sameText(rawTranscript, other.rawTranscript)
        && durationSeconds == other.durationSeconds && createdAt == other.createdAt
        && sameText(appTarget, other.appTarget) && sameText(modeUsed, other.modeUsed) && sameText(title, other.title)
        && sameText(summary, other.summary) && sameText(notes, other.notes) && mood == other.mood
        && updatedAt == other.updatedAt && sameText(folderID, other.folderID) && sameText(lensID, other.lensID)
        && highlights == other.highlights && sameText(liveNotes, other.liveNotes);
}

Note::Note(std::string id, std::string body, Source source, Support::Date createdAt, Support::Date updatedAt)
    : id(std::move(id))
    , body(std::move(body))
    , source(source)
    , createdAt(createdAt)
    , updatedAt(updatedAt)
{
}

bool Note::operator==(const Note& other) const
{
    return sameText(id, other.id) && sameText(body, other.body) && source == other.source
        && createdAt == other.createdAt && updatedAt == other.updatedAt;
}

std::string firstTextLine(std::string_view text)
{
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto end = text.find('\n', start);
        const auto length = (end == std::string_view::npos ? text.size() : end) - start;
        if (length > 0)
            return std::string(text.substr(start, length));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return {};
}

std::string toString(Recording::Kind kind)
{
    switch (kind) {
    case Recording::Kind::dictation:
        return "dictation";
    case Recording::Kind::call:
        return "call";
    case Recording::Kind::note:
        return "note";
    }
    return {};
}

std::optional<Recording::Kind> recordingKindFromString(std::string_view text)
{
    if (text == "dictation")
        return Recording::Kind::dictation;
    if (text == "call")
        return Recording::Kind::call;
    if (text == "note")
        return Recording::Kind::note;
    return std::nullopt;
}

std::string toString(Note::Source source)
{
    switch (source) {
    case Note::Source::braindump:
        return "braindump";
    case Note::Source::call:
        return "call";
    }
    return {};
}

std::optional<Note::Source> noteSourceFromString(std::string_view text)
{
    if (text == "braindump")
        return Note::Source::braindump;
    if (text == "call")
        return Note::Source::call;
    return std::nullopt;
}

void to_json(json& out, Recording::Kind kind)
{
    out = toString(kind);
}

void from_json(const json& value, Recording::Kind& kind)
{
    auto parsed = value.is_string() ? recordingKindFromString(value.get_ref<const std::string&>()) : std::nullopt;
    if (!parsed)
        throw Support::Json::DecodeError("\"kind\" is not \"dictation\", \"call\" or \"note\"");
    kind = *parsed;
}

void to_json(json& out, Note::Source source)
{
    out = toString(source);
}

void from_json(const json& value, Note::Source& source)
{
    auto parsed = value.is_string() ? noteSourceFromString(value.get_ref<const std::string&>()) : std::nullopt;
    if (!parsed)
        throw Support::Json::DecodeError("\"source\" is not \"braindump\" or \"call\"");
    source = *parsed;
}

void to_json(json& out, const Recording& recording)
{
    using Support::Json::putOptional;
    out = json::object();
    out["id"] = recording.id;
    out["kind"] = recording.kind;
    putOptional(out, "audioRef", recording.audioRef);
    out["transcript"] = recording.transcript;
    putOptional(out, "rawTranscript", recording.rawTranscript);
    out["durationSeconds"] = recording.durationSeconds;
    out["createdAt"] = recording.createdAt;
    putOptional(out, "appTarget", recording.appTarget);
    putOptional(out, "modeUsed", recording.modeUsed);
    putOptional(out, "title", recording.title);
    putOptional(out, "summary", recording.summary);
    putOptional(out, "notes", recording.notes);
    putOptional(out, "mood", recording.mood);
    out["updatedAt"] = recording.updatedAt;
    putOptional(out, "folderID", recording.folderID);
    putOptional(out, "lensID", recording.lensID);
    putOptional(out, "highlights", recording.highlights);
    putOptional(out, "liveNotes", recording.liveNotes);
}

Recording Recording::fromJson(const json& in)
{
    using Support::Json::optional;
    using Support::Json::require;
    using Text = std::string;
    // Named locals keep the reading in declared order, so the first bad key is the one reported.
    auto id = require<Text>(in, "id");
    auto kind = require<Kind>(in, "kind");
    auto audioRef = optional<Text>(in, "audioRef");
    auto transcript = require<Text>(in, "transcript");
    auto rawTranscript = optional<Text>(in, "rawTranscript");
    auto durationSeconds = require<double>(in, "durationSeconds");
    auto createdAt = require<Support::Date>(in, "createdAt");
    auto appTarget = optional<Text>(in, "appTarget");
    auto modeUsed = optional<Text>(in, "modeUsed");
    auto title = optional<Text>(in, "title");
    auto summary = optional<Text>(in, "summary");
    auto notes = optional<Text>(in, "notes");
    auto mood = optional<Mood>(in, "mood");
    auto updatedAt = require<Support::Date>(in, "updatedAt");
    auto folderID = optional<Text>(in, "folderID");
    auto lensID = optional<Text>(in, "lensID");
    auto highlights = optional<std::vector<std::int64_t>>(in, "highlights");
    auto liveNotes = optional<Text>(in, "liveNotes");
    return Recording {
        .id = std::move(id),
        .kind = kind,
        .audioRef = std::move(audioRef),
        .transcript = std::move(transcript),
        .rawTranscript = std::move(rawTranscript),
        .durationSeconds = durationSeconds,
        .createdAt = createdAt,
        .appTarget = std::move(appTarget),
        .modeUsed = std::move(modeUsed),
        .title = std::move(title),
        .summary = std::move(summary),
        .notes = std::move(notes),
        .mood = mood,
        .updatedAt = updatedAt,
        .folderID = std::move(folderID),
        .lensID = std::move(lensID),
        .highlights = std::move(highlights),
        .liveNotes = std::move(liveNotes),
    };
}

void to_json(json& out, const Note& note)
{
    out = json::object();
    out["id"] = note.id;
    out["body"] = note.body;
    out["source"] = note.source;
    out["createdAt"] = note.createdAt;
    out["updatedAt"] = note.updatedAt;
}

Note Note::fromJson(const json& in)
{
    using Support::Json::require;
    auto id = require<std::string>(in, "id");
    auto body = require<std::string>(in, "body");
    auto source = require<Source>(in, "source");
    auto createdAt = require<Support::Date>(in, "createdAt");
    auto updatedAt = require<Support::Date>(in, "updatedAt");
    return Note(std::move(id), std::move(body), source, createdAt, updatedAt);
}

} // namespace AppCore
