#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "AppCore/Mode.h"
#include "Store/ModeStore.h"
#include "Support/AsyncFlow.h"
#include "Support/Observable.h"

namespace Store {

// The one object through which the rest of the program sees and edits dictation modes. It sits
// on a `ModeStore`, publishes the user's modes, the per-application mappings and the session's
// mode override, carries out every edit, and hands the mode resolver its inputs.
//
// Not synchronised: the application uses it from the main thread only. Every operation that
// touches the store blocks until the store has run it and passes the store's error on
// unchanged (`ModeStoreError`, `StoreError`). The store is always written first and the
// published lists are then re-read from it, so after every successful operation they equal the
// store's content.
class ModeCatalog : public std::enable_shared_from_this<ModeCatalog> {
public:
    // The state a take's mode is resolved from.
    struct ResolutionInputs {
        std::optional<std::string> overrideID;
        std::map<std::string, std::string> mappings; // bundle id → mode id
        std::vector<AppCore::Mode> userModes;

        bool operator==(const ResolutionInputs&) const = default;
    };

    class CatalogError : public std::exception {
    public:
        enum class Kind {
            builtinIsReadOnly, // the id begins with "builtin.": built-in modes cannot be edited
            modeNotFound, // no such mode
        };

        explicit CatalogError(Kind kind)
            : kind_(kind)
        {
        }

        Kind kind() const noexcept { return kind_; }
        const char* what() const noexcept override;

        bool operator==(const CatalogError& other) const noexcept { return kind_ == other.kind_; }

    private:
        Kind kind_;
    };

    // Marks a store whose suggested application mappings were seeded.
    static constexpr const char* seededFlag = "seed.suggestedMappings.v1";

    // Seeds the suggested application mappings once per store (a bundle id the user has mapped
    // keeps its mode; once the flag is set, nothing is seeded again), then reads the store.
    // Throws the store's error; a catalogue that failed to build is not to be used.
    explicit ModeCatalog(std::shared_ptr<ModeStore> store);
    ModeCatalog(const ModeCatalog&) = delete;
    ModeCatalog& operator=(const ModeCatalog&) = delete;

    // Published state. `userModes` and `mappings` are written by the catalogue only: the user's
    // modes in the store's order (by name ignoring case), each with `appMapping` filled in from
    // the mappings (sorted ascending); and bundle id → mode id. `sessionOverrideID`, held in
    // memory only, may be set by anyone: a mode id every take uses whatever the application, or
    // absent for the automatic choice.
    Support::Observable<std::vector<AppCore::Mode>> userModes;
    Support::Observable<std::map<std::string, std::string>> mappings;
    Support::Observable<std::optional<std::string>> sessionOverrideID;

    // Re-reads mappings and user modes and republishes both. When reading the mappings fails
    // nothing is republished; when reading the modes fails the mappings are already new.
    void reload();

    // A new user mode with a fresh id and the name made unique among all modes (ignoring case,
    // by appending " 2", " 3", ...). Returns the mode as stored.
    AppCore::Mode create(const std::string& name, const std::string& template_, AppCore::ModeWeight weight,
        const std::optional<std::string>& defaultTone);
    // A user copy of any mode, built-in or user, named after it with " Copy" (made unique); its
    // mappings are not copied. Throws CatalogError::modeNotFound.
    AppCore::Mode duplicate(const std::string& id);
    // Stores an edited user mode (its name kept as given). Throws CatalogError builtinIsReadOnly
    // or modeNotFound before touching the store.
    void update(const AppCore::Mode& mode);
    // Deletes a user mode and its mappings, and clears the override when it named the mode.
    // Throws CatalogError builtinIsReadOnly or modeNotFound before touching the store.
    void delete_(const std::string& id);
    // Makes the mode the application's default (the mode id is not checked). Returns the name
    // of the mode the application was mapped to before, when that was another mode that still
    // exists.
    std::optional<std::string> map(const std::string& bundleID, const std::string& modeID);
    void unmap(const std::string& bundleID);

    // The built-in mode with that id, else the first user mode with it.
    std::optional<AppCore::Mode> mode(const std::string& id) const;
    // The applications mapped to the mode, sorted ascending.
    std::vector<std::string> bundleIDs(const std::string& modeID) const;
    // The built-in modes, then the user's.
    std::vector<AppCore::Mode> allModes() const;
    ResolutionInputs resolutionInputs() const;
    // The mode a take for that application uses now.
    AppCore::Mode resolve(const std::optional<std::string>& bundleID) const;

    // What an asynchronous write hands its continuation: the mode created, duplicated or updated
    // (`map`'s earlier mode name in `earlierName`), or the error the write threw, as the
    // synchronous form would have thrown it.
    struct WriteOutcome {
        std::optional<AppCore::Mode> mode;
        std::optional<std::string> earlierName;
        std::exception_ptr error;

        bool succeeded() const { return !error; }
        // The error's own text, for a log line; empty after a success.
        std::string errorDescription() const;
    };
    using WriteDone = std::function<void(WriteOutcome)>;

    // The asynchronous forms of the writes, for callers on the UI thread: the checks, the
    // store's write and the re-read run on `flow`'s executor (one write at a time, in the order
    // they reach the store), the published lists are replaced on the main thread, then `done`
    // runs there. Names are made unique against the store's content at the time of the write, so
    // two creations in a row never share a name. The catalogue must be held by a shared_ptr.
    void createAsync(const Support::AsyncFlow& flow, const std::string& name, const std::string& template_,
        AppCore::ModeWeight weight, const std::optional<std::string>& defaultTone, WriteDone done);
    void duplicateAsync(const Support::AsyncFlow& flow, const std::string& id, WriteDone done);
    void updateAsync(const Support::AsyncFlow& flow, const AppCore::Mode& mode, WriteDone done);
    void deleteAsync(const Support::AsyncFlow& flow, const std::string& id, WriteDone done);
    void mapAsync(const Support::AsyncFlow& flow, const std::string& bundleID, const std::string& modeID, WriteDone done);
    void unmapAsync(const Support::AsyncFlow& flow, const std::string& bundleID, WriteDone done);

private:
    // The store's content as the catalogue publishes it.
    struct Snapshot {
        std::map<std::string, std::string> mappings;
        std::vector<AppCore::Mode> userModes;
    };
    static Snapshot readSnapshot(ModeStore& store);
    static std::string uniqueNameAmong(const std::string& wanted, const std::vector<AppCore::Mode>& userModes);
    // Runs `write` on the executor under the write lock, then re-reads the store and publishes
    // the result (unless a later write has published already) before `done`.
    void runWrite(const Support::AsyncFlow& flow, std::function<WriteOutcome(ModeStore&)> write, WriteDone done);
    void publish(Snapshot snapshot);

    void seedSuggestedMappings();
    std::string uniqueName(const std::string& wanted) const;
    bool hasUserMode(const std::string& id) const;

    std::shared_ptr<ModeStore> store;
    // Serialises the asynchronous writes and numbers their re-reads; the main thread publishes
    // only a re-read newer than the last it published.
    std::shared_ptr<std::mutex> writeLock = std::make_shared<std::mutex>();
    std::uint64_t writesStarted = 0; // guarded by writeLock
    std::uint64_t writesPublished = 0; // main thread
};

} // namespace Store
