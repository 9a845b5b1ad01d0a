#include "SyncTestFixture.h"

#include <nlohmann/json.hpp>

namespace LibrarySyncTests {

BackendFixture::BackendFixture()
    : curl(Support::CurlHttpTransport::create())
{
    alice = backend.addUser("alice@example.com", "alice-password");
    bob = backend.addUser("bob@example.com", "bob-password");
    backend.start();
}

BackendFixture::~BackendFixture()
{
    curl.reset();
    backend.stop();
}

std::string BackendFixture::tokenOf(const std::string& email)
{
    return nlohmann::json::parse(backend.issueSessionReply(email)).at("access_token").get<std::string>();
}

void SwitchableSession::set(std::optional<LibrarySync::SessionToken> token)
{
    std::lock_guard lock(mutex_);
    token_ = std::move(token);
}

std::optional<LibrarySync::SessionToken> SwitchableSession::get() const
{
    std::lock_guard lock(mutex_);
    return token_;
}

LibrarySync::SessionTokenProvider SwitchableSession::provider()
{
    return [this] { return get(); };
}

Computer::Computer(BackendFixture& f, const std::string& name)
    : fixture(f)
    , folder(name)
    , store(std::make_shared<Store::SQLiteStore>(
          (folder / "library.sqlite").string(), Store::SQLiteStore::IndexCheck::whileOpening, clock))
    , adapter(std::make_shared<LibrarySync::LibrarySyncStoreAdapter>(store))
{
    client = std::make_unique<LibrarySync::LibrarySyncClient>(LibrarySync::LibrarySyncClient::Dependencies {
        .restBaseURL = fixture.restURL(),
        .apikey = fixture.backend.publishableKey(),
        .tokenProvider = session->provider(),
        .localStore = adapter,
        .persistCursors
        = [store = store](
              const std::string& text) { store->setSetting(text, LibrarySync::LibrarySyncClient::cursorsKey); },
        .loadCursors = [store = store] { return store->setting(LibrarySync::LibrarySyncClient::cursorsKey); },
        .transport = fixture.curl->transport(),
        .log =
            [this](const std::string& line) {
                std::lock_guard lock(logMutex);
                logLines.push_back(line);
            },
        .clock = clock,
    });
}

Computer::~Computer()
{
    client.reset();
}

void Computer::signIn(const std::string& email, const std::string& userID)
{
    session->set(LibrarySync::SessionToken { fixture.tokenOf(email), userID });
}

AppCore::Recording makeRecording(const std::string& id, Support::Date updatedAt, std::string transcript)
{
    AppCore::Recording recording;
    recording.id = id;
    recording.kind = AppCore::Recording::Kind::dictation;
    recording.transcript = std::move(transcript);
    recording.durationSeconds = 2.5;
    recording.createdAt = updatedAt;
    recording.updatedAt = updatedAt;
    return recording;
}

} // namespace LibrarySyncTests
