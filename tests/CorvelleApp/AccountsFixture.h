// The accounts area on fakes, shared by its suites: the auth client over the real transport against
// the local fake backend, the session in memory, recording surfaces, a recorded confirmation
// question, timers on a manual clock and a main queue drained by the test.

#pragma once

#include "AccountKit/AuthSession.h"
#include "AccountKit/FakeBackend.h"
#include "AccountKit/KeychainSessionStore.h"
#include "AccountKit/SessionSecretStore.h"
#include "AccountKit/SupabaseAuthClient.h"
#include "AccountKit/TokenResponse.h"
#include "AppCore/Recording.h"
#include "CharacterKit/FakeGhostDesktop.h"
#include "CorvelleApp/Accounts/AccountsArea.h"
#include "CorvelleApp/Accounts/SignedInSurfaces.h"
#include "Store/MemoryStore.h"
#include "Store/SQLiteStore.h"
#include "Support/Clock.h"
#include "Support/CurlHttpTransport.h"
#include "Support/Executor.h"
#include "Support/Log.h"
#include "Support/MainQueue.h"
#include "Support/MemorySecretStore.h"
#include "Support/SecretStore.h"
#include "TestSupport/ScratchFolder.h"
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>

namespace AccountsAreaTesting {

using CorvelleApp::AccountsArea;
using CorvelleApp::DeepLinkRoute;
using CorvelleApp::SignedInSurfaces;

class RecordedConfirmation final : public CorvelleApp::HandoffConfirmation {
public:
    void ask(const std::string& email, const std::optional<std::string>& signedOutEmail,
        std::function<void(bool)> answer) override
    {
        asked.push_back({ email, signedOutEmail });
        pending = std::move(answer);
    }
    void dismiss() override
    {
        pending = nullptr;
        ++dismissals;
    }
    void answer(bool signIn)
    {
        auto run = std::exchange(pending, nullptr);
        ASSERT_TRUE(run);
        run(signIn);
    }

    struct Question {
        std::string email;
        std::optional<std::string> signedOutEmail;
    };
    std::vector<Question> asked;
    std::function<void(bool)> pending;
    int dismissals = 0;
};

struct AccountsFixture {
    explicit AccountsFixture(std::shared_ptr<Store::SettingsStore> settingsStore = nullptr,
        std::function<void(const std::filesystem::path&)> reset = nullptr,
        std::shared_ptr<AccountKit::SessionSecretStore> sessionStore = nullptr)
        : settings(settingsStore ? std::move(settingsStore) : std::make_shared<Store::MemoryStore>())
        , store(sessionStore ? std::move(sessionStore)
                             : std::shared_ptr<AccountKit::SessionSecretStore>(
                                 std::make_shared<AccountKit::MemorySessionSecretStore>()))
    {
        backend.start();
        auto seams = SignedInSurfaces::Seams {};
        const auto record = [this](std::string name) { return [this, name] { calls.push_back(name); }; };
        seams.showGhost = [this] {
            calls.push_back("showGhost");
            return ghostShows;
        };
        seams.hideGhost = record("hideGhost");
        seams.startDictationHotkey = record("startDictationHotkey");
        seams.stopDictationHotkey = record("stopDictationHotkey");
        seams.startCallRadar = record("startCallRadar");
        seams.stopCallRadar = record("stopCallRadar");
        seams.registerZibboHotkey = record("registerZibboHotkey");
        seams.unregisterZibboHotkey = record("unregisterZibboHotkey");
        seams.startPresence = record("startPresence");
        seams.stopPresence = record("stopPresence");
        seams.startMetrics = record("startMetrics");
        seams.stopMetrics = record("stopMetrics");
        seams.startUpdateCheck = record("startUpdateCheck");
        seams.stopUpdateCheck = record("stopUpdateCheck");
        surfaces = std::make_shared<SignedInSurfaces>(std::move(seams));

        area = AccountsArea::create(AccountsArea::Dependencies {
            .config = *AccountKit::SupabaseConfig::make(
                backend.baseURL().string(), TestPeers::FakeBackend::defaultPublishableKey),
            .sessionStore = store,
            .http = curl->transport(),
            .settings = settings,
            .resetLibrary = std::move(reset),
            .dataFolder = folder.path() / "Corvelle",
            .surfaces = surfaces,
            .timers = timers,
            .confirmation = confirmation,
            .openInBrowser = [this](const Support::Url& url) { opened.push_back(url); },
            .ghostOnScreen = [this] { return ghostOnScreen; },
            .showSessionExpired = [this](std::function<void()>) { ++nudges; },
            .showNotice = [this](const std::string& text, const std::string& symbol,
                              std::function<void()>) { notices.push_back(text + " [" + symbol + "]"); },
            .accountMenu = [this](const std::optional<std::string>& email) { menu.push_back(email); },
            .showHub = nullptr,
            .websiteHost = "corvelle.example",
            .executor = executor,
            .mainQueue = mainQueue,
            .clock = std::make_shared<Support::SystemClock>(),
            .now = [this] { return now; },
            .requestTimeout = std::chrono::seconds(5),
        });
    }

    ~AccountsFixture()
    {
        area->quit();
        settle();
        area.reset();
        executor.reset();
    }

    // Drains the main queue until `condition` holds (ten seconds at most).
    bool until(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            mainQueue->drain();
            if (condition()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // Lets work already started come back.
    void settle()
    {
        for (int round = 0; round < 25; ++round) {
            mainQueue->drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
        mainQueue->drain();
    }

    AccountKit::AuthSession sessionFor(const std::string& email)
    {
        if (!backend.userID(email)) {
            backend.addUser(email, "correct horse");
        }
        return *AccountKit::sessionFromResponse(
            *AccountKit::decodeSessionResponse(backend.issueSessionReply(email)), email, Support::Date::now());
    }
    std::optional<AccountKit::AuthSession> stored() const { return area->authClient()->currentSession(); }
    void storeSession(const AccountKit::AuthSession& session) { area->authClient()->storeSession(session); }

    // Launch with whatever is stored, to its end.
    void launch()
    {
        area->launch(stored());
        area->finishLaunch();
        settle();
    }
    void handoff(const std::string& email, const std::optional<std::string>& state = std::nullopt)
    {
        area->handleURLEvent(DeepLinkRoute::Handoff { backend.issueHandoffToken(email), state });
    }

    Support::Log::Capture log;
    TestSupport::ScratchFolder folder;
    TestPeers::FakeBackend backend;
    std::shared_ptr<Support::CurlHttpTransport> curl = Support::CurlHttpTransport::create();
    std::shared_ptr<Store::SettingsStore> settings;
    std::shared_ptr<AccountKit::SessionSecretStore> store;
    std::shared_ptr<CharacterKit::FakeMainThreadTimers> timers = std::make_shared<CharacterKit::FakeMainThreadTimers>();
    std::shared_ptr<RecordedConfirmation> confirmation = std::make_shared<RecordedConfirmation>();
    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::shared_ptr<Support::ThreadPoolExecutor> executor = std::make_shared<Support::ThreadPoolExecutor>();
    std::shared_ptr<SignedInSurfaces> surfaces;
    std::shared_ptr<AccountsArea> area;
    std::vector<std::string> calls;
    std::vector<Support::Url> opened;
    std::vector<std::optional<std::string>> menu;
    bool ghostShows = true;
    bool ghostOnScreen = true;
    int nudges = 0;
    std::vector<std::string> notices;
    Support::Date now = Support::Date::now();
};

inline bool waitFor(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace AccountsAreaTesting
