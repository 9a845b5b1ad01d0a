#include "CorvelleUI/Missions/WardrobeSections.h"

#include <algorithm>
#include <map>

#include "CharacterKit/MissionEngine.h"
#include "CorvelleUI/Missions/MonthStats.h"

namespace CorvelleUI::WardrobeSections {

namespace {

    const std::map<std::string, std::string>& wardrobeMissionUnits()
    {
        static const std::map<std::string, std::string> units { { "m_three_apps", "apps" },
            { "m_first_meeting", "meeting" }, { "m_first_recall", "search" }, { "m_seven_days", "days" },
            { "m_hundred", "dictations" } };
        return units;
    }

    const AppCore::OwnedSkin* wardrobeRecord(const std::vector<AppCore::OwnedSkin>& owned, const std::string& id)
    {
        // The first record of an id counts.
        const auto found = std::find_if(
            owned.begin(), owned.end(), [&](const AppCore::OwnedSkin& skin) { return skin.skinID == id; });
        return found == owned.end() ? nullptr : &*found;
    }

    SkinCard wardrobePlainCard(const AppCore::SkinSpec& skin)
    {
        SkinCard card;
        card.id = skin.id;
        card.name = skin.name;
        card.familyLabel = AppCore::toString(skin.family);
        card.story = skin.story;
        return card;
    }

} // namespace

bool isOwned(const AppCore::SkinCatalog& catalog, const std::vector<AppCore::OwnedSkin>& owned, const std::string& id)
{
    if (wardrobeRecord(owned, id))
        return true;
    const auto skin = catalog.skin(id);
    return skin && skin->criterion.as<AppCore::UnlockCriterion::AlwaysOwned>() != nullptr;
}

std::string monthName(std::int64_t month)
{
    static const char* const names[] = { "January", "February", "March", "April", "May", "June", "July", "August",
        "September", "October", "November", "December" };
    if (month < 1 || month > 12)
        return "season";
    return names[month - 1];
}

bool windowIsOpen(
    const AppCore::UnlockCriterion::SeasonalWindow& window, Support::Date now, const Support::Calendar& calendar)
{
    const auto fields = calendar.fields(now);
    const std::int64_t today = static_cast<std::int64_t>(fields.month) * 100 + fields.day;
    const std::int64_t start = window.startMonth * 100 + window.startDay;
    const std::int64_t end = window.endMonth * 100 + window.endDay;
    if (start <= end)
        return start <= today && today <= end;
    return today >= start || today <= end;
}

std::vector<Section> build(const AppCore::SkinCatalog& catalog, const std::vector<AppCore::OwnedSkin>& owned,
    const std::vector<AppCore::MissionRow>& missionRows, const std::string& equippedID, Support::Date now,
    const Support::Calendar& calendar)
{
    std::map<std::string, AppCore::MissionRow> rows;
    for (const auto& row : missionRows)
        rows.try_emplace(row.mID, row);

    std::vector<SkinCard> equipped;
    std::vector<std::pair<SkinCard, Support::Date>> unlocked;
    std::vector<SkinCard> missions;
    std::vector<SkinCard> upcoming;
    std::vector<SkinCard> seasonal;
    std::vector<SkinCard> secrets;
    for (const auto& skin : catalog.all) {
        const auto* record = wardrobeRecord(owned, skin.id);
        if (skin.id == equippedID || isOwned(catalog, owned, skin.id)) {
            auto card = wardrobePlainCard(skin);
            if (record)
                card.dateLabel = MonthStatsRules::fullDayLabel(record->unlockedAt, calendar);
            if (skin.id == equippedID) {
                card.state = CardState::equipped;
                equipped.push_back(std::move(card));
            } else {
                card.state = CardState::unlocked;
                unlocked.emplace_back(std::move(card), record ? record->unlockedAt : Support::Date::earliest());
            }
            continue;
        }
        switch (skin.family) {
        case AppCore::SkinFamily::collection:
        case AppCore::SkinFamily::referral:
        case AppCore::SkinFamily::event: {
            auto card = wardrobePlainCard(skin);
            card.story = "part of upcoming plans";
            card.state = CardState::lockedVisible;
            upcoming.push_back(std::move(card));
            break;
        }
        case AppCore::SkinFamily::founding:
            break;
        case AppCore::SkinFamily::mission: {
            auto card = wardrobePlainCard(skin);
            card.familyLabel = "mission";
            card.state = CardState::inProgress;
            if (const auto* mission = skin.criterion.as<AppCore::UnlockCriterion::Mission>()) {
                const auto& byID = CharacterKit::MissionEngine::catalogByID();
                const auto def = byID.find(mission->id);
                const std::int64_t target = std::max<std::int64_t>(def == byID.end() ? 1 : def->second.target, 1);
                const auto row = rows.find(mission->id);
                const std::int64_t progress = row == rows.end() ? 0 : row->second.progress;
                const std::int64_t shown = std::min(progress, target);
                card.fraction = static_cast<double>(shown) / static_cast<double>(target);
                std::string label = std::to_string(shown) + "/" + std::to_string(target);
                const auto& units = wardrobeMissionUnits();
                if (const auto unit = units.find(mission->id); unit != units.end())
                    label += " " + unit->second;
                card.progressLabel = std::move(label);
            }
            missions.push_back(std::move(card));
            break;
        }
        case AppCore::SkinFamily::secret: {
            SkinCard card;
            card.id = "secret_slot_" + std::to_string(secrets.size());
            card.name = "???";
            card.familyLabel = "secret";
            card.state = CardState::secret;
            secrets.push_back(std::move(card));
            break;
        }
        case AppCore::SkinFamily::seasonal: {
            auto card = wardrobePlainCard(skin);
            card.familyLabel = "seasonal";
            card.state = CardState::lockedVisible;
            if (const auto* window = skin.criterion.as<AppCore::UnlockCriterion::SeasonalWindow>()) {
                if (!windowIsOpen(*window, now, calendar)) {
                    card.state = CardState::seasonalClosed;
                    card.closedLine = "returns in " + monthName(window->startMonth);
                }
            }
            seasonal.push_back(std::move(card));
            break;
        }
        }
    }

    std::stable_sort(unlocked.begin(), unlocked.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::stable_sort(missions.begin(), missions.end(), [](const SkinCard& a, const SkinCard& b) {
        const double left = a.state == CardState::inProgress ? a.fraction : 0;
        const double right = b.state == CardState::inProgress ? b.fraction : 0;
        return left > right;
    });
    const std::string thirdTitle = upcoming.empty() ? "in progress"
        : missions.empty()                          ? "upcoming"
                                                    : "in progress & upcoming";
    std::vector<SkinCard> unlockedCards;
    for (auto& [card, time] : unlocked)
        unlockedCards.push_back(std::move(card));
    std::vector<SkinCard> third = std::move(missions);
    third.insert(third.end(), upcoming.begin(), upcoming.end());

    std::vector<Section> sections;
    for (auto& section : std::vector<Section> { { "equipped", std::move(equipped) },
             { "unlocked", std::move(unlockedCards) }, { thirdTitle, std::move(third) },
             { "seasonal", std::move(seasonal) }, { "???", std::move(secrets) } }) {
        if (!section.cards.empty())
            sections.push_back(std::move(section));
    }
    return sections;
}

} // namespace CorvelleUI::WardrobeSections
