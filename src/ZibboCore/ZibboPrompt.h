#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Support/Date.h"

// The system message that opens every assistant turn: persona, today's date and zone, the
// grounding, language, note and action rules, and during a call the coach paragraph and the
// call's rolling transcript. English whatever the user writes in.
namespace ZibboCore::ZibboPrompt {

// The persona, ending with "Today is ".
extern const std::string_view pieceA;
// From " timezone. Weeks start on Monday." to "Lead with the answer.".
extern const std::string_view pieceB;
// The paragraph that precedes a live call's transcript.
extern const std::string_view coachParagraph;

// Piece A, "Thursday, 2026-03-05" of `now`, " in the ", the zone's IANA name, piece B; then,
// when a transcript is given (an empty one too), two line breaks, the coach paragraph, two
// line breaks and the transcript unchanged. Reads the zone current at this call ($TZ honoured).
std::string system(Support::Date now, const std::optional<std::string>& liveTranscript);
// The same in the zone of `calendar`.
std::string system(
    Support::Date now, const std::optional<std::string>& liveTranscript, const Support::Calendar& calendar);

} // namespace ZibboCore::ZibboPrompt
