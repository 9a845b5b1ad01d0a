#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace AppCore {

// One mission of the companion's mission catalogue. It has no equality.
struct MissionDef {
    // Begins with "m_" ("m_first_dictation").
    std::string id;
    // Key of the group of missions it belongs to ("primeiros_passos").
    std::string trail;
    std::string title;
    // One sentence ("Save your first dictation.").
    std::string detail;
    // Progress that completes the mission; 1 for a one-off mission.
    std::int64_t target;
    // The skin granted on completion; absent when the mission grants none.
    std::optional<std::string> rewardSkinID;

    MissionDef(std::string id, std::string trail, std::string title, std::string detail, std::int64_t target,
        std::optional<std::string> rewardSkinID)
        : id(std::move(id))
        , trail(std::move(trail))
        , title(std::move(title))
        , detail(std::move(detail))
        , target(target)
        , rewardSkinID(std::move(rewardSkinID))
    {
    }
};

// Where a completed mission is announced (the skin unlocks). Implemented by shared objects
// only, held by std::shared_ptr.
class MissionUnlockSink {
public:
    virtual ~MissionUnlockSink() = default;
    // Called by the mission engine with the id of a mission that has just completed.
    virtual void missionCompleted(const std::string& missionID) = 0;
};

} // namespace AppCore
