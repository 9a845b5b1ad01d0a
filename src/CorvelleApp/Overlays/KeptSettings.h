#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Store {
class SettingsStore;
}
namespace Support {
class SerialQueue;
}

namespace CorvelleApp {

// A few settings kept in memory in front of the settings store, for a panel that reads and
// writes them on the UI thread without waiting on the database: the keys are read once on the
// queue, a read answers from the kept values (none until that read is done, or when it failed),
// and a write changes the kept value at once and is stored on the queue after every earlier one.
// A key written before the first read is done keeps the written value. A failed read or write
// is logged ("Corvelle live panel: setting read failed key=… reason=…", "… write failed …") and
// the panel works on with what is kept. Any thread; `flush` blocks.
class KeptSettings {
public:
    KeptSettings(std::shared_ptr<Store::SettingsStore> store, std::vector<std::string> keys,
        std::shared_ptr<Support::SerialQueue> queue);

    // The kept value of `key`; none for a key not kept.
    std::optional<std::string> value(const std::string& key) const;
    void write(const std::string& key, const std::string& value);
    // Waits until every write made so far is stored (or failed). Off the UI thread.
    void flush() const;

private:
    struct State {
        std::mutex mutex;
        std::map<std::string, std::string> values;
        // Written since the keeping began: the first read leaves these alone.
        std::set<std::string> written;
    };
    std::shared_ptr<Store::SettingsStore> store_;
    std::shared_ptr<Support::SerialQueue> queue_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace CorvelleApp
