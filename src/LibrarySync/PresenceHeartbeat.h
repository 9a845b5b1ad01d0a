#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "LibrarySync/RepeatingLoop.h"
#include "Support/Date.h"
#include "Support/Executor.h"
#include "Support/Http.h"
#include "Support/Sleeper.h"

namespace LibrarySync {

// Keeps this installation's row in the backend's "devices" table fresh while a user is signed in:
// one upsert at once when started, then one every interval, plus one on request. A heartbeat never
// fails its caller; a failed one writes one line ("Corvelle presence path=beat status=" followed
// by -1 for a token without a user, 0 for a transport failure, else the status) and the next one
// tries again.
class PresenceHeartbeat : public std::enable_shared_from_this<PresenceHeartbeat> {
public:
    static constexpr const char* table = "devices";
    static constexpr const char* defaultPlatform = "linux";
    static constexpr double defaultInterval = 240;

    struct Dependencies {
        // The device id, asked at every beat (DeviceIdentity::resolve over the settings), so a
        // new account after the account-scope reset gets a row of its own.
        std::function<std::string()> deviceID;
        Support::Url restBaseURL;
        std::string apikey;
        // Blocking, never throws; none when nobody is signed in.
        std::function<std::optional<std::string>()> tokenProvider;
        std::string hostName;
        std::string appVersion;
        std::string platform = defaultPlatform;
        Support::HttpTransport transport;
        std::function<Support::Date()> now = [] { return Support::Date::now(); };
        std::shared_ptr<Support::Sleeper> sleeper;
        std::shared_ptr<Support::Executor> executor;
        // Receives each diagnostic line whole; Support::Log when empty.
        std::function<void(const std::string& line)> log;
    };

    static std::shared_ptr<PresenceHeartbeat> create(Dependencies dependencies);
    // Stops the loop (and waits for it).
    ~PresenceHeartbeat();

    // One heartbeat, blocking (off the UI thread).
    void beat(std::stop_token stop = {});
    // Starts the loop when none is held; a running loop keeps its own interval. Returns at once.
    void start(double intervalSeconds);
    // Ends the loop and waits until it has ended. Any thread but the loop's own.
    void stop();
    // Waits for the held loop to end without stopping it.
    void waitForLoop();
    bool isRunning() const;

    // The "sub" of a three-part token's payload (base64url, padding added); none when the token
    // has not three parts, the payload does not decode, or "sub" is missing, not a text or empty.
    static std::optional<std::string> userID(std::string_view accessToken);

private:
    explicit PresenceHeartbeat(Dependencies dependencies);
    void log(const std::string& line) const;

    Dependencies dependencies_;
    bool addressAllowed_ = false;
    RepeatingLoop loop_;
};

} // namespace LibrarySync
