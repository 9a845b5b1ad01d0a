#include "CorvelleApp/Library/Library.h"

#include <QTimer>

#include "AppCore/CharacterState.h"
#include "AppCore/CharacterStateHub.h"
#include "CorvelleApp/Library/AudioRetention.h"
#include "CorvelleApp/Library/NoCorpusSearcher.h"
#include "CorvelleApp/Library/StoreOpener.h"
#include "Store/CachedDictionaryStore.h"
#include "Store/CachedFlagStore.h"
#include "Store/MemoryModeStore.h"
#include "Store/MemoryStore.h"
#include "Store/ModeCatalog.h"
#include "Store/RecordingSearcher.h"
#include "Store/SQLiteStore.h"
#include "Support/Executor.h"
#include "Support/Log.h"

namespace CorvelleApp {

Library::Opened Library::open(const std::filesystem::path& dataHome)
{
    Opened opened;
    Store::SQLiteStore::migrateLegacyFolder(dataHome);
    StoreOpener opener;
    opened.databasePath = Store::SQLiteStore::defaultPath(dataHome);
    opened.sqliteStore = opener.openSQLiteStoreWithRetries(opened.databasePath, 3, 0.5);
    if (opened.sqliteStore) {
        // Kept in memory as well: a press and the settings read their flags without a query.
        opened.flagStore = std::make_shared<Store::CachedFlagStore>(opened.sqliteStore);
        // Kept in memory, so that a press reads the dictionary without waiting on the database.
        opened.dictionaryStore = std::make_shared<Store::CachedDictionaryStore>(opened.sqliteStore);
    } else {
        opened.memoryOnlyLine = opener.memoryOnlyLine();
        opened.flagStore = std::make_shared<Store::MemoryModeStore>();
    }
    opened.skinCatalog = AppCore::SkinCatalog::loadFromBundle();
    try {
        opened.catalog = std::make_shared<Store::ModeCatalog>(opened.flagStore);
    } catch (const std::exception&) {
        Support::Log::error("Corvelle: ModeCatalog init failed");
    }
    return opened;
}

Library::Library(Dependencies dependencies)
    : Library(dependencies, open(dependencies.dataHome))
{
}

Library::Library(Dependencies dependencies, Opened opened)
    : dataHome_(std::move(dependencies.dataHome))
    , executor_(std::move(dependencies.executor))
{
    skinCatalog_ = std::move(opened.skinCatalog);
    catalog_ = std::move(opened.catalog);
    adoptStores(std::move(opened), dependencies.showNotice, dependencies.renderer);
}

Library::~Library() = default;

void Library::adoptStores(
    Opened opened, const ShowNotice& showNotice, const std::shared_ptr<AppCore::CharacterRendering>& renderer)
{
    sqliteStore_ = std::move(opened.sqliteStore);
    flagStore_ = std::move(opened.flagStore);
    if (sqliteStore_) {
        recordingStore_ = sqliteStore_;
        lensStore_ = sqliteStore_;
        dictionaryStore_ = std::move(opened.dictionaryStore);
        settingsStore_ = sqliteStore_;
        identityStore_ = sqliteStore_;
        skinStateStore_ = sqliteStore_;
        missionStore_ = sqliteStore_;
        ceremonyQueueStore_ = sqliteStore_;
        eventLog_ = sqliteStore_;
        searcher_ = std::make_shared<Store::RecordingSearcher>(sqliteStore_);
        chatStore_ = sqliteStore_;
        return;
    }
    Support::Log::error(opened.memoryOnlyLine);
    // Said once, at launch; the file is left exactly as it is, for the user to look at.
    if (showNotice) {
        showNotice(StoreOpener::memoryOnlyNotice(opened.databasePath), "externaldrive.badge.exclamationmark", nullptr);
    }
    if (renderer) {
        AppCore::CharacterState needsYou;
        needsYou.activity = AppCore::Activity::needsYou;
        renderer->render(needsYou);
    }
    auto memory = std::make_shared<Store::MemoryStore>();
    recordingStore_ = memory;
    lensStore_ = memory;
    dictionaryStore_ = memory;
    settingsStore_ = memory;
    identityStore_ = memory;
    skinStateStore_ = memory;
    missionStore_ = memory;
    ceremonyQueueStore_ = memory;
    eventLog_ = memory;
    searcher_ = std::make_shared<NoCorpusSearcher>();
    chatStore_ = memory;
}

std::optional<std::filesystem::path> Library::takeAudioFolder() const
{
    if (!sqliteStore_) {
        return std::nullopt;
    }
    return dataHome_ / "Corvelle" / "takes";
}

void Library::checkFullTextIndexInBackground()
{
    if (!sqliteStore_) {
        return;
    }
    // At launch only the ends of the index and the table are compared, whatever the size of
    // the library; the whole check reads every recording's entry, and runs a while after the
    // launch so that neither the launch nor a quit soon after it waits behind it.
    executor_->spawn([store = sqliteStore_](std::stop_token stop) {
        try {
            store->checkFullTextIndexEnd();
        } catch (const std::exception& error) {
            Support::Log::error("Corvelle store: full-text index check failed: {}", error.what());
        }
        // Recordings saved before the store kept word counts get theirs, a batch at a time, so
        // the store's other callers never wait long behind the fill.
        try {
            while (!stop.stop_requested() && store->countMissingWords(500) > 0) {
            }
        } catch (const std::exception& error) {
            Support::Log::error("Corvelle store: word counts could not be stored: {}", error.what());
        }
    });
    fullIndexCheckTimer_ = std::make_unique<QTimer>();
    fullIndexCheckTimer_->setSingleShot(true);
    fullIndexCheckTimer_->setInterval(fullIndexCheckDelayMilliseconds);
    QObject::connect(fullIndexCheckTimer_.get(), &QTimer::timeout,
        [executor = std::weak_ptr<Support::Executor>(executor_), store = std::weak_ptr(sqliteStore_)] {
            const auto strongExecutor = executor.lock();
            if (!strongExecutor) {
                return;
            }
            strongExecutor->spawn([store](std::stop_token) {
                if (const auto strong = store.lock()) {
                    try {
                        strong->checkFullTextIndex();
                    } catch (const std::exception& error) {
                        Support::Log::error("Corvelle store: full-text index check failed: {}", error.what());
                    }
                }
            });
        });
    fullIndexCheckTimer_->start();
}

void Library::scheduleAudioRetention()
{
    if (!sqliteStore_) {
        return;
    }
    const auto sweep = [store = sqliteStore_, root = dataHome_ / "Corvelle"](std::stop_token) {
        // Only rows the sweep can act on are read: decoding the whole table would hold the
        // store's connection for seconds with a large library, and the UI thread's own store
        // reads would wait behind it.
        const auto now = Support::Date::now();
        std::vector<AppCore::Recording> recordings;
        try {
            recordings = store->recordingsWithAudioBefore(now.addingSeconds(-AudioRetention::retentionSeconds));
        } catch (const std::exception& error) {
            Support::Log::error("Corvelle audio retention: recordings unread: {}", error.what());
        }
        const auto summary = AudioRetention::sweep(recordings, now, root,
            AudioRetention::fileSystem(
                [store](const std::string& id) {
                    try {
                        store->clearAudioRef(id);
                    } catch (const std::exception& error) {
                        Support::Log::error(
                            "Corvelle audio retention: audio reference of {} not cleared: {}", id, error.what());
                    }
                },
                [](const std::string& line) { Support::Log::info("Corvelle {}", line); }));
        // Call folders that lost their reference (their removal failed after the final save).
        std::vector<AppCore::Recording> withAudio;
        try {
            withAudio = store->recordingsWithAudioBefore(Support::Date::latest());
        } catch (const std::exception& error) {
            Support::Log::error("Corvelle audio retention: call folders unread: {}", error.what());
        }
        if (const auto orphans = AudioRetention::sweepUnreferencedCallFolders(withAudio, now, root / "calls",
                AudioRetention::fileSystem([](const std::string&) {},
                    [](const std::string& line) { Support::Log::info("Corvelle {}", line); }));
            orphans > 0) {
            Support::Log::info("Corvelle audio_retention: unreferenced call folders removed={}", orphans);
        }
        if (summary.deleted + summary.reconciled + summary.failed >= 1) {
            Support::Log::info("Corvelle audio_retention: deleted={} reconciled={} failed={}", summary.deleted,
                summary.reconciled, summary.failed);
        }
    };
    executor_->spawn(sweep);
    audioRetentionTimer_ = std::make_unique<QTimer>();
    audioRetentionTimer_->setInterval(43'200 * 1000);
    // The timer lives no longer than this library, and the executor is shared: the tick holds
    // nothing of the library itself.
    QObject::connect(
        audioRetentionTimer_.get(), &QTimer::timeout, [executor = std::weak_ptr<Support::Executor>(executor_), sweep] {
            if (const auto strong = executor.lock()) {
                strong->spawn(sweep);
            }
        });
    audioRetentionTimer_->start();
}

std::function<void(const std::filesystem::path&)> Library::accountScopeReset() const
{
    if (!sqliteStore_) {
        return nullptr;
    }
    return [store = sqliteStore_](const std::filesystem::path& copy) { store->resetAccountScope(copy); };
}

void Library::logRecallOpened(Store::EventLog& events)
{
    events.logEvent("ev_memory_query", { { "hit", "true" }, { "opened_result", "true" } });
}

} // namespace CorvelleApp
