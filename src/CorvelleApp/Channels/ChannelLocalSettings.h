#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace Store {
class SettingsStore;
}
namespace Support {
class SerialQueue;
}

namespace CorvelleApp {

// The channel pages' local settings (their task layout, the dismissed welcome card and the seen
// marker) over the application's settings table. Thread-safe: a key's first read goes to the
// store, later reads answer from memory; writes land in memory at once and reach the store in
// call order on one serial worker, so a read never waits for a write.
class ChannelLocalSettings {
public:
    explicit ChannelLocalSettings(std::shared_ptr<Store::SettingsStore> store);
    ~ChannelLocalSettings();

    std::optional<std::string> read(const std::string& key);
    void write(const std::string& key, const std::string& value);
    // Blocks until every write asked for so far is in the store. Not on the worker itself.
    void flush();

private:
    std::shared_ptr<Store::SettingsStore> store_;
    std::shared_ptr<Support::SerialQueue> writer_;
    std::mutex mutex_;
    std::map<std::string, std::optional<std::string>> known_;
};

// Whether the user agreed in a channel's settings, on this computer, that their calls of a meeting
// type go to the channel without asking: the key the settings' switch writes reads "1".
// Thread-safe, as the settings are; none: never agreed.
std::function<bool(const std::string& channelID, const std::string& meetingTypeID)> autoShareConsent(
    std::shared_ptr<ChannelLocalSettings> settings);

} // namespace CorvelleApp
