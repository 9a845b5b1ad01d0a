#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "Support/Date.h"
#include "Support/Executor.h"
#include "Support/Http.h"
#include "Support/Url.h"

namespace Support {
class Sleeper;
}

namespace CorvelleApp {

// A newer version and where to get it (always an https address, or a loopback one).
struct AvailableUpdate {
    std::string version;
    Support::Url url;

    bool operator==(const AvailableUpdate&) const = default;
};

// The version manifest: {"version": "1.4.2", "url": "https://…"}; other members are ignored.
struct UpdateManifest {
    std::string version;
    std::string url;

    bool operator==(const UpdateManifest&) const = default;

    // Nothing when the text is not a JSON object with both members as non-empty strings.
    static std::optional<UpdateManifest> decode(std::string_view json);
};

// Finds out whether a newer version has been published: fetches the manifest at start and then
// every twelve hours while started, publishes the offer (`onAvailable`) and tells the user once
// per version (`notify`, remembered under "update.nagged.version").
//
// Its state is guarded by one mutex; checks run one at a time. The loop runs on the executor and
// waits on the injected sleeper; `check` blocks on the network (2.5 s at most): call it off the UI
// thread. The callbacks are called from the checking thread: the application's hand their work
// to the UI thread.
class UpdateChecker : public std::enable_shared_from_this<UpdateChecker> {
public:
    static constexpr std::chrono::seconds minimumSpacing { 3600 };
    static constexpr std::chrono::seconds loopInterval { 43200 };
    static constexpr std::chrono::milliseconds requestTimeout { 2500 };
    static constexpr const char* naggedVersionKey = "update.nagged.version";
    static constexpr const char* manifestURLSetting = "update.manifestURL";

    struct Dependencies {
        std::string currentVersion;
        Support::Url manifestURL;
        Support::HttpTransport transport;
        std::function<Support::Date()> now;
        std::function<std::optional<std::string>(const std::string& key)> readSetting;
        std::function<void(const std::string& key, const std::string& value)> writeSetting;
        std::function<void(const AvailableUpdate&)> notify;
        std::function<void(const std::optional<AvailableUpdate>&)> onAvailable;
        std::shared_ptr<Support::Sleeper> sleeper;
        std::function<void(const std::string&)> log;
        std::shared_ptr<Support::Executor> executor;
    };

    static std::shared_ptr<UpdateChecker> create(Dependencies dependencies);
    ~UpdateChecker();
    UpdateChecker(const UpdateChecker&) = delete;
    UpdateChecker& operator=(const UpdateChecker&) = delete;

    // Starts the loop (a forced check now, then an unforced one every twelve hours) unless it runs.
    void start();
    // Ends the loop and waits for it (a sleep or a request in progress ends at once). Not from
    // inside a callback of the checker.
    void stop();
    bool isRunning() const;

    // One check; an unforced one within an hour of the last is skipped. A stop requested through
    // `stop` ends the request at once, and the check then calls nothing and writes nothing.
    std::optional<AvailableUpdate> check(bool force, std::stop_token stop = {});

    static Support::HttpRequest manifestRequest(const Support::Url& url);
    // Every dot-separated part of a version as a number (at least three; a missing part is 0).
    // A part that does not start with a digit reads as 0; a number followed by a suffix
    // ("3-beta") is the last part read.
    static std::vector<std::int64_t> parseVersion(std::string_view text);
    // -1, 0 or 1 as `a` is older than, the same as or newer than `b`, part by part, a missing part
    // counting as 0.
    static int compareVersions(std::string_view a, std::string_view b);

    // "https://<host>/download/version.json".
    static Support::Url defaultManifestURL(const std::string& websiteHost);
    // The "update.manifestURL" setting when it is an https address (or a loopback one), else the
    // default, with a log line for a refused setting.
    static Support::Url manifestURL(const std::optional<std::string>& setting, const Support::Url& fallback);
    // Whether a download address may be offered: https, or http to a loopback host.
    static bool isAcceptableDownloadURL(const Support::Url& url);

private:
    explicit UpdateChecker(Dependencies dependencies);
    std::optional<UpdateManifest> fetchManifest(std::stop_token stop);

    const Dependencies dependencies_;
    // Checks one after another.
    std::mutex checkMutex_;
    mutable std::mutex mutex_;
    std::optional<Support::Date> lastCheckedAt_;
    std::optional<Support::TaskHandle> loop_;
    std::uint64_t loopGeneration_ = 0;
};

} // namespace CorvelleApp
