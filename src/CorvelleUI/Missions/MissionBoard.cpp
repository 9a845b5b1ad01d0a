#include "CorvelleUI/Missions/MissionBoard.h"

#include <algorithm>
#include <map>

#include "CorvelleUI/Missions/MonthStats.h"
#include "Support/Text.h"

namespace CorvelleUI::MissionBoard {

namespace {

    const std::map<std::string, std::string>& missionBoardTrailTitles()
    {
        static const std::map<std::string, std::string> titles { { "primeiros_passos", "First steps" },
            { "formatador", "The formatter" }, { "reunioes", "Meetings" }, { "memoria", "Memory" },
            { "habito", "Habit" }, { sideQuestTrail, "Side quests" } };
        return titles;
    }

    const std::map<std::string, std::string>& missionBoardUnitWords()
    {
        static const std::map<std::string, std::string> words { { "m_three_apps", "apps" },
            { "m_seven_days", "days" }, { "m_hundred", "dictations" }, { "m_bring_three", "friends" } };
        return words;
    }

    const std::map<std::string, std::string>& missionBoardFallbackRewards()
    {
        static const std::map<std::string, std::string> rewards { { "m_bring_three", "skin_host" } };
        return rewards;
    }

    // The first character upper-cased, the rest as it is.
    std::string missionBoardCapitalised(const std::string& text)
    {
        const auto first = Support::Text::firstCodePoint(text);
        if (!first)
            return text;
        const auto head = Support::Text::utf8(*first);
        return Support::Text::uppercased(head) + text.substr(head.size());
    }

} // namespace

std::string trailTitle(const std::string& trailID)
{
    const auto& titles = missionBoardTrailTitles();
    if (const auto found = titles.find(trailID); found != titles.end())
        return found->second;
    std::string joined;
    std::size_t start = 0;
    while (start <= trailID.size()) {
        const auto end = std::min(trailID.find('_', start), trailID.size());
        if (end > start) {
            if (!joined.empty())
                joined += ' ';
            joined += trailID.substr(start, end - start);
        }
        start = end + 1;
    }
    return missionBoardCapitalised(joined);
}

std::optional<RewardChip> rewardChip(const AppCore::MissionDef& mission, bool earned, const SkinNames& skinNames)
{
    std::optional<std::string> skinID = mission.rewardSkinID;
    if (!skinID) {
        const auto& fallbacks = missionBoardFallbackRewards();
        if (const auto found = fallbacks.find(mission.id); found != fallbacks.end())
            skinID = found->second;
    }
    if (!skinID)
        return std::nullopt;
    auto name = skinNames ? skinNames(*skinID) : std::nullopt;
    return RewardChip { *skinID, name.value_or("A new coat"), earned };
}

MissionItem makeItem(const AppCore::MissionDef& mission, const AppCore::MissionRow& row, const SkinNames& skinNames,
    const Support::Calendar& calendar)
{
    const std::int64_t target = std::max<std::int64_t>(mission.target, 1);
    const std::int64_t shown = std::clamp<std::int64_t>(row.progress, 0, target);
    const bool complete = row.completedAt.has_value();
    MissionItem item;
    item.id = mission.id;
    item.title = mission.title;
    item.detail = mission.detail;
    if (!complete && row.progress > 0) {
        std::string label = std::to_string(shown) + "/" + std::to_string(target);
        const auto& units = missionBoardUnitWords();
        if (const auto unit = units.find(mission.id); unit != units.end())
            label += " " + unit->second;
        item.progressLabel = std::move(label);
    }
    item.ringFraction = complete ? 1.0 : static_cast<double>(shown) / static_cast<double>(target);
    item.reward = rewardChip(mission, complete, skinNames);
    if (complete)
        item.completedLabel = MonthStatsRules::fullDayLabel(*row.completedAt, calendar);
    item.pinned = row.pinned;
    item.isSideQuest = mission.trail == sideQuestTrail;
    return item;
}

std::vector<TrailSection> sections(const std::vector<std::pair<AppCore::MissionDef, AppCore::MissionRow>>& entries,
    const SkinNames& skinNames, const Support::Calendar& calendar)
{
    std::vector<std::string> order;
    std::map<std::string, std::vector<MissionItem>> items;
    for (const auto& [mission, row] : entries) {
        if (!items.contains(mission.trail))
            order.push_back(mission.trail);
        items[mission.trail].push_back(makeItem(mission, row, skinNames, calendar));
    }
    if (const auto side = std::find(order.begin(), order.end(), sideQuestTrail); side != order.end()) {
        order.erase(side);
        order.emplace_back(sideQuestTrail);
    }
    std::vector<TrailSection> result;
    for (const auto& trail : order)
        result.push_back({ trail, trailTitle(trail), trail == sideQuestTrail, std::move(items[trail]) });
    return result;
}

std::string accessibleLabel(const MissionItem& item)
{
    std::string label = item.title + " \u2014 " + item.detail;
    if (item.completedLabel)
        label += ", completed " + *item.completedLabel;
    else if (item.progressLabel)
        label += ", " + *item.progressLabel;
    if (item.pinned)
        label += ", pinned";
    if (item.reward)
        label += (item.reward->earned ? ", reward earned: " : ", reward: ") + item.reward->name;
    return label;
}

} // namespace CorvelleUI::MissionBoard
