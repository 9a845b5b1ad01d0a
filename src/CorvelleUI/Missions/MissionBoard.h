#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "AppCore/CompanionRows.h"
#include "AppCore/MissionDef.h"
#include "Support/Date.h"

// The missions board's content: the catalogue's trails in order with the side quests last, each
// with its missions as display items (progress text, ring, completion date, reward chip, pin).
// Pure; any thread.
namespace CorvelleUI::MissionBoard {

inline constexpr const char* sideQuestTrail = "comunidade";

struct RewardChip {
    std::string skinID;
    // The skin's name, or "A new coat" when the catalogue does not know the skin.
    std::string name;
    // True exactly when the mission is complete.
    bool earned = false;

    bool operator==(const RewardChip&) const = default;
};

struct MissionItem {
    std::string id;
    std::string title;
    std::string detail;
    // "2/3 apps", while the mission is started and not complete.
    std::optional<std::string> progressLabel;
    // 0 to 1; exactly 1 once complete.
    double ringFraction = 0;
    std::optional<RewardChip> reward;
    // "Mar 4, 2025", exactly when complete.
    std::optional<std::string> completedLabel;
    bool pinned = false;
    bool isSideQuest = false;

    bool operator==(const MissionItem&) const = default;
};

struct TrailSection {
    std::string id;
    std::string title;
    bool isSideQuest = false;
    std::vector<MissionItem> missions;

    bool operator==(const TrailSection&) const = default;
};

// The name of a skin in the catalogue, none when it has no such skin.
using SkinNames = std::function<std::optional<std::string>(const std::string& skinID)>;

// The sections of the catalogue's missions, each paired with its row, in catalogue order.
std::vector<TrailSection> sections(const std::vector<std::pair<AppCore::MissionDef, AppCore::MissionRow>>& entries,
    const SkinNames& skinNames, const Support::Calendar& calendar);
MissionItem makeItem(const AppCore::MissionDef& mission, const AppCore::MissionRow& row, const SkinNames& skinNames,
    const Support::Calendar& calendar);
std::optional<RewardChip> rewardChip(const AppCore::MissionDef& mission, bool earned, const SkinNames& skinNames);
// The trail's title: "First steps" ... "Side quests"; an unknown id's pieces between "_" joined
// by spaces with the first character upper-cased ("new_trail" gives "New trail").
std::string trailTitle(const std::string& trailID);
// What a reader of the screen hears for a row: "The Tailor — Dictate into 3 different apps.,
// 2/3 apps, pinned, reward: The Tailor's coat".
std::string accessibleLabel(const MissionItem& item);

} // namespace CorvelleUI::MissionBoard
