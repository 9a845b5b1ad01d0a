#pragma once

#include <optional>
#include <string>
#include <vector>

#include "AppCore/CompanionRows.h"
#include "AppCore/SkinCatalog.h"
#include "Support/Date.h"

// The wardrobe's lists: every skin of the catalogue as a card in one of five titled sections
// (equipped, unlocked, in progress and upcoming, seasonal, secret), from the owned skins, the
// mission rows and the equipped id. Pure; any thread.
namespace CorvelleUI::WardrobeSections {

inline constexpr const char* unnamedPlaceholder = "the ghost with no name (yet)";

enum class CardState { inProgress, seasonalClosed, equipped, unlocked, lockedVisible, secret, hidden };

struct SkinCard {
    // The skin's id, or "secret_slot_<n>" for a secret placeholder.
    std::string id;
    std::string name;
    // The skin family's raw value ("collection" ... "seasonal").
    std::string familyLabel;
    std::string story;
    // "Mar 4, 2025" for an equipped or owned skin with an ownership record.
    std::optional<std::string> dateLabel;
    CardState state = CardState::lockedVisible;
    // The fraction of an in-progress card (0 to 1), or the line of a closed seasonal card.
    double fraction = 0;
    std::string closedLine;
    // "2/3 apps" on a mission card whose skin unlocks by a mission.
    std::optional<std::string> progressLabel;

    bool operator==(const SkinCard&) const = default;
};

struct Section {
    std::string title;
    std::vector<SkinCard> cards;

    bool operator==(const Section&) const = default;
};

// Whether the skin is owned: an ownership record, or a criterion that owns it from the start.
bool isOwned(const AppCore::SkinCatalog& catalog, const std::vector<AppCore::OwnedSkin>& owned, const std::string& id);

// The non-empty sections in page order.
std::vector<Section> build(const AppCore::SkinCatalog& catalog, const std::vector<AppCore::OwnedSkin>& owned,
    const std::vector<AppCore::MissionRow>& missionRows, const std::string& equippedID, Support::Date now,
    const Support::Calendar& calendar);

// Whether a yearly window (both ends inclusive; an end before the start runs over the new year)
// holds the day of `now`.
bool windowIsOpen(const AppCore::UnlockCriterion::SeasonalWindow& window, Support::Date now,
    const Support::Calendar& calendar);
// "January" ... "December"; "season" outside 1 to 12.
std::string monthName(std::int64_t month);

} // namespace CorvelleUI::WardrobeSections
