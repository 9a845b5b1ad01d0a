#include "CorvelleUI/Calls/LiveCallRules.h"

#include "Support/Text.h"

namespace CorvelleUI::LiveCallRules {

bool liveCoverageBelowFloor(std::int64_t recordedSeconds, bool hasLiveSession, std::int64_t lastFinalMs)
{
    return recordedSeconds >= coverageFloorStartSeconds && hasLiveSession
        && static_cast<double>(recordedSeconds) * 0.5 > static_cast<double>(lastFinalMs) / 1000.0;
}

std::optional<std::string> liveCallContext(std::string_view formattedText)
{
    if (formattedText.empty()) {
        return std::nullopt;
    }
    const std::size_t count = Support::Text::graphemeCount(formattedText);
    if (count <= contextCharacters) {
        return std::string(formattedText);
    }
    return Support::Text::graphemeSlice(formattedText, count - contextCharacters);
}

} // namespace CorvelleUI::LiveCallRules
