// The hub's shell model, its stored choices, the page registry and the sidebar's rows.
#include "CorvelleUI/Hub/HubShellModel.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <QPointer>

#include "CorvelleUI/Hub/HubAppearanceStore.h"
#include "CorvelleUI/Hub/HubPages.h"
#include "CorvelleUI/Hub/HubSidebarModel.h"
#include "CorvelleUI/Hub/SpokenLanguage.h"
#include "CorvelleUI/Settings/UserEmailStore.h"
#include "Support/SerialQueue.h"
#include "Support/UserDefaults.h"
#include "TestSupport/ScratchFolder.h"

namespace HubShellModelTests {

using namespace CorvelleUI;

// Flags in memory whose reads or writes fail on demand, with every write in order and the
// thread it ran on.
class FlagTable final : public Store::ModeStore {
public:
    bool readsFail = false;
    bool writesFail = false;

    void saveMode(const AppCore::Mode&) override { }
    void deleteMode(const std::string&) override { }
    std::vector<AppCore::Mode> userModes() override { return {}; }
    void setAppMapping(const std::string&, const std::string&) override { }
    void removeAppMapping(const std::string&) override { }
    std::map<std::string, std::string> appMappings() override { return {}; }
    bool isFlagSet(const std::string& key) override
    {
        std::lock_guard lock(mutex_);
        if (readsFail) {
            throw std::runtime_error("disk I/O error");
        }
        return flags_.contains(key);
    }
    void setFlag(const std::string& key) override { write("+" + key, [&] { flags_.insert(key); }); }
    void clearFlag(const std::string& key) override { write("-" + key, [&] { flags_.erase(key); }); }

    std::set<std::string> flags()
    {
        std::lock_guard lock(mutex_);
        return flags_;
    }
    void put(std::set<std::string> flags)
    {
        std::lock_guard lock(mutex_);
        flags_ = std::move(flags);
    }
    std::vector<std::string> writes()
    {
        std::lock_guard lock(mutex_);
        return writes_;
    }
    std::set<std::thread::id> writerThreads()
    {
        std::lock_guard lock(mutex_);
        return threads_;
    }

private:
    template <class Change> void write(std::string entry, Change&& change)
    {
        std::lock_guard lock(mutex_);
        writes_.push_back(std::move(entry));
        threads_.insert(std::this_thread::get_id());
        if (writesFail) {
            throw std::runtime_error("database is locked");
        }
        change();
    }

    std::mutex mutex_;
    std::set<std::string> flags_;
    std::vector<std::string> writes_;
    std::set<std::thread::id> threads_;
};

TEST(HubAppearanceStore, LoadsAndSavesItsTwoFlagsWhateverTheStoreDoes)
{
    const auto table = std::make_shared<FlagTable>();
    const HubAppearanceStore store { table };
    EXPECT_EQ(store.load(), HubAppearance::automatic) << "an empty table";

    store.save(HubAppearance::day);
    store.save(HubAppearance::night);
    EXPECT_EQ(table->flags(), std::set<std::string>({ "hub.appearance.night" }));
    EXPECT_EQ(store.load(), HubAppearance::night);
    store.save(HubAppearance::automatic);
    EXPECT_TRUE(table->flags().empty());
    EXPECT_EQ(store.load(), HubAppearance::automatic);

    table->put({ "hub.appearance.day", "hub.appearance.night" });
    EXPECT_EQ(store.load(), HubAppearance::day) << "day wins";

    table->readsFail = true;
    EXPECT_EQ(store.load(), HubAppearance::automatic) << "failed reads are unset flags";
    table->readsFail = false;
    EXPECT_TRUE(store.save(HubAppearance::day));
    table->writesFail = true;
    const auto before = table->writes().size();
    EXPECT_FALSE(store.save(HubAppearance::night)) << "a failed save says so";
    // The group stops at its first failed write: nothing after it is tried, the old choice stays.
    EXPECT_EQ(table->writes().size(), before + 1);
    EXPECT_EQ(table->flags(), std::set<std::string>({ "hub.appearance.day" }));
    EXPECT_FALSE(HubAppearanceStore {}.save(HubAppearance::day)) << "no store saves nothing";
}

TEST(SpokenLanguageStore, KeepsOneFlagPerLanguageAndLoadsTheFirstInCaseOrder)
{
    const auto table = std::make_shared<FlagTable>();
    const SpokenLanguageStore store { table };
    EXPECT_EQ(store.load(), SpokenLanguage::automatic);

    table->put({ "spoken.lang.pt", "spoken.lang.en", "spoken.lang.fr", "spoken.lang.it" });
    store.save(SpokenLanguage::de);
    EXPECT_EQ(table->flags(), std::set<std::string>({ "spoken.lang.de" }));
    EXPECT_EQ(store.load(), SpokenLanguage::de);
    store.save(SpokenLanguage::automatic);
    EXPECT_TRUE(table->flags().empty());

    table->put({ "spoken.lang.it", "spoken.lang.en" });
    EXPECT_EQ(store.load(), SpokenLanguage::en);
    table->readsFail = true;
    EXPECT_EQ(store.load(), SpokenLanguage::automatic);
    table->readsFail = false;
    table->put({ "spoken.lang.de" });
    const auto before = table->writes().size();
    EXPECT_TRUE(store.save(SpokenLanguage::fr));
    // Every language's flag cleared in case order, then the chosen one set.
    const auto writes = table->writes();
    ASSERT_EQ(writes.size(), before + 7U);
    EXPECT_EQ(std::vector<std::string>(writes.end() - 7, writes.end()),
        std::vector<std::string>({ "-spoken.lang.pt", "-spoken.lang.en", "-spoken.lang.es", "-spoken.lang.fr",
            "-spoken.lang.de", "-spoken.lang.it", "+spoken.lang.fr" }));
    EXPECT_EQ(store.hint(), std::optional<std::string>("fr"));
    table->writesFail = true;
    EXPECT_FALSE(store.save(SpokenLanguage::it));
    EXPECT_EQ(table->flags(), std::set<std::string>({ "spoken.lang.fr" }));
    EXPECT_EQ(store.hint(), std::optional<std::string>("fr")) << "the hint is the language saved";
    table->writesFail = false;
    EXPECT_TRUE(store.save(SpokenLanguage::automatic));
    EXPECT_EQ(store.hint(), std::nullopt) << "none for the detected language";
}

TEST(SpokenLanguage, NamesCodesAndRawValues)
{
    const struct {
        const char* raw;
        std::optional<SpokenLanguage> language;
    } raws[] = { { "auto", SpokenLanguage::automatic }, { "fr", SpokenLanguage::fr }, { "EN", std::nullopt },
        { "", std::nullopt }, { "english", std::nullopt } };
    for (const auto& row : raws) {
        EXPECT_EQ(spokenLanguageFromString(row.raw), row.language) << row.raw;
    }
    EXPECT_EQ(languageCode(SpokenLanguage::automatic), std::nullopt);
    EXPECT_EQ(languageCode(SpokenLanguage::fr), std::optional<std::string>("fr"));
    EXPECT_EQ(displayName(SpokenLanguage::pt), "Português");
    EXPECT_EQ(displayName(SpokenLanguage::es), "Español");
    EXPECT_EQ(displayName(SpokenLanguage::automatic), "Auto");
    EXPECT_EQ(flagKey(SpokenLanguage::it), std::optional<std::string>("spoken.lang.it"));
}

struct QtApplication {
    int argc = 1;
    char name[8] = "shell";
    char* argv[2] = { name, nullptr };
    QCoreApplication application { argc, argv };
};

class HubShellModelTest : public ::testing::Test {
protected:
    QtApplication qt;
    TestSupport::ScratchFolder folder;
    std::shared_ptr<Support::UserDefaults> defaults
        = std::make_shared<Support::UserDefaults>(folder.path() / "settings.json");
    std::shared_ptr<FlagTable> table = std::make_shared<FlagTable>();
    std::shared_ptr<Support::SerialQueue> saves = std::make_shared<Support::SerialQueue>("test.hub.saves");
    bool dark = false;
    int darkReads = 0;

    std::unique_ptr<HubShellModel> make(bool withStores = true)
    {
        HubShellModel::Stores stores;
        if (withStores) {
            stores = { HubAppearanceStore { table }, SpokenLanguageStore { table }, UserEmailStore { defaults } };
        }
        return std::make_unique<HubShellModel>(
            HubSection::library, std::move(stores),
            [this] {
                ++darkReads;
                return dark;
            },
            saves);
    }
    void drain()
    {
        saves->sync([] { });
        // The answers of the saves come back through the event loop.
        QCoreApplication::processEvents();
    }
};

TEST_F(HubShellModelTest, WithoutStoresStartsOnDefaultsAndSavesNothing)
{
    const auto model = make(false);
    EXPECT_EQ(model->section(), HubSection::library);
    EXPECT_EQ(model->appearance(), HubAppearance::automatic);
    EXPECT_EQ(model->spokenLanguage(), SpokenLanguage::automatic);
    EXPECT_EQ(model->userEmail(), QString());
    EXPECT_EQ(model->settingsSection(), SettingsSection::general);
    EXPECT_EQ(model->selectedChannelID(), std::nullopt);
    model->setAppearance(HubAppearance::night);
    model->setSpokenLanguage(SpokenLanguage::de);
    model->setUserEmail(QStringLiteral("ana@firm.com"));
    drain();
    EXPECT_EQ(model->appearance(), HubAppearance::night);
    EXPECT_EQ(model->userEmail(), QStringLiteral("ana@firm.com"));
    EXPECT_TRUE(table->writes().empty());
    EXPECT_FALSE(defaults->hasValue("zibbo.user.email"));
}

TEST_F(HubShellModelTest, LoadsItsChoicesOnceAndSavesThemInOrderOffTheCallingThread)
{
    table->put({ "hub.appearance.night", "spoken.lang.es" });
    defaults->set("zibbo.user.email", "  ana@firm.com\n");
    const auto model = make();
    EXPECT_EQ(model->appearance(), HubAppearance::night);
    EXPECT_EQ(model->spokenLanguage(), SpokenLanguage::es);
    EXPECT_EQ(model->userEmail(), QStringLiteral("  ana@firm.com\n")) << "as stored";

    model->setAppearance(HubAppearance::day);
    model->setAppearance(HubAppearance::automatic);
    model->setSpokenLanguage(SpokenLanguage::it);
    drain();
    EXPECT_EQ(table->flags(), std::set<std::string>({ "spoken.lang.it" }));
    EXPECT_FALSE(table->writerThreads().contains(std::this_thread::get_id()));
    const auto writes = table->writes();
    ASSERT_EQ(writes.size(), 2U + 1U + 2U + 6U + 1U);
    EXPECT_EQ(writes[2], "+hub.appearance.day");
    EXPECT_EQ(writes[3], "-hub.appearance.day") << "the automatic save comes after the day save";

    // A direct write publishes and stores nothing.
    model->setAppearanceText(QStringLiteral("night"));
    drain();
    EXPECT_EQ(model->appearance(), HubAppearance::night);
    EXPECT_EQ(table->flags(), std::set<std::string>({ "spoken.lang.it" }));
}

TEST_F(HubShellModelTest, ThePaletteAsksTheDesktopAtEveryReadAndFollowsItsChanges)
{
    const auto model = make(false);
    QSignalSpy paletteChanges(model.get(), &HubShellModel::paletteChanged);
    dark = true;
    EXPECT_EQ(model->palette(), HubPalette::night());
    model->setAppearance(HubAppearance::day);
    EXPECT_EQ(paletteChanges.count(), 1);
    darkReads = 0;
    EXPECT_EQ(model->palette(), HubPalette::day()) << "day while the desktop is dark";
    EXPECT_EQ(darkReads, 1);

    model->setAppearance(HubAppearance::automatic);
    EXPECT_EQ(paletteChanges.count(), 2);
    dark = false;
    model->systemDarkChanged();
    EXPECT_EQ(paletteChanges.count(), 3) << "a desktop change reaches the views";
    EXPECT_EQ(model->palette(), HubPalette::day());
    model->setAppearance(HubAppearance::night);
    model->systemDarkChanged();
    EXPECT_EQ(paletteChanges.count(), 4) << "a fixed choice does not move with the desktop";
}

TEST_F(HubShellModelTest, NavigationClosesAChannelFirstAndSettingsKeepTheSection)
{
    const auto model = make(false);
    model->navigate(HubSection::calls);
    model->selectChannel(std::string("ch-7"));
    EXPECT_EQ(model->section(), HubSection::calls);
    std::vector<std::string> order;
    QObject::connect(model.get(), &HubShellModel::selectedChannelIDChanged, [&] { order.push_back("channel"); });
    QObject::connect(model.get(), &HubShellModel::sectionChanged, [&] { order.push_back("section"); });
    model->navigate(HubSection::calls);
    EXPECT_EQ(model->selectedChannelID(), std::nullopt);
    EXPECT_EQ(order, std::vector<std::string>({ "channel" }));
    model->selectChannel(std::string("ch-8"));
    order.clear();
    model->navigate(HubSection::notepad);
    EXPECT_EQ(order, std::vector<std::string>({ "channel", "section" }));

    model->showSettingsSection(SettingsSection::hotkeys);
    EXPECT_EQ(model->section(), HubSection::notepad);
    EXPECT_EQ(model->settingsSectionText(), QStringLiteral("hotkeys"));
    // Unknown raw values change nothing.
    model->navigate(QStringLiteral("Zibbo"));
    model->navigate(QStringLiteral("room"));
    EXPECT_EQ(model->section(), HubSection::notepad);
}

TEST_F(HubShellModelTest, TheEmailIsPublishedAsTypedAndStoredWithoutSpacesAndTabs)
{
    const auto model = make();
    const struct {
        const char* typed;
        const char* stored;
        const char* address;
    } rows[] = {
        { "  ana@firm.com\t", "ana@firm.com", "ana@firm.com" },
        { "\nana@firm.com\n", "\nana@firm.com\n", "ana@firm.com" },
        { " \r\nbo@x.io \t", "\r\nbo@x.io", "bo@x.io" },
        { "   ", "", "" },
    };
    const UserEmailStore store { defaults };
    for (const auto& row : rows) {
        model->setUserEmail(QString::fromUtf8(row.typed));
        drain();
        EXPECT_EQ(model->userEmail(), QString::fromUtf8(row.typed));
        EXPECT_EQ(store.stored(), row.stored) << row.typed;
        EXPECT_EQ(store.address(), row.address) << "what the program uses never holds a line break";
    }
    // A value of another type reads as nothing.
    defaults->set("zibbo.user.email", 42);
    EXPECT_EQ(store.address(), "");
}

TEST_F(HubShellModelTest, AChoiceThatCouldNotBeSavedIsPublishedBackAndItsCardSaysSoUntilItsNextSave)
{
    table->put({ "hub.appearance.day", "spoken.lang.es" });
    defaults->set("zibbo.user.email", "ana@firm.com");
    const auto model = make();
    struct Choice {
        const char* what;
        std::function<void(bool second)> choose;
        std::function<bool()> failed;
        // What the model publishes after the failed and after the good save.
        std::function<QString()> published;
        const char* afterFailure;
        const char* afterSuccess;
    };
    const Choice choices[] = {
        { "appearance", [&](bool second) { model->setAppearance(second ? HubAppearance::automatic : HubAppearance::night); },
            [&] { return model->appearanceSaveFailed(); }, [&] { return model->appearanceText(); }, "day", "auto" },
        { "spoken language",
            [&](bool second) { model->setSpokenLanguage(second ? SpokenLanguage::it : SpokenLanguage::fr); },
            [&] { return model->spokenLanguageSaveFailed(); }, [&] { return model->spokenLanguageText(); }, "es",
            "it" },
        // The field keeps what was typed; the stored address stays the old one.
        { "e-mail", [&](bool second) { model->setUserEmail(second ? "cy@firm.com" : "bo@firm.com"); },
            [&] { return model->userEmailSaveFailed(); }, [&] { return model->userEmail(); }, "bo@firm.com",
            "cy@firm.com" },
    };
    QSignalSpy failures(model.get(), &HubShellModel::saveFailuresChanged);
    for (const auto& choice : choices) {
        const auto flagsBefore = table->flags();
        table->writesFail = true;
        // A folder where the defaults file goes: its rename fails.
        std::filesystem::remove(folder.path() / "settings.json");
        std::filesystem::create_directories(folder.path() / "settings.json" / "blocked");
        choice.choose(false);
        drain();
        EXPECT_TRUE(choice.failed()) << choice.what;
        EXPECT_EQ(choice.published(), QString::fromUtf8(choice.afterFailure)) << choice.what;
        EXPECT_EQ(table->flags(), flagsBefore) << choice.what;
        EXPECT_EQ(UserEmailStore { defaults }.address(), "ana@firm.com") << choice.what;

        table->writesFail = false;
        std::filesystem::remove_all(folder.path() / "settings.json");
        choice.choose(true);
        drain();
        EXPECT_FALSE(choice.failed()) << choice.what << ": the next save clears the line";
        EXPECT_EQ(choice.published(), QString::fromUtf8(choice.afterSuccess)) << choice.what;
    }
    EXPECT_EQ(failures.count(), 6);
    EXPECT_EQ(table->flags(), std::set<std::string>({ "spoken.lang.it" }));
    EXPECT_EQ(UserEmailStore { defaults }.address(), "cy@firm.com");
    EXPECT_FALSE(table->writerThreads().contains(std::this_thread::get_id())) << "no write on the UI thread";
    EXPECT_EQ(model->saveFailedLine(), QStringLiteral("Couldn't save that — kept the previous setting."));
}

TEST_F(HubShellModelTest, OnlyTheLatestChoicesFailurePublishesTheSavedOneBack)
{
    const auto model = make();
    table->writesFail = true;
    model->setAppearance(HubAppearance::night);
    model->setAppearance(HubAppearance::day);
    // Both fail: the first's answer leaves the second on show, the second's publishes auto.
    saves->sync([] { });
    std::vector<QString> shown;
    QObject::connect(model.get(), &HubShellModel::appearanceChanged, [&] { shown.push_back(model->appearanceText()); });
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, std::vector<QString>({ QStringLiteral("auto") }));
}

TEST_F(HubShellModelTest, EveryRequestForASettingsSectionIsSignalledAlsoOfTheOneHeld)
{
    const auto model = make(false);
    QSignalSpy changes(model.get(), &HubShellModel::settingsSectionChanged);
    QSignalSpy requests(model.get(), &HubShellModel::settingsSectionRequested);
    model->showSettingsSection(SettingsSection::microphone);
    model->showSettingsSection(SettingsSection::microphone);
    model->showSettingsSection(QStringLiteral("calls"));
    model->showSettingsSection(QStringLiteral("nowhere"));
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(requests.count(), 3);
    EXPECT_EQ(model->settingsSection(), SettingsSection::calls);
}

TEST_F(HubShellModelTest, TheSidebarChangesTheSelectedRoleOfTwoRowsOnASectionChange)
{
    const auto model = make(false);
    auto* sidebar = qobject_cast<HubSidebarModel*>(model->sidebar());
    ASSERT_NE(sidebar, nullptr);
    QAbstractItemModelTester tester(sidebar, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(sidebar->rowCount(), 8);
    const auto selected = [&](int row) { return sidebar->data(sidebar->index(row), HubSidebarModel::selectedRole).toBool(); };
    EXPECT_TRUE(selected(2)) << "library";
    EXPECT_EQ(sidebar->data(sidebar->index(1), HubSidebarModel::titleRole).toString(), QStringLiteral("Room"));
    EXPECT_EQ(sidebar->data(sidebar->index(7), HubSidebarModel::groupRole).toString(), QStringLiteral("settings"));

    QSignalSpy changes(sidebar, &QAbstractItemModel::dataChanged);
    QSignalSpy resets(sidebar, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(sidebar, &QAbstractItemModel::rowsInserted);
    model->navigate(HubSection::settings);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(inserts.count(), 0);
    ASSERT_EQ(changes.count(), 2);
    std::set<int> rows;
    for (const auto& change : changes) {
        const auto topLeft = change.at(0).value<QModelIndex>();
        EXPECT_EQ(topLeft, change.at(1).value<QModelIndex>());
        EXPECT_EQ(change.at(2).value<QList<int>>(), QList<int>({ HubSidebarModel::selectedRole }));
        rows.insert(topLeft.row());
    }
    EXPECT_EQ(rows, std::set<int>({ 2, 7 }));

    changes.clear();
    model->selectChannel(std::string("ch-1"));
    EXPECT_EQ(changes.count(), 1) << "an open channel clears the selection";
    for (int row = 0; row < 8; ++row) {
        EXPECT_FALSE(selected(row)) << row;
    }
}

TEST(HubPages, AModelItsAreaKeepsIsHandedOutAsItIsAndNeverDeleted)
{
    QtApplication qt;
    QObject kept;
    QPointer<QObject> watched(&kept);
    {
        HubPages pages;
        pages.add(HubSection::library,
            { .view = QUrl(QStringLiteral("qrc:/LibraryPage.qml")),
                .makeModel = {},
                .sharedModel = [&] { return &kept; } });
        EXPECT_EQ(pages.model(QStringLiteral("library")), &kept);
        EXPECT_EQ(pages.model(QStringLiteral("library")), &kept);
        EXPECT_EQ(kept.parent(), nullptr) << "the registry takes no ownership";
    }
    EXPECT_FALSE(watched.isNull());
}

TEST(HubPages, MakesAModelOnceRunsTheOnScreenActionAndKnowsNoOtherSection)
{
    QtApplication qt;
    HubPages pages;
    int made = 0;
    int shown = 0;
    pages.add(HubSection::notepad,
        { .view = QUrl(QStringLiteral("qrc:/NotepadPage.qml")),
            .makeModel =
                [&] {
                    ++made;
                    return std::make_unique<QObject>();
                },
            .onScreen = [&] { ++shown; } });
    EXPECT_FALSE(pages.hasPage(QStringLiteral("library")));
    EXPECT_FALSE(pages.hasPage(QStringLiteral("Notepad")));
    EXPECT_EQ(pages.model(QStringLiteral("library")), nullptr);
    EXPECT_TRUE(pages.hasPage(QStringLiteral("notepad")));
    EXPECT_EQ(made, 0) << "nothing is made before the page is";

    QObject* first = pages.model(QStringLiteral("notepad"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(pages.model(QStringLiteral("notepad")), first);
    EXPECT_EQ(made, 1);
    pages.pageShown(QStringLiteral("notepad"));
    pages.pageShown(QStringLiteral("notepad"));
    pages.pageShown(QStringLiteral("nonsense"));
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(pages.shownCount(HubSection::notepad), 2);

    // A page once made keeps its registration.
    pages.add(HubSection::notepad, { .view = QUrl(QStringLiteral("qrc:/Other.qml")), .makeModel = {}, .onScreen = {} });
    EXPECT_EQ(pages.view(QStringLiteral("notepad")), QUrl(QStringLiteral("qrc:/NotepadPage.qml")));
}

} // namespace HubShellModelTests
