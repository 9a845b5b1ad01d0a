#pragma once

#include <cstdint>
#include <string>

#include "AppCore/Recording.h"
#include "Support/Date.h"

// How the library words a recording in its rows and its sheet. Pure; any thread.
namespace CorvelleUI::LibraryRecordingText {

// The first non-empty line (split at line feeds, not trimmed), or "".
std::string firstLine(const std::string& text);
// The runs of non-whitespace characters.
std::int64_t wordCount(const std::string& text);
// Whole seconds (rounded) as minutes, a colon and two-digit seconds: 65 gives "1:05".
std::string durationLabel(double seconds);
// "TODAY", "YESTERDAY" or "EARLIER" for a recording of `createdAt`.
std::string sectionTitle(Support::Date createdAt, Support::Date now, const Support::Calendar& calendar);
// Whether a dictation waits for its text: saved with its audio and no text.
bool awaitsText(const AppCore::Recording& recording);
// The first line a waiting dictation's row shows.
inline constexpr const char* waitingLine = "Not transcribed yet";

} // namespace CorvelleUI::LibraryRecordingText
