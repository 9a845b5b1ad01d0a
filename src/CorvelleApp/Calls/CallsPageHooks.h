#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AppCore/CallLens.h"
#include "CorvelleUI/Calls/CallsViewModel.h"

namespace Store {
class CallLensStore;
}
namespace Support {
class Executor;
class MainQueue;
} // namespace Support

namespace CorvelleApp {

class CallRoad;

// The call lenses as the calls page offers them: read off the UI thread, kept here for the
// page's menus, which ask on the UI thread. Thread-safe.
class CallLensCache : public std::enable_shared_from_this<CallLensCache> {
public:
    CallLensCache(std::shared_ptr<Store::CallLensStore> store, std::shared_ptr<Support::Executor> executor);
    // The lenses of the last read; empty before the first one and after a failed read.
    std::vector<AppCore::CallLens> lenses() const;
    // Reads the lenses again on the executor.
    void refresh();

private:
    std::shared_ptr<Store::CallLensStore> store_;
    std::shared_ptr<Support::Executor> executor_;
    mutable std::mutex lock_;
    std::vector<AppCore::CallLens> lenses_;
};

// What the calls page's buttons reach in the rest of the program.
struct CallsPageHooks {
    std::weak_ptr<CallRoad> road;
    std::shared_ptr<CallLensCache> lenses;
    std::function<void(const std::string& text)> copyText;
    std::function<bool()> googleConnected;
    std::function<CorvelleUI::EmailRecapSendOutcome(
        const std::vector<std::string>& recipients, const std::string& subject, const std::string& body)>
        sendRecapEmail;
};

// Gives the calls model its closures: the record control and a call's retry and re-analysis
// over the call road, the lenses, the clipboard and the Google recap. Returns what the page
// runs each time it comes on screen: the list and the lenses read again.
std::function<void()> wireCallsPage(const std::shared_ptr<CorvelleUI::CallsViewModel>& calls, CallsPageHooks hooks);

} // namespace CorvelleApp
