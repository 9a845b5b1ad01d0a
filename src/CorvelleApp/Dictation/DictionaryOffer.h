#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AppCore/CorrectionPairExtractor.h"
#include "CorvelleUI/BalloonPanel.h"
#include "CorvelleUI/Panels/DictOfferPanel.h"
#include "CorvelleUI/Panels/DictOfferPolicy.h"
#include "CorvelleUI/TransientBalloons.h"

namespace Store {
class DictionaryStore;
}
namespace Support {
class MainQueue;
class SerialQueue;
} // namespace Support

namespace CorvelleApp {

class CompanionPanels;

// Learning a correction: the insertion watcher's pairs become, at most, one offer beside the
// ghost; Learn saves the entry and Not now refuses the pair for this run and in the store. The
// offer is a member of the one-balloon rule. Store errors are swallowed (an unreadable
// dictionary reads as empty). UI thread only; the store's writes go to the worker when one is
// given.
class DictionaryOffer : public std::enable_shared_from_this<DictionaryOffer> {
public:
    struct Dependencies {
        CorvelleUI::BalloonPanel::Services panelServices;
        std::function<std::optional<CorvelleUI::BalloonAnchor>()> anchor;
        // The one-balloon rule (CompanionPanels'), which outlives this.
        CorvelleUI::TransientBalloons* transient = nullptr;
        std::shared_ptr<Store::DictionaryStore> dictionary;
        std::function<std::string()> ghostName;
        // Has the dictionary page reload its list after a save; none while there is no hub.
        std::function<void()> reloadDictionaryPage;
        // Where Learn's save and Not now's refusal reach the store, and the queue the page's
        // reload comes back on; without a worker they run in the caller's turn.
        std::shared_ptr<Support::SerialQueue> worker;
        std::shared_ptr<Support::MainQueue> mainQueue;
    };

    static std::shared_ptr<DictionaryOffer> create(Dependencies dependencies);
    // Beside the ghost of `panels` (which must outlive the result), saving into `dictionary`.
    static std::shared_ptr<DictionaryOffer> beside(const std::shared_ptr<CompanionPanels>& panels,
        std::shared_ptr<Store::DictionaryStore> dictionary, std::function<void()> reloadDictionaryPage = nullptr,
        std::shared_ptr<Support::SerialQueue> worker = nullptr,
        std::shared_ptr<Support::MainQueue> mainQueue = nullptr);

    // The insertion watcher's onPairs.
    void onPairs(const std::vector<AppCore::CorrectionPair>& pairs);

    const std::shared_ptr<CorvelleUI::DictOfferPanel>& panel() const { return panel_; }
    const CorvelleUI::DictOfferPolicy& policy() const { return policy_; }

private:
    explicit DictionaryOffer(Dependencies dependencies);
    std::vector<AppCore::DictionaryEntry> readEntries(const std::vector<AppCore::DictionaryEntry>& fallback) const;
    void learn(const AppCore::CorrectionPair& pair, const std::vector<AppCore::DictionaryEntry>& readBefore);

    Dependencies dependencies_;
    std::shared_ptr<CorvelleUI::DictOfferPanel> panel_;
    CorvelleUI::DictOfferPolicy policy_;
};

} // namespace CorvelleApp
