#include "CallPipeline/CallNotesExpansion.h"

#include "Support/Text.h"

namespace CallPipeline::CallNotesExpansion {

namespace {

constexpr std::string_view instructions
    = "The user jotted quick notes during a call. Expand each non-empty note line into an anchored pair: the "
      "user's line VERBATIM, then a new line starting with \"\u2192 \" holding the short supporting excerpt from "
      "the transcript (the moment the note refers to). Keep the notes' order and language; separate pairs with "
      "one blank line. Skip nothing, invent nothing \u2014 a note with no matching moment gets \"\u2192 (no "
      "matching moment found)\". Return ONLY the pairs \u2014 no preamble, no commentary.\n\nUSER NOTES:\n";

} // namespace

std::string prompt(std::string_view rawNotes, std::string_view transcript)
{
    std::string text(instructions);
    text += rawNotes;
    text += "\n\nTRANSCRIPT:\n";
    text += transcript;
    return text;
}

std::string compose(std::string_view rawNotes, std::string_view expansion)
{
    std::string text(rawNotes);
    text += marker;
    text += expansion;
    return text;
}

std::string rawNotes(std::string_view notes)
{
    const auto at = notes.find(marker);
    return std::string(at == std::string_view::npos ? notes : notes.substr(0, at));
}

std::optional<std::string> expandedPart(std::string_view notes)
{
    const auto at = notes.find(marker);
    if (at == std::string_view::npos)
        return std::nullopt;
    const auto rest = notes.substr(at + marker.size());
    if (Support::Text::trimmed(rest).empty())
        return std::nullopt;
    return std::string(rest);
}

} // namespace CallPipeline::CallNotesExpansion
