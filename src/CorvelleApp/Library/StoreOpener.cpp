#include "CorvelleApp/Library/StoreOpener.h"

#include <chrono>
#include <thread>

#include "Support/Log.h"

namespace CorvelleApp {

StoreOpener::StoreOpener(Pause pause, Open open)
    : pause_(pause ? std::move(pause)
                   : Pause([](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }))
    , open_(open ? std::move(open) : Open([](const std::string& path) {
        // The full-text index check reads the whole library: the application runs it off
        // the UI thread once the talk key is armed.
        return std::make_shared<Store::SQLiteStore>(path, Store::SQLiteStore::IndexCheck::onRequest);
    }))
{
}

std::shared_ptr<Store::SQLiteStore> StoreOpener::openSQLiteStoreWithRetries(
    const std::filesystem::path& path, int attempts, double delaySeconds)
{
    attempts = std::max(attempts, 1);
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        try {
            return open_(path.string());
        } catch (const std::exception& error) {
            lastStoreOpenError_ = error.what();
            Support::Log::error(
                "Corvelle store: sqlite open attempt {}/{} failed: {}", attempt, attempts, error.what());
        }
        if (attempt < attempts) {
            pause_(delaySeconds);
        }
    }
    return nullptr;
}

std::string StoreOpener::memoryOnlyLine() const
{
    return "Corvelle store: sqlite open FAILED after retries — falling back to MEMORY-ONLY store; recordings this "
           "session will NOT persist: "
        + lastStoreOpenError_.value_or("unknown error");
}

std::string StoreOpener::memoryOnlyNotice(const std::filesystem::path& database)
{
    return "Zib can't open its library, so takes aren't being kept — the file is " + database.string() + ".";
}

} // namespace CorvelleApp
