#pragma once

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <AppCore/Recording.h>
#include <Store/RecordingSearcher.h>
#include <Store/SQLiteStore.h>
#include <Support/Date.h>

#include "TestSupport/ScratchFolder.h"

namespace ZibboTests {

// Pins the process's zone ($TZ) while it lives, restoring what was there.
class ZonePin {
public:
    explicit ZonePin(const char* zone)
    {
        if (const char* previous = std::getenv("TZ"))
            previous_ = previous;
        ::setenv("TZ", zone, 1);
    }
    ~ZonePin()
    {
        if (previous_)
            ::setenv("TZ", previous_->c_str(), 1);
        else
            ::unsetenv("TZ");
    }
    ZonePin(const ZonePin&) = delete;
    ZonePin& operator=(const ZonePin&) = delete;

private:
    std::optional<std::string> previous_;
};

inline constexpr const char* testZone = "America/Sao_Paulo"; // UTC-3 all year

inline Support::Calendar testCalendar()
{
    return Support::Calendar::named(testZone);
}

// A local wall-clock time in the test zone.
inline Support::Date local(
    int year, unsigned month, unsigned day, unsigned hour = 0, unsigned minute = 0, unsigned second = 0)
{
    return testCalendar().date(year, month, day, hour, minute, second);
}

inline AppCore::Recording recording(std::string id, AppCore::Recording::Kind kind, std::string transcript,
    Support::Date createdAt, std::optional<std::string> title = std::nullopt,
    std::optional<std::string> summary = std::nullopt, std::optional<std::string> notes = std::nullopt)
{
    return AppCore::Recording {
        .id = std::move(id),
        .kind = kind,
        .transcript = std::move(transcript),
        .createdAt = createdAt,
        .title = std::move(title),
        .summary = std::move(summary),
        .notes = std::move(notes),
        .updatedAt = createdAt,
    };
}

// A SQLite store in a scratch folder with its searcher.
struct ScratchLibrary {
    TestSupport::ScratchFolder folder { "zibbo" };
    std::shared_ptr<Store::SQLiteStore> store
        = std::make_shared<Store::SQLiteStore>(Store::SQLiteStore::defaultPath(folder.path()).string());
    std::shared_ptr<Store::RecordingSearcher> searcher = std::make_shared<Store::RecordingSearcher>(store);

    void save(const std::vector<AppCore::Recording>& recordings) const
    {
        for (const auto& item : recordings)
            store->saveRecording(item);
    }
};

} // namespace ZibboTests
