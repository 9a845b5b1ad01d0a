#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Store/SQLiteStore.h"

namespace CorvelleApp {

// Opens the local database at launch with a few attempts before the launch falls back to the
// in-memory stores. Runs on the UI thread during the launch and blocks it between attempts (at
// most `attempts - 1` pauses).
class StoreOpener {
public:
    // Blocks the calling thread for the seconds given.
    using Pause = std::function<void(double seconds)>;
    using Open = std::function<std::shared_ptr<Store::SQLiteStore>(const std::string& path)>;

    explicit StoreOpener(Pause pause = nullptr, Open open = nullptr);

    // Attempts 1…`attempts` (at least 1); each failure is logged as
    // "Corvelle store: sqlite open attempt n/attempts failed: <error>" and remembered; no pause
    // after the last one. Null when every attempt failed.
    std::shared_ptr<Store::SQLiteStore> openSQLiteStoreWithRetries(
        const std::filesystem::path& path, int attempts, double delaySeconds);

    // The error of the most recent failed attempt.
    const std::optional<std::string>& lastStoreOpenError() const { return lastStoreOpenError_; }

    // The launch's line after the last failed attempt.
    std::string memoryOnlyLine() const;
    // What the user is told then: takes are not being kept, and where the file is that could not
    // be opened.
    static std::string memoryOnlyNotice(const std::filesystem::path& database);

private:
    Pause pause_;
    Open open_;
    std::optional<std::string> lastStoreOpenError_;
};

} // namespace CorvelleApp
