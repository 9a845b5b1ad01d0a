#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "AppCore/MissionDef.h"
#include "Store/CompanionStores.h"
#include "Store/MemoryStore.h"
#include "Support/Date.h"

namespace CharacterKitTesting {

// Remembers every mission it is told of, in order.
class RecordingSink final : public AppCore::MissionUnlockSink {
public:
    void missionCompleted(const std::string& missionID) override { completed.push_back(missionID); }
    std::vector<std::string> completed;
};

// A memory store whose operations can be made to fail one by one.
class FlakyStore final : public Store::MissionStore,
                         public Store::SkinStateStore,
                         public Store::CeremonyQueueStore,
                         public Store::EventLog {
public:
    bool failReads = false;
    bool failWrites = false;
    bool failEvents = false;
    std::shared_ptr<Store::MemoryStore> inner = std::make_shared<Store::MemoryStore>();

    std::vector<AppCore::MissionRow> missions() override
    {
        readCheck();
        return inner->missions();
    }
    void saveMission(const AppCore::MissionRow& row) override
    {
        writeCheck();
        inner->saveMission(row);
    }
    void pinMission(const std::optional<std::string>& missionID) override
    {
        writeCheck();
        inner->pinMission(missionID);
    }

    std::vector<AppCore::OwnedSkin> ownedSkins() override
    {
        readCheck();
        return inner->ownedSkins();
    }
    void grantSkin(const std::string& skinID, const std::optional<std::string>& storyContext) override
    {
        writeCheck();
        inner->grantSkin(skinID, storyContext);
    }

    std::vector<AppCore::QueuedCeremony> pendingCeremonies() override
    {
        readCheck();
        return inner->pendingCeremonies();
    }
    void enqueueCeremony(const std::string& cerID, const std::optional<std::string>& payload) override
    {
        writeCheck();
        inner->enqueueCeremony(cerID, payload);
    }
    void markCeremonyPlayed(std::int64_t queueID) override
    {
        writeCheck();
        inner->markCeremonyPlayed(queueID);
    }

    void logEvent(const std::string& name, const std::map<std::string, std::string>& props) override
    {
        if (failEvents)
            throw std::runtime_error("event log is full");
        inner->logEvent(name, props);
    }
    std::vector<Store::LoggedEvent> recentEvents(const std::optional<std::string>& name, std::int64_t limit) override
    {
        return inner->recentEvents(name, limit);
    }
    void pruneEvents(Support::Date cutoff) override { inner->pruneEvents(cutoff); }

private:
    void readCheck() const
    {
        if (failReads)
            throw std::runtime_error("disk I/O error");
    }
    void writeCheck() const
    {
        if (failWrites)
            throw std::runtime_error("database is locked");
    }
};

// Names of the logged events called `name`, in logging order (the memory store's order).
inline std::vector<std::map<std::string, std::string>> eventProps(Store::EventLog& log, const std::string& name)
{
    std::vector<std::map<std::string, std::string>> props;
    for (const auto& event : log.recentEvents(name, 1000))
        props.push_back(event.props);
    return props;
}

} // namespace CharacterKitTesting
