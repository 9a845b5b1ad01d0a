#include "CorvelleApp/Dictation/DictionaryOffer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "CharacterKit/FakeGhostDesktop.h"
#include "CorvelleUI/FakePanelHost.h"
#include "Store/MemoryStore.h"
#include "Support/Log.h"
#include "Support/MainQueue.h"
#include "Support/SerialQueue.h"

using AppCore::CorrectionPair;
using AppCore::DictionaryEntry;
using CorvelleApp::DictionaryOffer;
using CorvelleUI::FakePanelHost;

namespace {

struct DictionaryOfferFixture : ::testing::Test {
    std::shared_ptr<FakePanelHost> host = std::make_shared<FakePanelHost>();
    std::shared_ptr<CharacterKit::FakeMainThreadTimers> timers = std::make_shared<CharacterKit::FakeMainThreadTimers>();
    std::shared_ptr<Store::MemoryStore> store = std::make_shared<Store::MemoryStore>();
    std::optional<CorvelleUI::BalloonAnchor> anchor
        = CorvelleUI::BalloonAnchor { CharacterKit::Rect(40, 100, 150, 200), false };
    CorvelleUI::TransientBalloons transient;
    int reloads = 0;
    std::shared_ptr<DictionaryOffer> offer = DictionaryOffer::create({
        .panelServices = { host, timers, nullptr },
        .anchor = [this] { return anchor; },
        .transient = &transient,
        .dictionary = store,
        .ghostName = [] { return std::string("Zib"); },
        .reloadDictionaryPage = [this] { ++reloads; },
    });
};

} // namespace

TEST_F(DictionaryOfferFixture, LearnSavesTheCorrectionAndReloadsTheDictionaryPage)
{
    Support::Log::Capture log;
    offer->onPairs({ { "teh", "the" } });
    ASSERT_TRUE(host->isShown());
    EXPECT_TRUE(log.contains("Corvelle dictoffer: Learn balloon shown"));
    ASSERT_TRUE(host->trigger("onLearn"));
    const std::vector<DictionaryEntry> entries = store->dictionaryEntries();
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries[0].wrong, "teh");
    EXPECT_EQ(entries[0].right, "the");
    EXPECT_EQ(entries[0].source, DictionaryEntry::Source::correction);
    EXPECT_EQ(reloads, 1);

    // Known now: the next report is silenced.
    offer->onPairs({ { "Teh", "the" } });
    EXPECT_TRUE(log.contains("Corvelle dictoffer: policy silenced the offer"));
    EXPECT_EQ(host->showCount, 1);
}

TEST_F(DictionaryOfferFixture, NotNowRefusesThePairForTheRunAndInTheStore)
{
    offer->onPairs({ { "teh", "the" }, { "adn", "and" } });
    EXPECT_EQ(host->property("prompt").toString(), QStringLiteral("You corrected teh \u2192 the. Learn it?"));
    ASSERT_TRUE(host->trigger("onNotNow"));
    EXPECT_TRUE(offer->policy().refusedThisSession.contains("teh\x1Fthe"));
    const std::vector<DictionaryEntry> entries = store->dictionaryEntries();
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_TRUE(entries[0].rejected);
    offer->onPairs({ { "TEH", "THE" }, { "adn", "and" } });
    EXPECT_EQ(host->property("prompt").toString(), QStringLiteral("You corrected adn \u2192 and. Learn it?"));
}

TEST_F(DictionaryOfferFixture, ATimeoutNeitherLearnsNorRefusesAndTheSameOfferMayComeBack)
{
    offer->onPairs({ { "teh", "the" } });
    timers->advance(12.1);
    EXPECT_FALSE(host->isShown());
    EXPECT_TRUE(store->dictionaryEntries().empty());
    EXPECT_TRUE(offer->policy().refusedThisSession.empty());
    offer->onPairs({ { "teh", "the" } });
    EXPECT_TRUE(host->isShown());
}

TEST_F(DictionaryOfferFixture, SkipsTheOfferWithoutTheGhostsFrame)
{
    Support::Log::Capture log;
    anchor.reset();
    offer->onPairs({ { "teh", "the" } });
    EXPECT_EQ(host->showCount, 0);
    EXPECT_TRUE(log.contains("Corvelle dictoffer: no anchor frame \u2014 offer skipped"));
}

TEST_F(DictionaryOfferFixture, IsOneOfTheBalloonsTheOneBalloonRuleCloses)
{
    offer->onPairs({ { "teh", "the" } });
    transient.dismiss(CorvelleUI::TransientBalloon::guardian);
    EXPECT_FALSE(host->isShown());
}

namespace {

// The dictionary in memory, refusing every write made on the test's thread (the UI thread here).
class OfferWritesOffTheUIThread final : public Store::DictionaryStore {
public:
    std::vector<DictionaryEntry> dictionaryEntries() override { return memory.dictionaryEntries(); }
    void saveDictionaryEntry(const DictionaryEntry& entry) override
    {
        refuseOnUIThread();
        memory.saveDictionaryEntry(entry);
    }
    void deleteDictionaryEntry(const std::string& id) override
    {
        refuseOnUIThread();
        memory.deleteDictionaryEntry(id);
    }
    void markDictionaryApplied(const std::string& id) override { memory.markDictionaryApplied(id); }
    void rejectCorrection(const std::optional<std::string>& wrong, const std::string& right) override
    {
        refuseOnUIThread();
        memory.rejectCorrection(wrong, right);
    }
    Store::MemoryStore memory;

private:
    void refuseOnUIThread() const
    {
        if (std::this_thread::get_id() == uiThread_) {
            throw std::logic_error("a dictionary write on the UI thread");
        }
    }
    const std::thread::id uiThread_ = std::this_thread::get_id();
};

} // namespace

TEST_F(DictionaryOfferFixture, WithAWorkerLearnAndNotNowWriteOffTheUIThreadAndThePageReloadsAfterTheSave)
{
    const auto kept = std::make_shared<OfferWritesOffTheUIThread>();
    const auto worker = std::make_shared<Support::SerialQueue>("test.dictoffer");
    const auto mainQueue = std::make_shared<Support::ManualMainQueue>();
    int pageReloads = 0;
    std::size_t listedAtReload = 0;
    const auto writing = DictionaryOffer::create({
        .panelServices = { host, timers, nullptr },
        .anchor = [this] { return anchor; },
        .transient = &transient,
        .dictionary = kept,
        .ghostName = [] { return std::string("Zib"); },
        .reloadDictionaryPage =
            [&] {
                ++pageReloads;
                listedAtReload = kept->memory.dictionaryEntries().size();
            },
        .worker = worker,
        .mainQueue = mainQueue,
    });
    Support::Log::Capture log;
    writing->onPairs({ { "teh", "the" } });
    ASSERT_TRUE(host->trigger("onLearn"));
    EXPECT_EQ(pageReloads, 0) << "the page reads its list once the entry is in";
    worker->sync([] {});
    mainQueue->drain();
    EXPECT_EQ(pageReloads, 1);
    EXPECT_EQ(listedAtReload, 1U);
    EXPECT_FALSE(log.contains("not saved"));

    writing->onPairs({ { "adn", "and" } });
    ASSERT_TRUE(host->trigger("onNotNow"));
    worker->sync([] {});
    const auto entries = kept->memory.dictionaryEntries();
    ASSERT_EQ(entries.size(), 2U);
    EXPECT_TRUE(entries.back().rejected);
    EXPECT_FALSE(log.contains("not saved"));
}
