#include "CorvelleApp/Overlays/KeptSettings.h"

#include <exception>
#include <utility>

#include "Store/SettingsStore.h"
#include "Support/Log.h"
#include "Support/SerialQueue.h"

namespace CorvelleApp {

KeptSettings::KeptSettings(std::shared_ptr<Store::SettingsStore> store, std::vector<std::string> keys,
    std::shared_ptr<Support::SerialQueue> queue)
    : store_(std::move(store))
    , queue_(std::move(queue))
{
    if (!store_ || !queue_) {
        return;
    }
    queue_->async([store = store_, state = state_, keys = std::move(keys)] {
        for (const auto& key : keys) {
            std::optional<std::string> stored;
            try {
                stored = store->setting(key);
            } catch (const std::exception& error) {
                Support::Log::error("Corvelle live panel: setting read failed key={} reason={}", key, error.what());
                continue;
            }
            const std::lock_guard lock(state->mutex);
            if (stored && !state->written.contains(key)) {
                state->values[key] = *stored;
            }
        }
    });
}

std::optional<std::string> KeptSettings::value(const std::string& key) const
{
    const std::lock_guard lock(state_->mutex);
    const auto found = state_->values.find(key);
    return found == state_->values.end() ? std::nullopt : std::optional<std::string>(found->second);
}

void KeptSettings::write(const std::string& key, const std::string& value)
{
    {
        const std::lock_guard lock(state_->mutex);
        state_->values[key] = value;
        state_->written.insert(key);
    }
    if (!store_ || !queue_) {
        return;
    }
    queue_->async([store = store_, key, value] {
        try {
            store->setSetting(value, key);
        } catch (const std::exception& error) {
            Support::Log::error("Corvelle live panel: setting write failed key={} reason={}", key, error.what());
        }
    });
}

void KeptSettings::flush() const
{
    if (queue_) {
        queue_->sync([] {});
    }
}

} // namespace CorvelleApp
