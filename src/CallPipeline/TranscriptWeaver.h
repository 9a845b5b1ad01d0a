#pragma once

#include <string>
#include <vector>

#include "CallPipeline/SpokenSegment.h"

// The two tracks of a call woven by time into one transcript, one line per turn:
// "[mm:ss] You: ..." for the microphone and "[mm:ss] Them: ..." for the system audio.
// Pure; any thread may call it.
namespace CallPipeline::TranscriptWeaver {

// `you` holds the microphone's segments, `them` the system track's, each in any order. Blank
// segments are dropped; consecutive segments of one side form one turn stamped with its first
// start. The lines are joined with "\n"; nothing said gives "".
std::string weave(const std::vector<SpokenSegment>& you, const std::vector<SpokenSegment>& them);

// Whole minutes and remaining seconds, "%02d:%02d"; minutes are not folded into hours and a
// negative time is 00:00.
std::string stamp(double seconds);

} // namespace CallPipeline::TranscriptWeaver
