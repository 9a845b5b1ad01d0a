#include "VoiceClient/AnalysisBrief.h"

#include <algorithm>

#include <fmt/format.h>

#include "Support/Text.h"

namespace VoiceClient::AnalysisBrief {

std::string lensSection(const AppCore::CallLens& lens)
{
    std::string section = "ANALYSIS LENS: " + lens.name + "\n" + lens.instructions;
    // Trimming only decides whether there is a playbook; it is sent as stored.
    if (!Support::Text::trimmed(lens.playbook).empty())
        section += "\nPLAYBOOK:\n" + lens.playbook;
    return section;
}

std::string momentsSection(const std::vector<std::int64_t>& highlights)
{
    std::string section = "USER-MARKED MOMENTS: [";
    bool first = true;
    for (auto offset : highlights) {
        offset = std::max<std::int64_t>(offset, 0);
        if (!first)
            section += ", ";
        first = false;
        section += fmt::format("{:02d}:{:02d}", offset / 60'000, (offset / 1'000) % 60);
    }
    section += "]";
    return section;
}

std::optional<std::string> build(
    const std::optional<AppCore::CallLens>& lens, const std::optional<std::vector<std::int64_t>>& highlights)
{
    std::optional<std::string> brief;
    if (lens)
        brief = lensSection(*lens);
    if (highlights && !highlights->empty()) {
        auto moments = momentsSection(*highlights);
        brief = brief ? *brief + "\n" + moments : moments;
    }
    return brief;
}

} // namespace VoiceClient::AnalysisBrief
