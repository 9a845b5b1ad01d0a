#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CorvelleApp/Updates/UpdateInstaller.h"
#include "Support/Executor.h"
#include "Support/Url.h"

namespace Support {
class MainQueue;
}

namespace CorvelleApp {

// Installs a published update in place, silently: the signed manifest is fetched, verified and
// installed by UpdateInstaller off the UI thread, then the program quits through its quit path
// and replaces itself with the new version. Whenever that cannot go on, it falls back once per
// install to the download page in the browser, with a notice. Exists only for a per-user install
// (`shouldEnable`). Lives on the UI thread: `install`, `start`, `fallback` and every callback run
// there.
class VantorUpdateEngine : public std::enable_shared_from_this<VantorUpdateEngine> {
public:
    static constexpr const char* updatingNotice = "Updating… Zib will be right back.";
    static constexpr const char* fallbackNotice = "Couldn't update automatically — opening the download page.";
    static constexpr const char* noticeSymbol = "arrow.down.circle";

    struct Dependencies {
        UpdateInstaller::Options installer;
        std::function<void(const std::string& text, const std::string& symbol)> notify;
        std::function<void(const Support::Url&)> openPage;
        std::function<void(const std::string&)> log;
        // After a successful install: quit through the quit path, then start `binary` in place.
        std::function<void(const std::filesystem::path& binary)> relaunch;
        std::shared_ptr<Support::Executor> executor;
        std::shared_ptr<Support::MainQueue> mainQueue;
    };

    // The enable rule: "CV_DISABLE_VANTOR" not "1", "true" or "yes" (trimmed, any case); the
    // manifest address https with a host (http to a loopback host as well, for local servers); the
    // public key present and a base64 Ed25519 key; and a per-user install.
    static bool shouldEnable(const std::optional<std::string>& disableVariable,
        const std::optional<std::string>& manifestURL, const std::optional<std::string>& publicKey,
        bool perUserInstall);

    static std::shared_ptr<VantorUpdateEngine> create(Dependencies dependencies);

    // Begins a silent install; `page` is where the fallback goes.
    void install(const Support::Url& page);
    // Prepares the install root once; later calls answer true at once.
    bool start();
    // Opens the pending fallback page, if any (at most once per install).
    void fallback(const std::string& reason);

    bool started() const { return started_; }
    bool sessionInProgress() const { return sessionInProgress_; }
    const std::optional<Support::Url>& fallbackPage() const { return fallbackPage_; }
    // For tests: waits until the running session's work (not its UI-thread ending) has returned.
    void waitForSession() const;

private:
    explicit VantorUpdateEngine(Dependencies dependencies);
    void finish(const UpdateInstaller::Outcome& outcome);
    void log(const std::string& line) const;

    Dependencies dependencies_;
    std::shared_ptr<UpdateInstaller> installer_;
    std::optional<Support::Url> fallbackPage_;
    bool started_ = false;
    bool sessionInProgress_ = false;
    Support::TaskHandle session_;
};

// Decides what opening an address means: the published download address, with an engine,
// installs; anything else opens in the browser. UI thread.
class UpdateActionRouter {
public:
    struct Actions {
        std::function<bool()> isEnabled;
        std::function<bool(const Support::Url&)> isUpdateURL;
        std::function<void(const Support::Url&)> beginInstall;
        std::function<void(const Support::Url&)> openInBrowser;
    };

    explicit UpdateActionRouter(Actions actions);

    // The application's URL opener.
    void open(const Support::Url& url) const;

private:
    Actions actions_;
};

} // namespace CorvelleApp
