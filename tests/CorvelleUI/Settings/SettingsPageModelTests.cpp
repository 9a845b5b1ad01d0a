// The settings page's section rule, its inputs and the settings writer's answers.
#include "CorvelleUI/Settings/SettingsPageModel.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QVariantMap>

#include <gtest/gtest.h>

#include "CorvelleUI/Kit/SettingsWriter.h"
#include "Support/SerialQueue.h"

namespace SettingsPageModelTests {

using namespace CorvelleUI;

struct QtApplication {
    int argc = 1;
    char name[9] = "settings";
    char* argv[2] = { name, nullptr };
    QCoreApplication application { argc, argv };
};

class SettingsPageModelTest : public ::testing::Test {
protected:
    QtApplication qt;
    HubShellModel shell { HubSection::settings, {}, nullptr, nullptr };
    SystemAudioPermission permission = SystemAudioPermission::notYetRequested;
    int permissionReads = 0;
    std::vector<std::string> opened;

    std::unique_ptr<SettingsPageModel> make()
    {
        return std::make_unique<SettingsPageModel>(SettingsPageModel::Inputs {
            .shell = &shell,
            .transportStatus = "Live",
            .appVersion = "3.0.1",
            .systemAudioPermission =
                [this] {
                    ++permissionReads;
                    return permission;
                },
            .storageIsPersistent = false,
            .openURL = [this](const std::string& address) { opened.push_back(address); },
        });
    }
};

TEST_F(SettingsPageModelTest, StartsOnTheShellsSectionAndFollowsEveryRequestAndEveryShow)
{
    shell.showSettingsSection(SettingsSection::microphone);
    const auto page = make();
    EXPECT_EQ(page->section(), SettingsSection::microphone);

    const struct {
        const char* what;
        std::function<void()> step;
        SettingsSection shown;
    } steps[] = {
        { "a section chosen in the list", [&] { page->chooseSection(QStringLiteral("calls")); },
            SettingsSection::calls },
        { "a second request for the section the shell holds",
            [&] { shell.showSettingsSection(SettingsSection::microphone); }, SettingsSection::microphone },
        { "an unknown entry", [&] { page->chooseSection(QStringLiteral("Calls")); }, SettingsSection::microphone },
        { "another entry", [&] { page->chooseSection(QStringLiteral("about")); }, SettingsSection::about },
        { "coming on screen", [&] { page->pageShown(); }, SettingsSection::microphone },
        { "a change of the shell's section", [&] { shell.showSettingsSection(QStringLiteral("privacy")); },
            SettingsSection::privacy },
    };
    for (const auto& step : steps) {
        step.step();
        EXPECT_EQ(page->section(), step.shown) << step.what;
    }
    EXPECT_EQ(shell.settingsSection(), SettingsSection::privacy) << "the list never writes the shell's section";
}

TEST_F(SettingsPageModelTest, ReadsThePermissionsAtTheStartEachTimeItComesOnScreenAndAtEachSectionChosen)
{
    const auto page = make();
    EXPECT_EQ(permissionReads, 1);
    EXPECT_EQ(page->systemAudioPermissionText(), QStringLiteral("notYetRequested"));
    EXPECT_FALSE(page->microphoneGranted()) << "none given reads as not granted";
    QSignalSpy changes(page.get(), &SettingsPageModel::systemAudioPermissionChanged);
    permission = SystemAudioPermission::denied;
    page->chooseSection(QStringLiteral("privacy"));
    EXPECT_EQ(permissionReads, 2) << "a section chosen in the list is drawn anew";
    EXPECT_EQ(page->systemAudioPermissionText(), QStringLiteral("denied"));
    page->pageShown();
    EXPECT_EQ(permissionReads, 3);
    permission = SystemAudioPermission::granted;
    page->pageShown();
    EXPECT_EQ(page->systemAudioPermissionText(), QStringLiteral("granted"));
    EXPECT_EQ(changes.count(), 2) << "only a changed answer is published";
}

TEST_F(SettingsPageModelTest, HandsOnItsPlainInputsAndListsTheSectionsAndOptionsInOrder)
{
    const auto page = make();
    EXPECT_EQ(page->appVersion(), QStringLiteral("3.0.1"));
    EXPECT_EQ(page->transportStatus(), QStringLiteral("Live"));
    EXPECT_FALSE(page->storageIsPersistent());
    EXPECT_EQ(page->shell(), &shell);
    EXPECT_EQ(page->hotkey(), nullptr);
    page->openURL(QStringLiteral("https://site.example/account"));
    EXPECT_EQ(opened, std::vector<std::string>({ "https://site.example/account" }));

    QStringList titles;
    QStringList symbols;
    for (const auto& entry : SettingsPageModel::sections()) {
        titles.append(entry.toMap().value(QStringLiteral("title")).toString());
        symbols.append(entry.toMap().value(QStringLiteral("symbol")).toString());
    }
    EXPECT_EQ(titles,
        QStringList({ "Account", "Google", "General", "Hotkeys", "Microphone", "Calls", "Privacy", "About" }));
    EXPECT_EQ(symbols,
        QStringList({ "person.crop.circle", "globe", "slider.horizontal.3", "command", "mic", "phone", "hand.raised",
            "info.circle" }));
    QStringList languages;
    for (const auto& option : SettingsPageModel::spokenLanguages()) {
        languages.append(option.toMap().value(QStringLiteral("value")).toString());
    }
    EXPECT_EQ(languages, QStringList({ "auto", "pt", "en", "es", "fr", "de", "it" }));
}

TEST(SettingsWriter, WritesInCallOrderOffTheCallingThreadAndTellsWhetherEachCommitted)
{
    QtApplication qt;
    const auto queue = std::make_shared<Support::SerialQueue>("test.settings.writer");
    const SettingsWriter writer(queue);
    QObject context;
    std::vector<int> order;
    std::vector<std::pair<int, bool>> answers;
    std::thread::id writerThread;
    const struct {
        int id;
        std::function<bool()> write;
        bool committed;
    } writes[] = {
        { 1, [] { return true; }, true },
        { 2, [] { return false; }, false },
        { 3, []() -> bool { throw std::runtime_error("database is locked"); }, false },
        { 4, [] { return true; }, true },
    };
    for (const auto& write : writes) {
        writer.write(
            &context,
            [&, id = write.id, body = write.write] {
                order.push_back(id);
                writerThread = std::this_thread::get_id();
                return body();
            },
            [&, id = write.id](bool committed) { answers.emplace_back(id, committed); });
    }
    queue->sync([] { });
    EXPECT_TRUE(answers.empty()) << "answers come through the event loop";
    QCoreApplication::processEvents();
    EXPECT_EQ(order, std::vector<int>({ 1, 2, 3, 4 }));
    EXPECT_NE(writerThread, std::this_thread::get_id());
    EXPECT_EQ(answers, (std::vector<std::pair<int, bool>> { { 1, true }, { 2, false }, { 3, false }, { 4, true } }));
}

TEST(SettingsWriter, AnAnswerForAContextGoneMeanwhileIsDropped)
{
    QtApplication qt;
    const auto queue = std::make_shared<Support::SerialQueue>("test.settings.writer");
    const SettingsWriter writer(queue);
    int answers = 0;
    auto context = std::make_unique<QObject>();
    writer.write(context.get(), [] { return true; }, [&](bool) { ++answers; });
    queue->sync([] { });
    context.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, 0);
}

} // namespace SettingsPageModelTests
