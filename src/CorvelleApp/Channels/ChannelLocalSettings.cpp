#include "CorvelleApp/Channels/ChannelLocalSettings.h"

#include "CorvelleUI/Channels/ChannelPageCopy.h"
#include "Store/SettingsStore.h"
#include "Support/Log.h"
#include "Support/SerialQueue.h"

namespace CorvelleApp {

ChannelLocalSettings::ChannelLocalSettings(std::shared_ptr<Store::SettingsStore> store)
    : store_(std::move(store))
    , writer_(std::make_shared<Support::SerialQueue>("corvelle.channel.settings"))
{
}

ChannelLocalSettings::~ChannelLocalSettings()
{
    flush();
}

std::optional<std::string> ChannelLocalSettings::read(const std::string& key)
{
    {
        std::lock_guard lock(mutex_);
        if (const auto found = known_.find(key); found != known_.end()) {
            return found->second;
        }
    }
    std::optional<std::string> value;
    if (store_) {
        try {
            value = store_->setting(key);
        } catch (const std::exception& error) {
            Support::Log::error("Channel setting read failed: {}", error.what());
        }
    }
    std::lock_guard lock(mutex_);
    // A write that landed while the store was read is the newer value.
    return known_.try_emplace(key, value).first->second;
}

void ChannelLocalSettings::write(const std::string& key, const std::string& value)
{
    {
        std::lock_guard lock(mutex_);
        known_[key] = value;
    }
    if (!store_) {
        return;
    }
    writer_->async([store = store_, key, value] {
        try {
            store->setSetting(value, key);
        } catch (const std::exception& error) {
            // The value stays in memory for this run; the next start reads the stored one.
            Support::Log::error("Channel setting write failed: {}", error.what());
        }
    });
}

void ChannelLocalSettings::flush()
{
    writer_->sync([] {});
}

std::function<bool(const std::string&, const std::string&)> autoShareConsent(
    std::shared_ptr<ChannelLocalSettings> settings)
{
    return [settings = std::move(settings)](const std::string& channelID, const std::string& meetingTypeID) {
        return settings
            && settings->read(CorvelleUI::ChannelPageCopy::autoShareKey(channelID, meetingTypeID)) == std::string("1");
    };
}

} // namespace CorvelleApp
