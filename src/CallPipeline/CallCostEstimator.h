#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "CallPipeline/SpokenSegment.h"

// What processing a call cost in the speech and language services, as an estimate: audio per
// minute at the speech provider's rate, the recap, title and polish stages per million tokens
// (four characters to a token). Pure, except `logCost`, which writes the log and the report.
namespace CallPipeline::CallCostEstimator {

struct Rates {
    double transcribePerMinute = 0;
    double chatInputPer1M = 0;
    double chatOutputPer1M = 0;
    bool operator==(const Rates&) const = default;
};

struct Breakdown {
    double audioSeconds = 0;
    double transcribeUSD = 0;
    double summarizeUSD = 0;
    double titleUSD = 0;
    double polishUSD = 0;
    double totalUSD = 0;
    bool operator==(const Breakdown&) const = default;
};

inline constexpr Rates sonioxRates { 0.002, 0.15, 0.6 };
inline constexpr Rates openAIRates { 0.003, 0.15, 0.6 };

// Character counts of the transcript sent for the recap, the summary, the title and the
// polished transcript; billed audio seconds (negative counts as 0).
Breakdown estimate(long long transcriptChars, long long summaryChars, long long titleChars, long long polishedChars,
    double audioSeconds, const Rates& rates);

// The seconds the segments cover, a negative length counting as 0.
double voicedSeconds(const std::vector<SpokenSegment>& mic, const std::vector<SpokenSegment>& system);

struct CallCost {
    std::string callID;
    bool usesSonioxSTT = false;
    double durationSeconds = 0;
    std::vector<SpokenSegment> micSegments;
    std::vector<SpokenSegment> systemSegments;
    std::string transcript;
    std::string summary;
    std::string title;
    std::string polished;
};

// The report written for one call (no line break after the last line).
std::string reportText(const CallCost& cost);

// Logs the estimate; when "ENABLED" exists in `home`/corvelle-call-cost, also writes the report
// there as <call id>.txt, atomically. Never fails; a failed write writes nothing. Blocking file
// work.
void logCost(const CallCost& cost, const std::filesystem::path& home);

// $HOME, or the password database's home folder.
std::filesystem::path homeFolder();

} // namespace CallPipeline::CallCostEstimator
