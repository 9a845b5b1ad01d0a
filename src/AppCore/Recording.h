#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "AppCore/CharacterState.h"
#include "Support/Date.h"
#include "Support/Json.h"

namespace AppCore {

// One item of the user's library: a dictation, a call or a note. Identified by `id`. Built with
// designated initialisers; a field left out is absent, empty or 0 (`kind`: dictation).
// Equal when every field is equal, texts compared by Unicode canonical equivalence; an absent
// optional never equals a present one (an absent text is not the empty text, an absent
// `highlights` is not the empty list).
struct Recording {
    enum class Kind {
        dictation,
        call,
        note,
    };

    std::string id;
    Kind kind = Kind::dictation;
    // Path of the kept audio; for a call, the call's folder with its two tracks. Cleared
    // when the audio is swept.
    std::optional<std::string> audioRef;
    // The final text of a dictation, a call's transcript or a note's body; may be empty.
    std::string transcript;
    // The text as first recognised, before clean-up or enhancement.
    std::optional<std::string> rawTranscript;
    double durationSeconds = 0;
    Support::Date createdAt;
    // Identifier of the application the recording was made for.
    std::optional<std::string> appTarget;
    // Id of the mode that shaped the text.
    std::optional<std::string> modeUsed;
    std::optional<std::string> title;
    std::optional<std::string> summary;
    // The user's own notes.
    std::optional<std::string> notes;
    std::optional<Mood> mood;
    // Change feeds compare against it.
    Support::Date updatedAt;
    // The note folder the recording is filed in; absent when unfiled.
    std::optional<std::string> folderID;
    // The call lens a call was analysed with.
    std::optional<std::string> lensID;
    // Moments marked during a call, in whole milliseconds from the start, never negative.
    std::optional<std::vector<std::int64_t>> highlights;
    // Notes produced live while a call was running.
    std::optional<std::string> liveNotes;

    bool operator==(const Recording& other) const;

    // Keys are the field names, in declared order; optional fields only when present.
    // Throws Support::Json::DecodeError when a required key is missing, a value has the wrong
    // type, or "kind" / "mood" is not one of the raw texts.
    static Recording fromJson(const Support::Json::json& json);
};

// A note value with its origin. Notes are stored as recordings of kind `note`; no store
// holds `Note` values. Identified by `id`; equality as for `Recording`.
struct Note {
    enum class Source {
        braindump, // a free note of the user's own
        call, // a note that came from a call
    };

    std::string id;
    std::string body;
    Source source;
    Support::Date createdAt;
    Support::Date updatedAt;

    Note(std::string id, std::string body, Source source, Support::Date createdAt, Support::Date updatedAt);

    bool operator==(const Note& other) const;

    // Keys "id", "body", "source", "createdAt", "updatedAt", all required.
    // Throws Support::Json::DecodeError on a missing key, a wrong type or an unknown source.
    static Note fromJson(const Support::Json::json& json);
};

// "dictation", "call", "note".
std::string toString(Recording::Kind kind);

// The line a recording is shown by where it has no title: the first non-empty line of `text`,
// whole; empty when every line is.
std::string firstTextLine(std::string_view text);
// The kind whose raw text is `text` exactly (case-sensitive); absent for any other text.
std::optional<Recording::Kind> recordingKindFromString(std::string_view text);
// "braindump", "call".
std::string toString(Note::Source source);
// The source whose raw text is `text` exactly; absent for any other text.
std::optional<Note::Source> noteSourceFromString(std::string_view text);

template <> inline std::optional<Recording::Kind> fromString<Recording::Kind>(std::string_view text)
{
    return recordingKindFromString(text);
}
template <> inline std::optional<Note::Source> fromString<Note::Source>(std::string_view text)
{
    return noteSourceFromString(text);
}

void to_json(Support::Json::json& json, Recording::Kind kind);
// Throws Support::Json::DecodeError when the value is not a raw text of the kind.
void from_json(const Support::Json::json& json, Recording::Kind& kind);
void to_json(Support::Json::json& json, Note::Source source);
// Throws Support::Json::DecodeError when the value is not a raw text of the source.
void from_json(const Support::Json::json& json, Note::Source& source);

void to_json(Support::Json::json& json, const Recording& recording);
void to_json(Support::Json::json& json, const Note& note);

} // namespace AppCore

template <> struct nlohmann::adl_serializer<AppCore::Recording> {
    static void to_json(Support::Json::json& json, const AppCore::Recording& recording)
    {
        AppCore::to_json(json, recording);
    }
    static AppCore::Recording from_json(const Support::Json::json& json) { return AppCore::Recording::fromJson(json); }
};

template <> struct nlohmann::adl_serializer<AppCore::Note> {
    static void to_json(Support::Json::json& json, const AppCore::Note& note) { AppCore::to_json(json, note); }
    static AppCore::Note from_json(const Support::Json::json& json) { return AppCore::Note::fromJson(json); }
};

template <> struct std::hash<AppCore::Recording::Kind> {
    std::size_t operator()(AppCore::Recording::Kind kind) const noexcept
    {
        return std::hash<std::string> {}(AppCore::toString(kind));
    }
};

template <> struct std::hash<AppCore::Note::Source> {
    std::size_t operator()(AppCore::Note::Source source) const noexcept
    {
        return std::hash<std::string> {}(AppCore::toString(source));
    }
};
