#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A meeting agenda against a call's transcript: how an agenda note is cut into items, and when a
// transcript covers an item. Pure; callable from any thread.
namespace CallPipeline::PautaCoverage {

inline constexpr std::size_t shortestSignificantWord = 4;
inline constexpr double coverageThreshold = 0.6;

// The agenda's marked ("- ", "* ", "• ") or numbered ("1.", "2)") lines, in order, without their
// markers; other lines are no items.
std::vector<std::string> items(const std::optional<std::string>& agenda);
// True when at least 60 % of the item's words of four characters or more occur in the transcript
// as whole words, ignoring accents and case.
bool isCovered(std::string_view item, std::string_view transcript);
// (items covered, items).
std::pair<std::size_t, std::size_t> score(const std::vector<std::string>& items, std::string_view transcript);

// The item text of one trimmed, non-empty line, or none when it is not an item.
std::optional<std::string> stripMarker(std::string_view line);
// The words of the text after folding accents and case: maximal runs of letters, marks and
// numbers, in order, repeats kept.
std::vector<std::string> words(std::string_view text);

} // namespace CallPipeline::PautaCoverage
