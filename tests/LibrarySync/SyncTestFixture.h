#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "AccountKit/FakeBackend.h"
#include "LibrarySync/LibrarySyncClient.h"
#include "LibrarySync/LibrarySyncStoreAdapter.h"
#include "Store/SQLiteStore.h"
#include "Support/Clock.h"
#include "Support/CurlHttpTransport.h"
#include "TestSupport/ScratchFolder.h"

namespace LibrarySyncTests {

// The fake backend on 127.0.0.1 with two users, and the real transport.
struct BackendFixture {
    BackendFixture();
    ~BackendFixture();

    // A fresh access token of the user.
    std::string tokenOf(const std::string& email);
    Support::Url restURL() const { return backend.baseURL().appendingPathComponent("rest/v1"); }

    TestPeers::FakeBackend backend;
    std::shared_ptr<Support::CurlHttpTransport> curl;
    std::string alice;
    std::string bob;
};

// Who the sync's token provider answers for; switchable while a cycle runs.
class SwitchableSession {
public:
    void set(std::optional<LibrarySync::SessionToken> token);
    std::optional<LibrarySync::SessionToken> get() const;
    LibrarySync::SessionTokenProvider provider();

private:
    mutable std::mutex mutex_;
    std::optional<LibrarySync::SessionToken> token_;
};

// One computer: its own SQLite file in a scratch folder, its own manual clock (standing at
// `startTime` until a test moves it) stamping the store's local changes and telling the sync
// client when a reconciliation is due, the adapter and a sync client whose cursors live in the
// store's settings.
struct Computer {
    Computer(BackendFixture& fixture, const std::string& name);
    ~Computer();

    void signIn(const std::string& email, const std::string& userID);
    // Runs one cycle to its end.
    void sync() { client->sync().wait(); }
    void push() { client->pushAll().wait(); }
    void pull() { client->pullAll().wait(); }
    void reconcile() { client->reconcile().wait(); }
    // What the application does at a sign-in: the initial cycle when due, a full one, then a
    // reconciliation.
    void signInCycles()
    {
        client->initialSyncIfNeeded();
        client->sync();
        reconcile();
    }

    BackendFixture& fixture;
    static constexpr std::int64_t startTime = 1'700'000'000;

    TestSupport::ScratchFolder folder;
    std::shared_ptr<Support::ManualClock> clock
        = std::make_shared<Support::ManualClock>(Support::Date::fromSecondsSince1970(startTime));
    std::shared_ptr<Store::SQLiteStore> store;
    std::shared_ptr<LibrarySync::LibrarySyncStoreAdapter> adapter;
    std::shared_ptr<SwitchableSession> session = std::make_shared<SwitchableSession>();
    std::vector<std::string> logLines;
    std::mutex logMutex;
    std::unique_ptr<LibrarySync::LibrarySyncClient> client;
};

AppCore::Recording makeRecording(const std::string& id, Support::Date updatedAt, std::string transcript = "words");

} // namespace LibrarySyncTests
