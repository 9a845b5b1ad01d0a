#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "AppCore/Recording.h"
#include "Support/Date.h"

namespace Support {
class Calendar;
}

namespace CorvelleUI {

// One call as the calls page and the call page show it, derived from a stored recording of kind
// call when the list is read. Equal when every field is; identified by `id`.
struct CallItem {
    std::string id;
    // The stored title; "Untitled call" when it is absent or empty (spaces are kept).
    std::string title;
    Support::Date createdAt;
    // `relativeTimeLabel` of `createdAt` at the time of the read.
    std::string dateLabel;
    // "45s" under a minute, else whole minutes ("3 min").
    std::string durationLabel;
    // The summary's TL;DR line, else the transcript's first line, else a placeholder.
    std::string tldrPreview;
    std::optional<std::string> summary;
    std::string transcript;
    std::optional<std::string> rawTranscript;
    std::optional<std::string> notes;
    std::optional<std::string> lensID;
    std::optional<std::vector<std::int64_t>> highlights;
    std::optional<std::string> liveNotes;
    // The call's audio is kept and it has no summary yet: processing can be tried again.
    bool needsRetry = false;
    // The call being recorded when the list was read.
    bool isLive = false;

    // Notes with more than spaces, tabs and line breaks.
    bool hasNotes() const;
    bool operator==(const CallItem&) const = default;
};

namespace CallItems {

inline constexpr const char* untitledCall = "Untitled call";
inline constexpr const char* noSpeech = "No speech detected";
inline constexpr const char* processing = "Processing\u2026";

// The item of `recording` at `now`; `liveCallID` names the call being recorded, if any.
CallItem make(const AppCore::Recording& recording, Support::Date now, const Support::Calendar& calendar,
    const std::optional<std::string>& liveCallID);
// "45s" for durations under 60 seconds, else "3 min"; halves round away from zero.
std::string durationLabel(double seconds);
// The summary's TL;DR line: its first non-blank line must begin with "TL;DR"; what follows
// (less spaces, hyphens, em dashes and colons), else the next non-blank line.
std::optional<std::string> tldrLine(const std::string& summary);
// The one-line preview of a call: the TL;DR line, the transcript's first line, or "No speech
// detected" without audio and "Processing…" with it.
std::string preview(const std::optional<std::string>& summary, const std::string& transcript, bool hasAudio);
// The processing of a call can be tried again: audio kept, no summary.
bool needsProcessing(const AppCore::Recording& recording);

} // namespace CallItems

} // namespace CorvelleUI
