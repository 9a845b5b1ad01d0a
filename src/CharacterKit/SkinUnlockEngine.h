#pragma once

#include <functional>
#include <memory>
#include <string>

#include "AppCore/MissionDef.h"
#include "AppCore/SkinCatalog.h"
#include "AppCore/SkinSpec.h"
#include "CharacterKit/CeremonyDirector.h"
#include "Store/CompanionStores.h"
#include "Support/Date.h"

namespace CharacterKit {

// Grants the skins the companion earns on this machine: the rewards of completed missions (it
// is the mission engine's unlock sink), the seasonal skins whose window holds a dictation's
// date and the secret skins around midnight. Each grant is stored with the skin's story,
// logged as "ev_skin_unlocked" and queued as a ceremony. Skins of the criteria `serverOnly`
// and `alwaysOwned` are never granted here.
//
// Held by std::shared_ptr. Called on the main thread only; no lock, and a grant's read and
// write must not interleave with another grant. Nothing throws: store failures are logged and
// the grant dropped.
class SkinUnlockEngine final : public AppCore::MissionUnlockSink {
public:
    using Now = std::function<Support::Date()>;

    // `events` may be null (nothing is logged). `now` is read by the midnight check;
    // `calendar` gives the local date and time for both calendar checks.
    SkinUnlockEngine(AppCore::SkinCatalog catalog, std::shared_ptr<Store::SkinStateStore> skins,
        std::shared_ptr<Store::EventLog> events, std::shared_ptr<CeremonyDirector> ceremonies, Now now,
        Support::Calendar calendar);
    SkinUnlockEngine(const SkinUnlockEngine&) = delete;
    SkinUnlockEngine& operator=(const SkinUnlockEngine&) = delete;

    // Grants, in catalogue order, every skin unlocked by that mission.
    void missionCompleted(const std::string& missionID) override;
    // Grants every seasonal skin whose yearly window (ends inclusive) holds the local day of `date`.
    void checkSeasonal(Support::Date date);
    // From 23:55 to 00:04 local time (whole minutes), grants the secret midnight skins.
    void checkSecretMidnight();

private:
    void grant(const AppCore::SkinSpec& skin);

    AppCore::SkinCatalog catalog_;
    std::shared_ptr<Store::SkinStateStore> skins_;
    std::shared_ptr<Store::EventLog> events_;
    std::shared_ptr<CeremonyDirector> ceremonies_;
    Now now_;
    Support::Calendar calendar_;
};

} // namespace CharacterKit
