#include "CorvelleApp/Dictation/DictionaryOffer.h"

#include <gtest/gtest.h>

#include "CharacterKit/FakeGhostDesktop.h"
#include "CorvelleUI/FakePanelHost.h"
#include "Store/MemoryStore.h"
#include "Support/Log.h"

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
