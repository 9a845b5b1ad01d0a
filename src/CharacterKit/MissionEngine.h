#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "AppCore/CompanionRows.h"
#include "AppCore/MissionDef.h"
#include "Store/CompanionStores.h"
#include "Support/Date.h"

namespace CharacterKit {

// The companion's ten missions: the feeds that report what the user did, how each feed moves
// a mission's progress, and completion (stored, logged as "ev_mission_completed", handed to the
// unlock sink). All state lives in the mission store; every feed reads all rows, changes one and
// writes it back.
//
// Called on the main thread only; no lock. Operations never throw: a failed read is logged and
// the feed dropped, a failed write is dropped. Calls into the store, the event log and the sink
// run synchronously on the caller's thread.
class MissionEngine {
public:
    using Now = std::function<Support::Date()>;
    using Active = std::pair<AppCore::MissionDef, std::int64_t>;
    using Entry = std::pair<AppCore::MissionDef, AppCore::MissionRow>;

    // `events` and `unlock` may be null (nothing is logged, no one is told). `now` stamps
    // `completedAt`; `calendar` is the zone for day arithmetic.
    MissionEngine(std::shared_ptr<Store::MissionStore> missions, std::shared_ptr<Store::EventLog> events,
        std::shared_ptr<AppCore::MissionUnlockSink> unlock, Now now, Support::Calendar calendar);
    MissionEngine(const MissionEngine&) = delete;
    MissionEngine& operator=(const MissionEngine&) = delete;

    // The ten missions in display order; built once, safe from any thread.
    static const std::vector<AppCore::MissionDef>& catalog();
    static const std::map<std::string, AppCore::MissionDef>& catalogByID();
    // Missions the engine never completes ("m_join_discord", "m_bring_three").
    static const std::set<std::string>& sideQuestIDs();

    // One saved dictation into the application `bundleID` (none or empty: unknown), created at
    // `date`. Feeds "m_first_dictation", "m_three_apps", "m_seven_days" and "m_hundred".
    void recordDictation(const std::optional<std::string>& bundleID, Support::Date date);
    // One saved call; only a call with a summary counts.
    void recordMeeting(bool hasSummary);
    void recordRecall();
    void recordHomeVisit();
    void recordBaptism();

    // The mission for the room's card: the pinned open one, else the first open mission outside
    // the trail "comunidade"; none when all of those are complete.
    std::optional<Active> activeMission() const;
    // Every catalogue mission with its row (the default row when it has none), in catalogue order.
    std::vector<Entry> snapshot() const;

private:
    using RowUpdate = std::function<void(AppCore::MissionRow&)>;

    void advance(const std::string& missionID);
    void advanceWithMeta(const std::string& missionID, const RowUpdate& update);
    void recordApp(const std::string& missionID, const std::string& bundleID);
    // No value when the store cannot be read; on duplicate ids the first row read wins.
    std::optional<std::map<std::string, AppCore::MissionRow>> rowsByID() const;

    void updateSevenDays(AppCore::MissionRow& row, Support::Date date) const;
    void updateHundred(AppCore::MissionRow& row, Support::Date date) const;

    std::shared_ptr<Store::MissionStore> missions_;
    std::shared_ptr<Store::EventLog> events_;
    std::shared_ptr<AppCore::MissionUnlockSink> unlock_;
    Now now_;
    Support::Calendar calendar_;
};

} // namespace CharacterKit
