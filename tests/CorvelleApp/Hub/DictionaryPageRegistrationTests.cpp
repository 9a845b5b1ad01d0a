// The dictionary page as the application registers it in the hub: its model is made with the
// page, reads the dictionary the takes read, reads it again each time the page comes on screen
// and when the offer learned a word, and its footnote follows the account's sign-in.
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "CorvelleApp/Hub/DictionaryPageRegistration.h"
#include "CorvelleUI/Hub/AccountModel.h"
#include "CorvelleUI/Hub/HubPages.h"
#include "CorvelleUI/Settings/DictionarySettingsModel.h"
#include "Store/CachedDictionaryStore.h"
#include "Store/MemoryStore.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"

// The suite compiles a few files to an object; this file's helpers keep their own names.
namespace DictionaryPageRegistrationTests {

namespace {

using CorvelleUI::DictionaryNotices;
using CorvelleUI::DictionarySettingsModel;

AppCore::DictionaryEntry learned(std::string id, std::string right)
{
    return AppCore::DictionaryEntry(std::move(id), "quorrela", std::move(right),
        AppCore::DictionaryEntry::Kind::replacement, AppCore::DictionaryEntry::Source::correction, 1, 0, false, false,
        Support::Date::now(), std::nullopt);
}

struct RegistrationFixture {
    RegistrationFixture()
    {
        account = CorvelleUI::AccountModel::create(
            std::nullopt, {}, std::make_shared<Support::InlineExecutor>(), mainQueue);
        reload = CorvelleApp::registerDictionaryPage(pages,
            { .dictionary = kept,
                .rereadDictionary = [this] { return kept->refresh(); },
                .mainQueue = mainQueue,
                .clock = nullptr,
                .account = [this] { return account.get(); } });
    }
    DictionarySettingsModel* model()
    {
        return qobject_cast<DictionarySettingsModel*>(pages.model(QStringLiteral("dictionary")));
    }
    // Drains the main queue until the page lists `count` words, for at most five seconds: the
    // page's store calls run on a worker of its own.
    bool waitForListed(int count)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < until) {
            mainQueue->drain();
            if (model()->visibleEntries()->count() == count) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    std::shared_ptr<Store::MemoryStore> memory = std::make_shared<Store::MemoryStore>();
    std::shared_ptr<Store::CachedDictionaryStore> kept = std::make_shared<Store::CachedDictionaryStore>(memory);
    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::shared_ptr<CorvelleUI::AccountModel> account;
    CorvelleUI::HubPages pages;
    std::function<void()> reload;
};

} // namespace

TEST(DictionaryPageRegistration, ThePageReadsTheListWhenItComesOnScreenAndAfterTheOfferLearnedAWord)
{
    RegistrationFixture fixture;
    ASSERT_TRUE(fixture.pages.hasPage(QStringLiteral("dictionary")));
    EXPECT_EQ(fixture.pages.view(QStringLiteral("dictionary")).toString().toStdString(),
        "qrc:/CorvelleUI/Settings/DictionaryPage.qml");
    // Before the page is made, a learned word has nothing to reload.
    fixture.reload();

    fixture.kept->saveDictionaryEntry(learned("A", "Quorella"));
    ASSERT_NE(fixture.model(), nullptr);
    fixture.pages.pageShown(QStringLiteral("dictionary"));
    ASSERT_TRUE(fixture.waitForListed(1));

    // The offer's Learn writes the same kept dictionary, then asks the page to read it again.
    fixture.kept->saveDictionaryEntry(learned("B", "Quorelle"));
    fixture.reload();
    EXPECT_TRUE(fixture.waitForListed(2));

    fixture.kept->deleteDictionaryEntry("A");
    fixture.pages.pageShown(QStringLiteral("dictionary"));
    EXPECT_TRUE(fixture.waitForListed(1)) << "coming on screen again reads the list again";

    // A word the library sync pulled goes to the table itself: coming on screen reads it too.
    fixture.memory->saveDictionaryEntry(learned("C", "Zibbo"));
    fixture.pages.pageShown(QStringLiteral("dictionary"));
    EXPECT_TRUE(fixture.waitForListed(2));
    EXPECT_EQ(fixture.kept->dictionaryEntries().size(), 2U) << "and so does the copy the takes read";
}

TEST(DictionaryPageRegistration, TheFootnoteFollowsTheAccountsSignIn)
{
    RegistrationFixture fixture;
    auto* model = fixture.model();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->notices()->footnote().toStdString(), DictionaryNotices::localFootnote);
    fixture.account->markSignedIn("walker@example.com");
    EXPECT_EQ(model->notices()->footnote().toStdString(), DictionaryNotices::syncedFootnote);
    fixture.account->markSignedOut();
    EXPECT_EQ(model->notices()->footnote().toStdString(), DictionaryNotices::localFootnote);
}

} // namespace DictionaryPageRegistrationTests
