#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "AppCore/CallLens.h"

// The instruction text that steers a call summary: how to read the call (its lens) and the
// moments the user marked while it ran. Pure functions; any thread.
namespace VoiceClient::AnalysisBrief {

// The lens section and the moments section, joined by one line feed when both are present.
// None when there is no lens and no non-empty list of highlights (offsets in milliseconds
// from the start of the call, in marking order).
std::optional<std::string> build(
    const std::optional<AppCore::CallLens>& lens, const std::optional<std::vector<std::int64_t>>& highlights);

// "ANALYSIS LENS: " + name + "\n" + instructions, then "\nPLAYBOOK:\n" + the playbook as
// stored when it holds more than whitespace.
std::string lensSection(const AppCore::CallLens& lens);

// "USER-MARKED MOMENTS: [mm:ss, ...]" in the given order, duplicates kept; a negative offset
// counts as 0 and minutes do not wrap at 60.
std::string momentsSection(const std::vector<std::int64_t>& highlights);

} // namespace VoiceClient::AnalysisBrief
