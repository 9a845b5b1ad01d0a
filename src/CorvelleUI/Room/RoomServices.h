#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "AppCore/CharacterState.h"
#include "AppCore/DailyMood.h"
#include "Support/Date.h"
#include "Support/Subscription.h"

namespace CharacterKit {
class CeremonyDirector;
}
namespace Store {
class EventLog;
class IdentityStore;
class MissionStore;
class RecordingStore;
class SkinStateStore;
} // namespace Store
namespace Support {
class Executor;
class MainQueue;
} // namespace Support

namespace CorvelleUI {

class SkinStyles;

// What the companion's room reads and calls: the state stream, the stores, the name, the mood,
// the ceremonies, the flags, the clock and the calendar, and where its work runs.
struct RoomServices {
    // Subscribes to the companion's resolved state; delivers the current value at once and
    // every change on the UI thread. Empty: the stage keeps the resting state.
    std::function<Support::Subscription(std::function<void(const AppCore::CharacterState&)>)> stateStream;
    std::shared_ptr<SkinStyles> styles;
    std::shared_ptr<Store::IdentityStore> identity;
    std::shared_ptr<Store::SkinStateStore> skins;
    std::shared_ptr<Store::MissionStore> missionStore;
    std::shared_ptr<Store::RecordingStore> recordings;
    // The name every balloon shows ("Zib" until named). UI thread.
    std::function<std::string()> ghostName;
    // Today's mood. UI thread.
    std::function<AppCore::DailyMood()> dailyMood;
    // Queued, unplayed ceremonies. UI thread.
    std::function<std::int64_t()> pendingCeremonyCount;
    std::shared_ptr<Store::EventLog> events;
    // Stores a checked name; true for the companion's first. Runs on the executor; throws
    // when the name is refused or the write fails. Empty: the room cannot name him.
    std::function<bool(const std::string&)> baptize;
    // A stored name, on the UI thread: the name holder takes it.
    std::function<void(const std::string&)> named;
    std::shared_ptr<CharacterKit::CeremonyDirector> ceremonies;
    // The persistent flags; run on the executor.
    std::function<bool(const std::string&)> flagRead;
    std::function<void(const std::string&)> flagSet;
    std::function<Support::Date()> now;
    // Weeks from Monday in the user's zone; day and date labels.
    Support::Calendar calendar = Support::Calendar::current();
    std::shared_ptr<Support::Executor> executor;
    std::shared_ptr<Support::MainQueue> mainQueue;
    // Reloads the month statistics; called on every refresh. May be empty.
    std::function<void()> reloadMonth;
};

} // namespace CorvelleUI
