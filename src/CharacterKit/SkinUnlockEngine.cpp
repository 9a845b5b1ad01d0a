#include "CharacterKit/SkinUnlockEngine.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <vector>

#include "Support/Log.h"

namespace CharacterKit {

namespace {

bool windowContains(const AppCore::UnlockCriterion::SeasonalWindow& window, std::int64_t key)
{
    const auto start = window.startMonth * 100 + window.startDay;
    const auto end = window.endMonth * 100 + window.endDay;
    if (end >= start)
        return start <= key && key <= end;
    return key >= start || key <= end; // across the new year
}

} // namespace

SkinUnlockEngine::SkinUnlockEngine(AppCore::SkinCatalog catalog, std::shared_ptr<Store::SkinStateStore> skins,
    std::shared_ptr<Store::EventLog> events, std::shared_ptr<CeremonyDirector> ceremonies, Now now,
    Support::Calendar calendar)
    : catalog_(std::move(catalog))
    , skins_(std::move(skins))
    , events_(std::move(events))
    , ceremonies_(std::move(ceremonies))
    , now_(std::move(now))
    , calendar_(calendar)
{
}

void SkinUnlockEngine::missionCompleted(const std::string& missionID)
{
    const auto criterion = AppCore::UnlockCriterion::mission(missionID);
    for (const auto& skin : catalog_.all)
        if (skin.criterion == criterion)
            grant(skin);
}

void SkinUnlockEngine::checkSeasonal(Support::Date date)
{
    const auto fields = calendar_.fields(date);
    const auto key = static_cast<std::int64_t>(fields.month) * 100 + fields.day;
    for (const auto& skin : catalog_.all)
        if (auto window = skin.criterion.as<AppCore::UnlockCriterion::SeasonalWindow>())
            if (windowContains(*window, key))
                grant(skin);
}

void SkinUnlockEngine::checkSecretMidnight()
{
    const auto fields = calendar_.fields(now_());
    const bool inWindow = (fields.hour == 23 && fields.minute >= 55) || (fields.hour == 0 && fields.minute <= 4);
    if (!inWindow)
        return;
    for (const auto& skin : catalog_.all)
        if (skin.criterion.as<AppCore::UnlockCriterion::SecretMidnight>())
            grant(skin);
}

void SkinUnlockEngine::grant(const AppCore::SkinSpec& skin)
{
    std::vector<AppCore::OwnedSkin> owned;
    try {
        owned = skins_->ownedSkins();
    } catch (...) {
        Support::Log::error("Corvelle: skin ownership read failed — deferring grant of {}", skin.id);
        return;
    }
    if (std::any_of(owned.begin(), owned.end(), [&](const auto& o) { return o.skinID == skin.id; }))
        return;

    try {
        skins_->grantSkin(skin.id, skin.story);
    } catch (const std::exception& error) {
        Support::Log::error("Corvelle: skin grant failed ({}): {}", skin.id, error.what());
        return;
    } catch (...) {
        Support::Log::error("Corvelle: skin grant failed ({}): {}", skin.id, "unknown error");
        return;
    }

    if (events_) {
        try {
            events_->logEvent("ev_skin_unlocked", { { "skin_id", skin.id } });
        } catch (...) {
            // Analytics only; the ceremony still marks the grant.
        }
    }
    ceremonies_->enqueue(
        skin.family == AppCore::SkinFamily::founding ? CeremonyID::founding : CeremonyID::skinUnlock, skin.id);
}

} // namespace CharacterKit
