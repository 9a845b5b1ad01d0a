#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace CorvelleUI {

// The two readings the application takes of a running live call for the panel and the in-call
// assistant. Pure.
namespace LiveCallRules {

constexpr std::int64_t coverageFloorStartSeconds = 20;
constexpr std::size_t contextCharacters = 8000;

// The live transcript covers too little of the call: at least 20 seconds recorded, a live
// session running, and half the recorded seconds past the last final line's start.
bool liveCoverageBelowFloor(std::int64_t recordedSeconds, bool hasLiveSession, std::int64_t lastFinalMs);
// The end of the transcript's text that the in-call assistant reads: its last 8,000 characters
// (never a character cut in two), the whole text when shorter; none when it is empty.
std::optional<std::string> liveCallContext(std::string_view formattedText);

} // namespace LiveCallRules

} // namespace CorvelleUI
