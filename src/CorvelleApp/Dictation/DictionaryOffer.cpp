#include "CorvelleApp/Dictation/DictionaryOffer.h"

#include "CorvelleApp/Companion/CompanionPanels.h"
#include "Store/DictionaryStore.h"
#include "Support/Log.h"
#include "Support/MainQueue.h"
#include "Support/SerialQueue.h"

namespace CorvelleApp {

using AppCore::CorrectionPair;
using AppCore::DictionaryEntry;
using CorvelleUI::TransientBalloon;

std::shared_ptr<DictionaryOffer> DictionaryOffer::create(Dependencies dependencies)
{
    auto offer = std::shared_ptr<DictionaryOffer>(new DictionaryOffer(std::move(dependencies)));
    const std::weak_ptr<DictionaryOffer> weak = offer;
    offer->dependencies_.transient->add(TransientBalloon::dictOffer, [weak] {
        if (const auto self = weak.lock()) {
            self->panel_->dismiss();
        }
    });
    return offer;
}

std::shared_ptr<DictionaryOffer> DictionaryOffer::beside(const std::shared_ptr<CompanionPanels>& panels,
    std::shared_ptr<Store::DictionaryStore> dictionary, std::function<void()> reloadDictionaryPage,
    std::shared_ptr<Support::SerialQueue> worker, std::shared_ptr<Support::MainQueue> mainQueue)
{
    const std::weak_ptr<CompanionPanels> weak = panels;
    return create({
        .panelServices = panels->balloonServices(),
        .anchor =
            [weak] {
                const auto alive = weak.lock();
                return alive ? alive->anchor() : std::nullopt;
            },
        .transient = &panels->transientBalloons(),
        .dictionary = std::move(dictionary),
        .ghostName =
            [weak] {
                const auto alive = weak.lock();
                return alive ? alive->ghostName() : std::string("Zib");
            },
        .reloadDictionaryPage = std::move(reloadDictionaryPage),
        .worker = std::move(worker),
        .mainQueue = std::move(mainQueue),
    });
}

DictionaryOffer::DictionaryOffer(Dependencies dependencies)
    : dependencies_(std::move(dependencies))
    , panel_(CorvelleUI::DictOfferPanel::create(dependencies_.panelServices))
{
    if (dependencies_.ghostName) {
        panel_->ghostName = dependencies_.ghostName;
    }
}

std::vector<DictionaryEntry> DictionaryOffer::readEntries(const std::vector<DictionaryEntry>& fallback) const
{
    if (!dependencies_.dictionary) {
        return fallback;
    }
    try {
        return dependencies_.dictionary->dictionaryEntries();
    } catch (const std::exception&) {
        // The entries the caller already holds stand in; the store is read again at the next offer.
        return fallback;
    }
}

void DictionaryOffer::onPairs(const std::vector<CorrectionPair>& pairs)
{
    const auto anchor = dependencies_.anchor();
    if (!anchor) {
        Support::Log::info("Corvelle dictoffer: no anchor frame \u2014 offer skipped");
        return;
    }
    const std::vector<DictionaryEntry> entries = readEntries({});
    const std::optional<CorrectionPair> pair = policy_.pick(pairs, entries);
    if (!pair) {
        Support::Log::info("Corvelle dictoffer: policy silenced the offer");
        return;
    }
    dependencies_.transient->dismiss(TransientBalloon::dictOffer);

    const std::weak_ptr<DictionaryOffer> weak = weak_from_this();
    panel_->onLearn = [weak, pair = *pair, entries] {
        if (const auto self = weak.lock()) {
            self->learn(pair, entries);
        }
    };
    panel_->onNotNow = [weak, dictionary = dependencies_.dictionary, worker = dependencies_.worker, pair = *pair] {
        if (const auto self = weak.lock()) {
            self->policy_.refuse(pair.wrong, pair.right);
        }
        if (!dictionary) {
            return;
        }
        const auto refuse = [dictionary, pair] {
            try {
                dictionary->rejectCorrection(pair.wrong, pair.right);
            } catch (const std::exception& error) {
                Support::Log::error("Corvelle dictoffer: refusal not saved: {}", error.what());
            }
        };
        if (worker) {
            worker->async(refuse);
        } else {
            refuse();
        }
    };
    panel_->show(pair->wrong, pair->right, *anchor);
    Support::Log::info("Corvelle dictoffer: Learn balloon shown");
}

void DictionaryOffer::learn(const CorrectionPair& pair, const std::vector<DictionaryEntry>& readBefore)
{
    const DictionaryEntry entry
        = CorvelleUI::DictOfferPolicy::learnedEntry(pair.wrong, pair.right, readEntries(readBefore));
    const auto save = [dictionary = dependencies_.dictionary, entry] {
        if (!dictionary) {
            return;
        }
        try {
            dictionary->saveDictionaryEntry(entry);
        } catch (const std::exception& error) {
            Support::Log::error("Corvelle dictoffer: entry not saved: {}", error.what());
        }
    };
    if (!dependencies_.worker || !dependencies_.mainQueue) {
        save();
        if (dependencies_.reloadDictionaryPage) {
            dependencies_.reloadDictionaryPage();
        }
        return;
    }
    // The page reads its list once the entry is in.
    dependencies_.worker->async(
        [save, mainQueue = dependencies_.mainQueue, reload = dependencies_.reloadDictionaryPage] {
            save();
            if (reload) {
                mainQueue->post(reload);
            }
        });
}

} // namespace CorvelleApp
