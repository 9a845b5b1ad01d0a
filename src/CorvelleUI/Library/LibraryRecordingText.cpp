#include "CorvelleUI/Library/LibraryRecordingText.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "AppCore/TurnRules.h"

namespace CorvelleUI::LibraryRecordingText {

std::string firstLine(const std::string& text)
{
    return AppCore::firstTextLine(text);
}

std::int64_t wordCount(const std::string& text)
{
    return AppCore::TurnRules::wordCount(text);
}

std::string durationLabel(double seconds)
{
    const double rounded = std::isfinite(seconds) && seconds > 0 ? std::round(seconds) : 0.0;
    const auto whole = static_cast<std::int64_t>(std::min(rounded, 9.0e15));
    return fmt::format("{}:{:02d}", whole / 60, whole % 60);
}

std::string sectionTitle(Support::Date createdAt, Support::Date now, const Support::Calendar& calendar)
{
    const auto day = calendar.startOfDay(createdAt);
    const auto today = calendar.startOfDay(now);
    if (day == today)
        return "TODAY";
    const auto yesterday = calendar.startOfDay(now, -1);
    if (yesterday < today && day == yesterday)
        return "YESTERDAY";
    return "EARLIER";
}

bool awaitsText(const AppCore::Recording& recording)
{
    return recording.kind == AppCore::Recording::Kind::dictation && recording.transcript.empty() && recording.audioRef
        && !recording.audioRef->empty();
}

} // namespace CorvelleUI::LibraryRecordingText
