#pragma once

#include <functional>
#include <memory>

namespace CorvelleUI {
class AccountModel;
class HubPages;
} // namespace CorvelleUI
namespace Store {
class DictionaryStore;
}
namespace Support {
class Clock;
class MainQueue;
} // namespace Support

namespace CorvelleApp {

struct DictionaryPageServices {
    // The dictionary the takes read from memory (Library::dictionaryStore), so a word changed on
    // the page reaches the next take.
    std::shared_ptr<Store::DictionaryStore> dictionary;
    // Reads that copy again from the database (false when the read failed), each time the page
    // comes on screen: the library sync's pulls write the table around it. None without one.
    std::function<bool()> rereadDictionary;
    std::shared_ptr<Support::MainQueue> mainQueue;
    std::shared_ptr<Support::Clock> clock;
    // The account whose sign-in carries the dictionary to the library sync; none without
    // accounts. Asked when the page is first made.
    std::function<CorvelleUI::AccountModel*()> account;
};

// Registers the hub's dictionary page: its view, its model (made when the section first shows,
// its store calls on a worker of its own) and, each time the section comes on screen, a new
// read of the list. Returns what has the page read its list again after a word was learned
// elsewhere (the dictionary offer's Learn); it does nothing while the page has not been made,
// since a page made later reads the list then. UI thread only.
std::function<void()> registerDictionaryPage(CorvelleUI::HubPages& pages, DictionaryPageServices services);

} // namespace CorvelleApp
