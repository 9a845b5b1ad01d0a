#include "CallPipeline/CallCostEstimator.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <fmt/format.h>
#include <pwd.h>
#include <unistd.h>

#include "CallCapture/CallRecorder.h"
#include "Support/Log.h"
#include "Support/Text.h"

namespace CallPipeline::CallCostEstimator {

namespace {

double millionsOfTokens(long long characters)
{
    return static_cast<double>(std::max(characters, 0LL)) * 0.25 / 1'000'000.0;
}

struct Billing {
    const char* provider;
    const char* description;
    Rates rates;
    double audioSeconds;
};

Billing billingFor(const CallCost& cost, double voiced)
{
    if (cost.usesSonioxSTT)
        return { "soniox", "soniox stt-rt-v5 ($0.12/hr, whole-track x2)", sonioxRates, cost.durationSeconds * 2 };
    return { "openai", "openai ($0.18/hr, voiced-only)", openAIRates, voiced };
}

Breakdown breakdownFor(const CallCost& cost, const Billing& billing)
{
    auto count = [](const std::string& text) { return static_cast<long long>(Support::Text::graphemeCount(text)); };
    return estimate(count(cost.transcript), count(cost.summary), count(cost.title), count(cost.polished),
        billing.audioSeconds, billing.rates);
}

} // namespace

Breakdown estimate(long long transcriptChars, long long summaryChars, long long titleChars, long long polishedChars,
    double audioSeconds, const Rates& rates)
{
    Breakdown breakdown;
    breakdown.audioSeconds = audioSeconds > 0 ? audioSeconds : 0;
    breakdown.transcribeUSD = breakdown.audioSeconds / 60 * rates.transcribePerMinute;
    breakdown.summarizeUSD = millionsOfTokens(transcriptChars) * rates.chatInputPer1M
        + millionsOfTokens(summaryChars) * rates.chatOutputPer1M;
    breakdown.titleUSD
        = millionsOfTokens(summaryChars) * rates.chatInputPer1M + millionsOfTokens(titleChars) * rates.chatOutputPer1M;
    breakdown.polishUSD = millionsOfTokens(transcriptChars) * rates.chatInputPer1M
        + millionsOfTokens(polishedChars) * rates.chatOutputPer1M;
    breakdown.totalUSD = breakdown.transcribeUSD + breakdown.summarizeUSD + breakdown.titleUSD + breakdown.polishUSD;
    return breakdown;
}

double voicedSeconds(const std::vector<SpokenSegment>& mic, const std::vector<SpokenSegment>& system)
{
    double total = 0;
    for (const auto* segments : { &mic, &system })
        for (const auto& segment : *segments)
            total += std::max(segment.end - segment.start, 0.0);
    return total;
}

std::string reportText(const CallCost& cost)
{
    const auto voiced = voicedSeconds(cost.micSegments, cost.systemSegments);
    const auto billing = billingFor(cost, voiced);
    const auto breakdown = breakdownFor(cost, billing);
    return fmt::format("call {}  \u2014  STT: {}\nbilled audio: {:.1f}s  ({:.2f} min)  [voiced={:.1f}s]\n"
                       "TOTAL estimate: ${:.4f}\n  transcribe: ${:.4f}\n  summarize:  ${:.4f}\n  title:      ${:.4f}\n"
                       "  polish:     ${:.4f}\n(estimate: transcribe rate = STT provider's price; chat stages = "
                       "OpenAI; chat tokens ~ chars/4)",
        cost.callID, billing.description, billing.audioSeconds, billing.audioSeconds / 60, voiced, breakdown.totalUSD,
        breakdown.transcribeUSD, breakdown.summarizeUSD, breakdown.titleUSD, breakdown.polishUSD);
}

void logCost(const CallCost& cost, const std::filesystem::path& home)
{
    const auto voiced = voicedSeconds(cost.micSegments, cost.systemSegments);
    const auto billing = billingFor(cost, voiced);
    const auto breakdown = breakdownFor(cost, billing);
    Support::Log::info("Corvelle call cost EST provider={} audio={:.1f}s total=${:.4f} (transcribe=${:.4f} "
                       "summarize=${:.4f} title=${:.4f} polish=${:.4f})",
        billing.provider, billing.audioSeconds, breakdown.totalUSD, breakdown.transcribeUSD, breakdown.summarizeUSD,
        breakdown.titleUSD, breakdown.polishUSD);

    const auto folder = home / "corvelle-call-cost";
    std::error_code error;
    // The call id names the report: only a bare name may, so it never writes outside the folder.
    if (home.empty() || !std::filesystem::exists(folder / "ENABLED", error)
        || !CallCapture::isBareFileName(cost.callID))
        return;
    const auto target = folder / (cost.callID + ".txt");
    const auto temporary = folder / ("." + cost.callID + ".txt.tmp");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        const auto text = reportText(cost);
        if (!out || !out.write(text.data(), static_cast<std::streamsize>(text.size())))
            return;
    }
    std::filesystem::rename(temporary, target, error);
    if (error)
        std::filesystem::remove(temporary, error);
}

std::filesystem::path homeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const auto* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return {};
}

} // namespace CallPipeline::CallCostEstimator
