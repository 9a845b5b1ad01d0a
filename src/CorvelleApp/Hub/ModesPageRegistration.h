#pragma once

#include <memory>

namespace CorvelleUI {
class HubPages;
}
namespace Store {
class CallLensStore;
class ModeCatalog;
} // namespace Store
namespace Support {
class Executor;
class MainQueue;
} // namespace Support

namespace CorvelleApp {

struct ModesPageServices {
    // The catalogue the takes resolve their mode from, so a mode saved or mapped on the page
    // reaches the next take.
    std::shared_ptr<Store::ModeCatalog> catalog;
    // None: the page offers modes only.
    std::shared_ptr<Store::CallLensStore> lensStore;
    // Where the page's store work runs, and the UI thread it answers on.
    std::shared_ptr<Support::Executor> executor;
    std::shared_ptr<Support::MainQueue> mainQueue;
};

// Registers the hub's modes page: its view and its model over the catalogue and the lens store,
// made when the section first shows and kept while the hub lives. UI thread only.
void registerModesPage(CorvelleUI::HubPages& pages, ModesPageServices services);

} // namespace CorvelleApp
