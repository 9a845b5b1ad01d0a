#pragma once

#include <optional>
#include <string>
#include <string_view>

// The text rules for a call's quick notes anchored to its transcript: the user's lines, a marker
// line, then the model's pairs, all in the recording's `notes`. Pure.
namespace CallPipeline::CallNotesExpansion {

inline constexpr std::string_view marker = "\n\n---expanded---\n";

// The fixed instructions, the raw notes, "\n\nTRANSCRIPT:\n" and the transcript.
std::string prompt(std::string_view rawNotes, std::string_view transcript);
// Raw notes + marker + expansion, nothing added or removed.
std::string compose(std::string_view rawNotes, std::string_view expansion);
// Everything before the first marker; the whole value when there is none.
std::string rawNotes(std::string_view notes);
// Everything after the first marker, untrimmed; none without a marker or when only whitespace
// follows it.
std::optional<std::string> expandedPart(std::string_view notes);

} // namespace CallPipeline::CallNotesExpansion
