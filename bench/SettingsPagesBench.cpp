// The settings page on a desktop of its own (Xvfb, openbox, OpenGL on llvmpipe), over its real
// models with their stores in memory: its first frame in a new window, its first frame when the
// kept window is shown again, and a switch between two sections to the frame that shows the new
// one, each beside the floor: a bare QQuickView of the same items (the header, the section list
// and the general section's three cards) written as static QML, whose switch swaps two static
// columns. The dictionary page's figures are DictionaryPageBench's.
#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include "CorvelleUI/Hub/HubShellModel.h"
#include "CorvelleUI/Settings/CallSettingsModels.h"
#include "CorvelleUI/Settings/HotkeySettingsModel.h"
#include "CorvelleUI/Settings/MicSettingsModel.h"
#include "CorvelleUI/Settings/SettingsPageModel.h"
#include "CorvelleUI/Settings/ShareVisibility.h"
#include "FailingRuns.h"
#include "QuickDesktop.h"
#include "Store/MemoryModeStore.h"
#include "Store/MemoryStore.h"
#include "Support/SerialQueue.h"
#include "Support/UserDefaults.h"

Q_IMPORT_QML_PLUGIN(CorvelleUIPlugin)

namespace {

// The page in a plain window, as the hub shows it.
const char* const settingsPageView = R"(
import QtQuick
import CorvelleUI
Rectangle {
    id: root
    property QtObject model: null
    color: HubPalettes.day.pageWash
    SettingsPage {
        anchors.fill: parent
        model: root.model
        palette: HubPalettes.day
        ghostName: "Zib"
        reduceMotion: true
    }
}
)";

// The floor: the same header, section list and cards as fixed items with nothing behind them;
// `shown` swaps the general cards for the hot-key card.
const char* const settingsFloorView = R"(
import QtQuick
import QtQuick.Controls
Rectangle {
    id: root
    property int shown: 0
    color: "#f4f7fc"
    Column {
        x: 24; y: 24; width: 640; spacing: 16
        Text { text: "Settings."; font.pixelSize: 34; font.bold: true }
        Text { text: "Small on purpose."; font.pixelSize: 13 }
        Row {
            spacing: 16
            Column {
                width: 150; spacing: 2
                Repeater {
                    model: ["Account", "Google", "General", "Hotkeys", "Microphone", "Calls", "Privacy", "About"]
                    Rectangle {
                        required property string modelData
                        required property int index
                        width: 150; height: 28; radius: 8
                        color: index === 2 ? "#dfe8fb" : "transparent"
                        Text { x: 10; anchors.verticalCenter: parent.verticalCenter; text: modelData; font.pixelSize: 13 }
                    }
                }
            }
            Column {
                width: 474; spacing: 12
                visible: root.shown === 0
                Repeater {
                    model: [["APPEARANCE", "Auto follows the system — day and night are yours to pin."],
                            ["SPOKEN LANGUAGE", "The language you speak — so calls and dictation get your words right."],
                            ["YOUR EMAIL", "So Zibbo can email you a recap — used only to fill the To field."]]
                    Rectangle {
                        required property var modelData
                        width: 474; height: 148; radius: 14; color: "white"; border.color: "#e3e8f2"
                        Column {
                            x: 18; y: 16; width: parent.width - 36; spacing: 6
                            Text { text: modelData[0]; font.pixelSize: 11; font.bold: true }
                            Text { width: parent.width; text: modelData[1]; wrapMode: Text.Wrap; font.pixelSize: 12 }
                            ComboBox { width: 132; height: 28; model: ["Auto", "Day", "Night"] }
                        }
                    }
                }
            }
            Column {
                width: 474; spacing: 12
                visible: root.shown === 1
                Rectangle {
                    width: 474; height: 148; radius: 14; color: "white"; border.color: "#e3e8f2"
                    Column {
                        x: 18; y: 16; width: parent.width - 36; spacing: 6
                        Text { text: "HOTKEY"; font.pixelSize: 11; font.bold: true }
                        Text { width: parent.width; wrapMode: Text.Wrap; font.pixelSize: 12
                               text: "Anywhere, in any app — Zib types where your cursor is." }
                        ComboBox { width: 132; height: 28; model: ["Right Super", "Right Alt"] }
                        ComboBox { width: 132; height: 28; model: ["Alt+Space", "Ctrl+Space"] }
                    }
                }
            }
        }
    }
}
)";

// The page's models over stores in memory, their saves on a worker of their own.
struct SettingsModels {
    std::shared_ptr<Store::MemoryModeStore> flags = std::make_shared<Store::MemoryModeStore>();
    std::shared_ptr<Store::MemoryStore> settings = std::make_shared<Store::MemoryStore>();
    std::shared_ptr<Support::SerialQueue> saves = std::make_shared<Support::SerialQueue>("bench.settings.saves");
    std::unique_ptr<CorvelleUI::HubShellModel> shell;
    std::unique_ptr<CorvelleUI::HotkeySettingsModel> hotkey;
    std::unique_ptr<CorvelleUI::MicSettingsModel> mic;
    std::unique_ptr<CorvelleUI::RadarSettingsModel> radar;
    std::unique_ptr<CorvelleUI::LiveCallSettingsModel> live;
    std::unique_ptr<CorvelleUI::ShareVisibilityModel> share;
    std::unique_ptr<CorvelleUI::SettingsPageModel> page;

    explicit SettingsModels(const std::filesystem::path& defaultsFile)
    {
        CorvelleUI::HubShellModel::Stores stores {
            CorvelleUI::HubAppearanceStore { flags },
            CorvelleUI::SpokenLanguageStore { flags },
            CorvelleUI::UserEmailStore { std::make_shared<Support::UserDefaults>(defaultsFile) },
        };
        shell = std::make_unique<CorvelleUI::HubShellModel>(
            CorvelleUI::HubSection::settings, std::move(stores), [] { return false; }, saves);
        hotkey = std::make_unique<CorvelleUI::HotkeySettingsModel>(CorvelleUI::HotkeySettingsModel::Services {
            .flags = flags,
            .writer = CorvelleUI::SettingsWriter(saves),
            .onApplyTalk = [](DictationCore::HoldKey) {},
            .onApplyZibbo = [](DictationCore::ZibboChord) { return true; },
        });
        mic = std::make_unique<CorvelleUI::MicSettingsModel>(CorvelleUI::MicSettingsModel::Services {
            .listDevices =
                [] {
                    return std::vector<AppCore::AudioInputDevice> { { "alsa_input.usb-desk", "Desk Mic" },
                        { "alsa_input.pci-builtin", "Built-in Audio" } };
                },
            .defaultDeviceName = [] { return std::optional<std::string>("Built-in Audio"); },
            .hasEverReadDevices = [] { return true; },
            .subscribe = [](std::function<void()>) {},
            .settings = settings,
            .writer = CorvelleUI::SettingsWriter(saves),
        });
        radar = std::make_unique<CorvelleUI::RadarSettingsModel>(flags, CorvelleUI::SettingsWriter(saves));
        live = std::make_unique<CorvelleUI::LiveCallSettingsModel>(flags, CorvelleUI::SettingsWriter(saves));
        share = std::make_unique<CorvelleUI::ShareVisibilityModel>(
            [flags = flags](const char* key) { return flags->isFlagSet(key); },
            [flags = flags](const char* key, bool on) { on ? flags->setFlag(key) : flags->clearFlag(key); },
            [](bool) {});
        shell->showSettingsSection(CorvelleUI::SettingsSection::general);
        page = std::make_unique<CorvelleUI::SettingsPageModel>(CorvelleUI::SettingsPageModel::Inputs {
            .shell = shell.get(),
            .radar = radar.get(),
            .liveCall = live.get(),
            .shareVisibility = share.get(),
            .hotkey = hotkey.get(),
            .micSettings = mic.get(),
            .transportStatus = "mock",
            .appVersion = "2.4.1",
            .systemAudioPermission = [] { return CorvelleUI::SystemAudioPermission::granted; },
            .storageIsPersistent = true,
            .microphoneGranted = [] { return true; },
            .accessibilityGranted = [] { return true; },
        });
        for (QObject* model :
            { static_cast<QObject*>(shell.get()), static_cast<QObject*>(hotkey.get()), static_cast<QObject*>(mic.get()),
                static_cast<QObject*>(radar.get()), static_cast<QObject*>(live.get()),
                static_cast<QObject*>(share.get()), static_cast<QObject*>(page.get()) }) {
            QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
        }
    }
    ~SettingsModels()
    {
        page.reset();
        saves->sync([] {});
    }
};

struct SettingsRun {
    QuickDesktop desktop;
    int argc = 1;
    char name[24] = "settings-pages-bench";
    char* argv[2] = { name, nullptr };
    std::unique_ptr<QGuiApplication> application = std::make_unique<QGuiApplication>(argc, argv);
    std::unique_ptr<QQmlEngine> engine = std::make_unique<QQmlEngine>();
    std::string pageSource = "/tmp/corvelle-settings-bench-page.qml";
    std::string floorSource = "/tmp/corvelle-settings-bench-floor.qml";
    std::filesystem::path defaultsFile = "/tmp/corvelle-settings-bench-defaults.json";

    SettingsRun()
    {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        engine->addImportPath(QStringLiteral("qrc:/"));
        std::ofstream(pageSource) << settingsPageView;
        std::ofstream(floorSource) << settingsFloorView;
    }

    std::unique_ptr<QQuickView> view()
    {
        auto made = std::make_unique<QQuickView>(engine.get(), nullptr);
        made->setResizeMode(QQuickView::SizeRootObjectToView);
        made->resize(960, 760);
        return made;
    }
};

SettingsRun& settingsRun()
{
    static SettingsRun instance;
    return instance;
}

// Whether the page's section area holds the card of that name now (a section's loaded item, or
// one of its cards).
bool holds(QQuickView& view, const char* name)
{
    auto* content = view.rootObject() ? view.rootObject()->findChild<QQuickItem*>("settings-section-content") : nullptr;
    auto* item = content ? content->property("item").value<QQuickItem*>() : nullptr;
    if (item == nullptr) {
        return false;
    }
    if (item->objectName() == QLatin1String(name)) {
        return true;
    }
    auto* card = item->findChild<QQuickItem*>(name);
    return card != nullptr && card->isVisible();
}

// Loads `source` into a new view of `r` and shows it, waiting for its first frame.
std::unique_ptr<QQuickView> shownView(SettingsRun& r, const std::string& source, QObject* model, bool& drawn)
{
    auto view = r.view();
    if (model != nullptr) {
        view->setInitialProperties({ { QStringLiteral("model"), QVariant::fromValue(model) } });
    }
    auto* raw = view.get();
    drawn = frameAfter(
        *raw,
        [&] {
            raw->setSource(QUrl::fromLocalFile(QString::fromStdString(source)));
            raw->show();
        },
        [&] { return raw->isExposed() && (model == nullptr || holds(*raw, "settings-card-appearance")); });
    return view;
}

void BM_SettingsPageFirstFrame(benchmark::State& state)
{
    auto& r = settingsRun();
    for (auto _ : state) {
        SettingsModels models(r.defaultsFile);
        bool drawn = false;
        auto view = shownView(r, r.pageSource, models.page.get(), drawn);
        if (!drawn) {
            state.SkipWithError("the page never drew its first section");
            break;
        }
        state.PauseTiming();
        view.reset();
        pumpFor(50);
        state.ResumeTiming();
    }
}

void BM_SettingsFirstFrameFloor(benchmark::State& state)
{
    auto& r = settingsRun();
    for (auto _ : state) {
        bool drawn = false;
        auto view = shownView(r, r.floorSource, nullptr, drawn);
        if (!drawn) {
            state.SkipWithError("the floor never drew");
            break;
        }
        state.PauseTiming();
        view.reset();
        pumpFor(50);
        state.ResumeTiming();
    }
}

// The kept window shown again, as the hub shows its kept page: the page comes on screen, goes
// back to the shell's section and reads the permissions again.
void BM_SettingsPageReopen(benchmark::State& state)
{
    auto& r = settingsRun();
    SettingsModels models(r.defaultsFile);
    bool drawn = false;
    auto view = shownView(r, r.pageSource, models.page.get(), drawn);
    for (auto _ : state) {
        state.PauseTiming();
        view->hide();
        pumpUntil([&] { return !view->isExposed(); });
        state.ResumeTiming();
        if (!frameAfter(
                *view,
                [&] {
                    view->show();
                    models.page->pageShown();
                },
                [&] { return view->isExposed() && holds(*view, "settings-card-appearance"); })) {
            state.SkipWithError("the page never drew again");
            break;
        }
    }
}

void BM_SettingsReopenFloor(benchmark::State& state)
{
    auto& r = settingsRun();
    bool drawn = false;
    auto view = shownView(r, r.floorSource, nullptr, drawn);
    for (auto _ : state) {
        state.PauseTiming();
        view->hide();
        pumpUntil([&] { return !view->isExposed(); });
        state.ResumeTiming();
        if (!frameAfter(
                *view, [&] { view->show(); }, [&] { return view->isExposed(); })) {
            state.SkipWithError("the floor never drew again");
            break;
        }
    }
}

// General to Hotkeys, the page drawn on General again between the switches.
void BM_SettingsSectionSwitch(benchmark::State& state)
{
    auto& r = settingsRun();
    SettingsModels models(r.defaultsFile);
    bool drawn = false;
    auto view = shownView(r, r.pageSource, models.page.get(), drawn);
    for (auto _ : state) {
        state.PauseTiming();
        frameAfter(
            *view, [&] { models.shell->showSettingsSection(CorvelleUI::SettingsSection::general); },
            [&] { return holds(*view, "settings-card-appearance"); });
        state.ResumeTiming();
        if (!frameAfter(
                *view, [&] { models.shell->showSettingsSection(CorvelleUI::SettingsSection::hotkeys); },
                [&] { return holds(*view, "settings-card-hotkey"); })) {
            state.SkipWithError("the switch never showed the hot keys");
            break;
        }
    }
}

void BM_SettingsSectionSwitchFloor(benchmark::State& state)
{
    auto& r = settingsRun();
    bool drawn = false;
    auto view = shownView(r, r.floorSource, nullptr, drawn);
    for (auto _ : state) {
        state.PauseTiming();
        frameAfter(
            *view, [&] { view->rootObject()->setProperty("shown", 0); }, [] { return true; });
        state.ResumeTiming();
        if (!frameAfter(
                *view, [&] { view->rootObject()->setProperty("shown", 1); }, [] { return true; })) {
            state.SkipWithError("the floor never switched");
            break;
        }
    }
}

#define SETTINGS_FIGURES(name)                                                                                         \
    BENCHMARK(name)                                                                                                    \
        ->Unit(benchmark::kMillisecond)                                                                                \
        ->UseRealTime()                                                                                                \
        ->Iterations(10)                                                                                               \
        ->Repetitions(5)                                                                                               \
        ->ComputeStatistics("min", statisticMinimum)                                                                   \
        ->ComputeStatistics("max", statisticMaximum)

SETTINGS_FIGURES(BM_SettingsPageFirstFrame);
SETTINGS_FIGURES(BM_SettingsFirstFrameFloor);
SETTINGS_FIGURES(BM_SettingsPageReopen);
SETTINGS_FIGURES(BM_SettingsReopenFloor);
SETTINGS_FIGURES(BM_SettingsSectionSwitch);
SETTINGS_FIGURES(BM_SettingsSectionSwitchFloor);

} // namespace

// The engine and the application go before the desktop they drew on, in that order.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Bench::FailureNotingReporter reporter;
    const auto ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    settingsRun().engine.reset();
    settingsRun().application.reset();
    return Bench::exitStatus(ran, reporter.failed());
}
