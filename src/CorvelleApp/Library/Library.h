#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "AppCore/SkinCatalog.h"
#include "CorvelleApp/ShowNotice.h"

class QTimer;

namespace AppCore {
class CharacterRendering;
}
namespace Store {
class ChatStoring;
class CallLensStore;
class CeremonyQueueStore;
class EventLog;
class IdentityStore;
class MissionStore;
class SkinStateStore;
class DictionaryStore;
class ModeCatalog;
class ModeStore;
class RecordingSearching;
class RecordingStore;
class SettingsStore;
class SQLiteStore;
} // namespace Store
namespace Support {
class Executor;
}

namespace CorvelleApp {

// The user's library: the SQLite database and the typed stores over it (recordings, call lenses,
// modes and flags, dictionary, settings, the companion's identity, skins, missions, ceremonies and
// event log), the full-text searcher, the mode catalog and the skin catalogue, the background check of the full-text
// index, and the retention of kept audio. When the database cannot be opened the stores are in memory for this run and
// the user is told so. Built and called on the UI thread; the stores it hands out may be used from any thread.
class Library {
public:
    struct Dependencies {
        // $XDG_DATA_HOME (the parent of the "Corvelle" folder).
        std::filesystem::path dataHome;
        std::shared_ptr<Support::Executor> executor;
        // Where the library says that it forgets this run's takes.
        ShowNotice showNotice;
        // The character is shown needing the user then.
        std::shared_ptr<AppCore::CharacterRendering> renderer;
    };

    // What opening the library reads before the stores are handed out: the database (a few
    // attempts, waiting between them), the flags and the dictionary kept in memory, the mode
    // catalog and the skin catalogue of the resource bundle. Blocking: made off the UI thread by
    // `open`.
    struct Opened {
        // None when the database could not be opened: the stores are in memory for this run.
        std::shared_ptr<Store::SQLiteStore> sqliteStore;
        std::filesystem::path databasePath;
        // The log line of a database that could not be opened.
        std::string memoryOnlyLine;
        std::shared_ptr<Store::ModeStore> flagStore;
        std::shared_ptr<Store::DictionaryStore> dictionaryStore;
        std::shared_ptr<Store::ModeCatalog> catalog;
        AppCore::SkinCatalog skinCatalog;
    };
    // Opens the database, else the stores in memory, then reads the skin catalogue and the mode
    // catalog (a null catalog when it could not be read: "Corvelle: ModeCatalog init failed").
    // Any thread but the UI thread.
    static Opened open(const std::filesystem::path& dataHome);

    // The library over what `open` read; says on the UI thread when the stores are in memory.
    // `catalog()` is null when the catalog could not be read.
    Library(Dependencies dependencies, Opened opened);
    // Opens the library on the caller's thread, then as above.
    explicit Library(Dependencies dependencies);
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // Whether the library lasts beyond this run (the database is open).
    bool lasts() const { return sqliteStore_ != nullptr; }
    // Where the audio of a take without text is kept; none for a library that forgets its
    // records, whose audio would stay on disk with nothing pointing at it.
    std::optional<std::filesystem::path> takeAudioFolder() const;

    // Sweeps kept audio past its retention now and every twelve hours, on the executor; nothing
    // for a library in memory.
    void scheduleAudioRetention();
    // Checks the ends of the full-text index on the executor, then stores the word counts of the
    // recordings that have none, and checks the whole index ten minutes later; nothing for a
    // library in memory. UI thread.
    void checkFullTextIndexInBackground();

    const std::shared_ptr<Store::RecordingStore>& recordingStore() const { return recordingStore_; }
    const std::shared_ptr<Store::CallLensStore>& lensStore() const { return lensStore_; }
    const std::shared_ptr<Store::ModeStore>& flagStore() const { return flagStore_; }
    const std::shared_ptr<Store::DictionaryStore>& dictionaryStore() const { return dictionaryStore_; }
    const std::shared_ptr<Store::SettingsStore>& settingsStore() const { return settingsStore_; }
    // The database itself; none with the memory store.
    const std::shared_ptr<Store::SQLiteStore>& sqliteStore() const { return sqliteStore_; }
    // Copies the database to the path given and empties the previous account's data (blocking,
    // off the UI thread; see Store::SQLiteStore::resetAccountScope). None with the memory store.
    std::function<void(const std::filesystem::path& copy)> accountScopeReset() const;
    const std::shared_ptr<Store::RecordingSearching>& searcher() const { return searcher_; }
    // The assistant's conversations, in the database or, without one, in memory.
    const std::shared_ptr<Store::ChatStoring>& chatStore() const { return chatStore_; }
    const std::shared_ptr<Store::ModeCatalog>& catalog() const { return catalog_; }
    const std::shared_ptr<Store::IdentityStore>& identityStore() const { return identityStore_; }
    const std::shared_ptr<Store::SkinStateStore>& skinStateStore() const { return skinStateStore_; }
    const std::shared_ptr<Store::MissionStore>& missionStore() const { return missionStore_; }
    const std::shared_ptr<Store::CeremonyQueueStore>& ceremonyQueueStore() const { return ceremonyQueueStore_; }
    const std::shared_ptr<Store::EventLog>& eventLog() const { return eventLog_; }
    // The event of a search's result opened in the library: "ev_memory_query", found and opened.
    static void logRecallOpened(Store::EventLog& events);
    const AppCore::SkinCatalog& skinCatalog() const { return skinCatalog_; }

private:
    void adoptStores(
        Opened opened, const ShowNotice& showNotice, const std::shared_ptr<AppCore::CharacterRendering>& renderer);

    const std::filesystem::path dataHome_;
    const std::shared_ptr<Support::Executor> executor_;
    std::shared_ptr<Store::SQLiteStore> sqliteStore_;
    std::shared_ptr<Store::RecordingStore> recordingStore_;
    std::shared_ptr<Store::CallLensStore> lensStore_;
    std::shared_ptr<Store::ModeStore> flagStore_;
    std::shared_ptr<Store::DictionaryStore> dictionaryStore_;
    std::shared_ptr<Store::SettingsStore> settingsStore_;
    std::shared_ptr<Store::RecordingSearching> searcher_;
    std::shared_ptr<Store::ChatStoring> chatStore_;
    std::shared_ptr<Store::ModeCatalog> catalog_;
    std::shared_ptr<Store::IdentityStore> identityStore_;
    std::shared_ptr<Store::SkinStateStore> skinStateStore_;
    std::shared_ptr<Store::MissionStore> missionStore_;
    std::shared_ptr<Store::CeremonyQueueStore> ceremonyQueueStore_;
    std::shared_ptr<Store::EventLog> eventLog_;
    AppCore::SkinCatalog skinCatalog_;
    std::unique_ptr<QTimer> audioRetentionTimer_;
    // The whole check of the full-text index, ten minutes after the launch.
    static constexpr int fullIndexCheckDelayMilliseconds = 600'000;
    std::unique_ptr<QTimer> fullIndexCheckTimer_;
};

} // namespace CorvelleApp
