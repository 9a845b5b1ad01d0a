// The microphone settings: the picker's entries, the status line and the warning from the device
// store's cache, and the choice stored off the UI thread.
#include "CorvelleUI/Settings/MicSettingsModel.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QVariantMap>

#include <gtest/gtest.h>

#include "Support/SerialQueue.h"

namespace MicSettingsModelTests {

using namespace CorvelleUI;
using AppCore::AudioInputDevice;
using Row = MicSettingsModel::Row;

// Settings in memory that refuse writes on demand and fail any call made on the UI thread.
class GuardedSettings final : public Store::SettingsStore {
public:
    std::map<std::string, std::string> values;
    std::atomic<bool> writesFail = false;
    std::atomic<bool> readFails = false;
    std::atomic<int> uiThreadCalls = 0;
    std::thread::id uiThread = std::this_thread::get_id();

    std::optional<std::string> setting(const std::string& key) override
    {
        guard();
        if (readFails) {
            throw std::runtime_error("disk I/O error");
        }
        const auto found = values.find(key);
        return found == values.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    void setSetting(const std::string& value, const std::string& key) override
    {
        guard();
        refuseOnDemand();
        values[key] = value;
    }
    void removeSetting(const std::string& key) override
    {
        guard();
        refuseOnDemand();
        values.erase(key);
    }

private:
    void refuseOnDemand()
    {
        if (writesFail) {
            throw std::runtime_error("database is locked");
        }
    }
    void guard()
    {
        if (std::this_thread::get_id() == uiThread) {
            ++uiThreadCalls;
            throw std::logic_error("a store call on the UI thread");
        }
    }
};

struct QtApplication {
    int argc = 1;
    char name[4] = "mic";
    char* argv[2] = { name, nullptr };
    QCoreApplication application { argc, argv };
};

class MicSettingsModelTest : public ::testing::Test {
protected:
    QtApplication qt;
    std::shared_ptr<GuardedSettings> settings = std::make_shared<GuardedSettings>();
    std::shared_ptr<Support::SerialQueue> saves = std::make_shared<Support::SerialQueue>("test.mic.saves");
    std::vector<AudioInputDevice> devices;
    std::optional<std::string> defaultName;
    bool everRead = true;
    std::function<void()> onChange;

    std::unique_ptr<MicSettingsModel> make()
    {
        return std::make_unique<MicSettingsModel>(MicSettingsModel::Services {
            .listDevices = [this] { return devices; },
            .defaultDeviceName = [this] { return defaultName; },
            .hasEverReadDevices = [this] { return everRead; },
            .subscribe = [this](std::function<void()> handler) { onChange = std::move(handler); },
            .settings = settings,
            .writer = SettingsWriter(saves),
        });
    }
    void settle()
    {
        saves->sync([] { });
        QCoreApplication::processEvents();
    }
};

TEST(MicRows, ListSystemDefaultEachDeviceAndTheSavedOneWhileItIsGone)
{
    const std::vector<AudioInputDevice> two { { "vmic", "VirtualMic" }, { "desk", "Desk Mic" } };
    const Row system { "system-default", "System default", true };
    const struct {
        const char* what;
        std::vector<AudioInputDevice> devices;
        std::optional<std::string> saved;
        std::vector<Row> rows;
    } cases[] = {
        { "nothing saved", two, std::nullopt, { system, { "vmic", "VirtualMic", true }, { "desk", "Desk Mic", true } } },
        { "a listed device saved", two, "desk",
            { system, { "vmic", "VirtualMic", true }, { "desk", "Desk Mic", true } } },
        { "an unplugged device saved", two, "usb-7",
            { system, { "vmic", "VirtualMic", true }, { "desk", "Desk Mic", true },
                { "usb-7", "Saved microphone (disconnected)", false } } },
        { "an empty saved value", two, "", { system, { "vmic", "VirtualMic", true }, { "desk", "Desk Mic", true } } },
        { "the default tag saved", {}, "system-default", { system } },
        { "before the first read", {}, "desk", { system, { "desk", "Saved microphone (disconnected)", false } } },
        { "two devices of one name", { { "a", "USB Mic" }, { "b", "USB Mic" } }, std::nullopt,
            { system, { "a", "USB Mic", true }, { "b", "USB Mic", true } } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MicSettingsModel::micRows(c.devices, c.saved), c.rows) << c.what;
    }
}

TEST_F(MicSettingsModelTest, TheStatusLineAndTheWarningFollowTheDevicesAndTheSavedChoice)
{
    const struct {
        const char* what;
        std::vector<AudioInputDevice> devices;
        std::optional<std::string> defaultName;
        bool everRead;
        std::optional<std::string> saved;
        std::optional<std::string> status;
        bool warning;
    } cases[] = {
        { "system default", { { "vmic", "VirtualMic" } }, "VirtualMic", true, std::nullopt,
            "Using: System default — VirtualMic", false },
        { "a listed device", { { "vmic", "VirtualMic" }, { "desk", "Desk Mic" } }, "VirtualMic", true, "desk",
            "Using: Desk Mic", false },
        { "the saved device unplugged", { { "vmic", "VirtualMic" } }, "VirtualMic", true, "desk",
            "Using: System default — VirtualMic", false },
        { "no default reported", { { "vmic", "VirtualMic" } }, std::nullopt, true, "vmic", std::nullopt, false },
        { "no device after the first read", {}, "VirtualMic", true, std::nullopt, std::nullopt, true },
        { "no device before the first read", {}, std::nullopt, false, std::nullopt, std::nullopt, false },
        { "markup in a name", { { "b", "<b>Mic</b> & co" } }, "x", true, "b", "Using: <b>Mic</b> & co", false },
    };
    for (const auto& c : cases) {
        devices = c.devices;
        defaultName = c.defaultName;
        everRead = c.everRead;
        settings->values.clear();
        if (c.saved) {
            settings->values["mic.preferred.uid"] = *c.saved;
        }
        const auto model = make();
        settle();
        EXPECT_EQ(model->statusLine(), c.status) << c.what;
        EXPECT_EQ(model->showsNoMicrophoneWarning(), c.warning) << c.what;
        EXPECT_EQ(model->selectedTag(), c.saved.value_or("system-default")) << c.what;
    }
}

TEST_F(MicSettingsModelTest, AChoiceIsStoredOffTheUIThreadAndSystemDefaultRemovesTheSetting)
{
    devices = { { "vmic", "VirtualMic" }, { "desk", "Desk Mic" } };
    defaultName = "VirtualMic";
    const auto model = make();
    model->setSelectedTag(QStringLiteral("desk"));
    EXPECT_EQ(model->selectedTag(), "system-default") << "shown once stored";
    settle();
    EXPECT_EQ(settings->values, (std::map<std::string, std::string> { { "mic.preferred.uid", "desk" } }));
    EXPECT_EQ(model->statusLine(), std::optional<std::string>("Using: Desk Mic"));
    model->setSelectedTag(QStringLiteral("system-default"));
    settle();
    EXPECT_TRUE(settings->values.empty()) << "never stored as the text system-default";
    EXPECT_EQ(model->selectedTag(), "system-default");
    EXPECT_EQ(settings->uiThreadCalls, 0);
}

TEST_F(MicSettingsModelTest, AChoiceThatCouldNotBeSavedKeepsTheOldOneUntilTheNextIsSaved)
{
    devices = { { "vmic", "VirtualMic" }, { "desk", "Desk Mic" } };
    defaultName = "VirtualMic";
    settings->values["mic.preferred.uid"] = "vmic";
    const auto model = make();
    settle();
    settings->writesFail = true;
    model->setSelectedTag(QStringLiteral("desk"));
    settle();
    EXPECT_TRUE(model->saveFailed());
    EXPECT_EQ(model->selectedTag(), "vmic");
    EXPECT_EQ(model->statusLine(), std::optional<std::string>("Using: VirtualMic"));
    settings->writesFail = false;
    model->setSelectedTag(QStringLiteral("desk"));
    settle();
    EXPECT_FALSE(model->saveFailed());
    EXPECT_EQ(model->selectedTag(), "desk");
}

TEST_F(MicSettingsModelTest, AFailedReadAtLaunchIsNoChoiceAndEveryDeviceChangeIsPublished)
{
    settings->readFails = true;
    settings->values["mic.preferred.uid"] = "desk";
    const auto model = make();
    settle();
    EXPECT_EQ(model->preferredUID(), std::nullopt);
    EXPECT_EQ(settings->uiThreadCalls, 0);
    QSignalSpy changes(model.get(), &MicSettingsModel::changed);
    ASSERT_TRUE(onChange);
    devices = { { "desk", "Desk Mic" } };
    onChange();
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(model->micRowList().size(), 2);
}

TEST_F(MicSettingsModelTest, TheSavedChoiceIsReadOffTheUIThreadAndAChoiceMadeBeforeItArrivesWins)
{
    devices = { { "vmic", "VirtualMic" }, { "desk", "Desk Mic" } };
    defaultName = "VirtualMic";
    settings->values["mic.preferred.uid"] = "vmic";
    const auto model = make();
    QSignalSpy changes(model.get(), &MicSettingsModel::changed);
    EXPECT_EQ(model->selectedTag(), "system-default") << "until the read arrives";
    settle();
    EXPECT_EQ(model->selectedTag(), "vmic");
    EXPECT_GE(changes.count(), 1) << "the page hears of the read";

    settings->values["mic.preferred.uid"] = "vmic";
    const auto early = make();
    early->setSelectedTag(QStringLiteral("desk"));
    settle();
    EXPECT_EQ(early->selectedTag(), "desk") << "the read came first and the later choice stands";
    EXPECT_EQ(settings->values.at("mic.preferred.uid"), "desk");
    EXPECT_EQ(settings->uiThreadCalls, 0);
}

} // namespace MicSettingsModelTests
