// A channel's Settings tab on a desktop of its own (Xvfb, openbox, OpenGL on llvmpipe), each case
// timed beside its floor in the same iteration (milliseconds; min, median and max):
// - the first frame once the settings are loaded, with 10 000 members and 200 each of invites,
//   meeting types, lenses and report types, on the Members section, in a new window; floor: a
//   bare ListView over a plain QAbstractListModel of the same names, each delegate the name over
//   its role;
// - a scroll down the 10 000 members from the first, 100 screenfuls (about 1 500 rows), a frame
//   at each; floor: the same scroll of the bare ListView;
// - one keystroke at the end of a 12 000-character playbook in the meeting type's editor, to the
//   frame that shows the character and its counter; floor: the same keystroke into a bare
//   TextArea holding the same text, with a Text counting its characters.
// Goals: every case within twice its floor ("x_floor" against "goal_x_floor"); the first frame
// also within 100 ms, six frames at 60 Hz ("frames_60Hz"); the keystroke within one 60 Hz frame,
// 16.7 ms.
#include <fstream>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include <QAbstractListModel>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include "ChannelBenchFigures.h"
#include "ChannelBenchRun.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsViewModel.h"
#include "ProcessRun.h"
#include "QuickDesktop.h"
#include "QuietQuickView.h"
#include "Support/Executor.h"

Q_IMPORT_QML_PLUGIN(CorvelleUIPlugin)

namespace {

using namespace ChannelBench;
using namespace ChannelsKit;

constexpr int memberCount = 10'000;
constexpr int otherCount = 200;
constexpr int playbookLength = 12'000;

std::string emailAt(int index)
{
    return "member" + std::to_string(index) + "@example.com";
}

std::string playbookText()
{
    static const std::string paragraph = "Open with the numbers of the week, then the customer's questions, "
                                         "then the risks and who owns each follow-up before Friday.\n";
    std::string text;
    while (text.size() + paragraph.size() <= std::size_t(playbookLength))
        text += paragraph;
    text += std::string(std::size_t(playbookLength) - text.size(), '.');
    return text;
}

CorvelleUI::ChannelSettingsViewModel::Seeds settingsSeeds()
{
    CorvelleUI::ChannelSettingsViewModel::Seeds seeds;
    for (int i = 0; i < memberCount; ++i) {
        const auto userID = "u" + std::to_string(i);
        seeds.members.push_back({ .channelID = "c1",
            .userID = userID,
            .role = i == 0    ? ChannelRole::owner
                : i % 50 == 0 ? ChannelRole::admin
                              : ChannelRole::member });
        seeds.emailByUserID[userID] = emailAt(i);
    }
    const auto playbook = playbookText();
    for (int i = 0; i < otherCount; ++i) {
        const auto n = std::to_string(i);
        seeds.invites.push_back({ .id = "i" + n, .channelID = "c1", .email = "guest" + n + "@example.com" });
        seeds.meetingTypes.push_back(
            { .id = "t" + n, .channelID = "c1", .name = "Meeting type " + n, .position = i, .playbook = playbook });
        seeds.lenses.push_back(
            { .id = "l" + n, .channelID = "c1", .name = "Lens " + n, .instructions = "Listen for risks." });
        seeds.reportKits.push_back({ .id = "k" + n, .channelID = "c1", .name = "Report type " + n });
    }
    return seeds;
}

// The floor's rows: the same names and role labels in a plain list model.
class PlainMembers final : public Bench::PlainPairRows {
public:
    PlainMembers()
        : PlainPairRows("name", "roleLabel")
    {
        for (int i = 0; i < memberCount; ++i)
            append(QString::fromStdString(emailAt(i)),
                i == 0            ? QStringLiteral("Owner")
                    : i % 50 == 0 ? QStringLiteral("Admin")
                                  : QStringLiteral("Member"));
    }
};

const char* const settingsView = R"(
import QtQuick
import CorvelleUI
Rectangle {
    property QtObject settings
    property alias section: view.section
    color: HubPalettes.day.pageWash
    ChannelSettingsView { id: view; anchors.fill: parent; anchors.margins: 16; settings: parent.settings }
}
)";

const char* const floorMembers = R"(
import QtQuick
Rectangle {
    id: root
    property QtObject rows
    color: "#f4f4f8"
    ListView {
        objectName: "channel-members-list"
        anchors.fill: parent
        anchors.margins: 16
        clip: true
        model: root.rows
        delegate: Column {
            required property string name
            required property string roleLabel
            width: ListView.view.width
            padding: 8
            Text { text: name; textFormat: Text.PlainText; font.pixelSize: 13 }
            Text { text: roleLabel; textFormat: Text.PlainText; font.pixelSize: 11 }
        }
    }
}
)";

const char* const floorPlaybook = R"(
import QtQuick
import QtQuick.Controls
Rectangle {
    property string initialText
    color: "#f4f4f8"
    Column {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 8
        ScrollView {
            width: parent.width
            height: 200
            TextArea {
                id: area
                objectName: "meeting-type-playbook-area"
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                text: initialText
            }
        }
        Text { objectName: "playbook-counter"; text: area.length + " characters"; textFormat: Text.PlainText }
    }
}
)";

struct SettingsRun : ChannelBench::QuickRun {
    static constexpr const char* settingsSource = "/tmp/corvelle-channel-settings-bench-view.qml";
    static constexpr const char* membersSource = "/tmp/corvelle-channel-settings-bench-members.qml";
    static constexpr const char* playbookSource = "/tmp/corvelle-channel-settings-bench-playbook.qml";
    CorvelleUI::ChannelSettingsViewModel::Seeds seeds = settingsSeeds();

    SettingsRun()
        : QuickRun("channel-settings-bench",
            { { settingsSource, settingsView }, { membersSource, floorMembers }, { playbookSource, floorPlaybook } })
    {
    }

    // The settings as loaded, for the owner.
    std::shared_ptr<CorvelleUI::ChannelSettingsViewModel> settings()
    {
        return std::make_shared<CorvelleUI::ChannelSettingsViewModel>(
            Channel { .id = "c1", .ownerID = "u0", .name = "launch" }, nullptr,
            ChannelsIdentity { "t", "u0", emailAt(0) }, seeds,
            CorvelleUI::ChannelRuntime { executor, mainQueue, nullptr });
    }
    QuietQuickView view(const std::string& source, const QVariantMap& properties)
    {
        return QuickRun::view(source, properties, { 1000, 760 });
    }
};

ProcessRun<SettingsRun> processRun;

const QString membersList = QStringLiteral("channel-members-list");

bool listsMembers(QQuickView& view)
{
    auto* list = itemNamed(view, membersList);
    return view.isExposed() && list && list->isVisible() && list->property("count").toInt() == memberCount;
}

void BM_SettingsFirstFrame(benchmark::State& state)
{
    auto& r = processRun.get();
    std::vector<double> product, floor;
    for (auto _ : state) {
        auto settings = r.settings();
        PlainMembers rows;
        const bool drawn = firstFramesOfBoth(
            [&](int form) {
                return form == 0
                    ? r.view(r.settingsSource, { { "settings", QVariant::fromValue<QObject*>(settings.get()) } })
                    : r.view(r.membersSource, { { "rows", QVariant::fromValue<QObject*>(&rows) } });
            },
            [&](QQuickView& view) { return listsMembers(view); }, product, floor);
        if (!drawn) {
            state.SkipWithError("a view never listed the members");
            return;
        }
    }
    reportBeside(state, product, floor, 2.0);
    countFrames(state, std::accumulate(product.begin(), product.end(), 0.0));
}

// From the first member down 100 screenfuls (about 1 500 rows), each drawn.
constexpr int scrolledScreens = 100;

double scrollDown(QQuickView& view, QQuickItem* list)
{
    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    frameAfter(
        view, [] {}, [] { return true; });
    return msOf([&] {
        for (int screen = 0; screen < scrolledScreens && !list->property("atYEnd").toBool(); ++screen) {
            const double step = list->property("height").toDouble();
            frameAfter(
                view, [&] { list->setProperty("contentY", list->property("contentY").toDouble() + step); },
                [] { return true; });
        }
    });
}

void BM_SettingsScrollMembers(benchmark::State& state)
{
    auto& r = processRun.get();
    auto settings = r.settings();
    PlainMembers rows;
    auto tab = r.view(r.settingsSource, { { "settings", QVariant::fromValue<QObject*>(settings.get()) } });
    auto bare = r.view(r.membersSource, { { "rows", QVariant::fromValue<QObject*>(&rows) } });
    if (!showAll({ tab.get(), bare.get() }, [](QQuickView& view) { return listsMembers(view); })) {
        state.SkipWithError("a view never listed the members");
        return;
    }
    std::vector<double> product, floor;
    for (auto _ : state) {
        product.push_back(scrollDown(*tab, itemNamed(*tab, membersList)));
        floor.push_back(scrollDown(*bare, itemNamed(*bare, membersList)));
    }
    reportBeside(state, product, floor, 2.0);
}

// Types one character at the end of the focused field, to the frame that shows its counter moved.
bool keystroke(QQuickView& view, QQuickItem* counter, char character)
{
    const auto before = counter->property("text").toString();
    return frameAfter(
        view,
        [&] {
            const QString text(QChar::fromLatin1(character));
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (character - 'a'), Qt::NoModifier, text);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + (character - 'a'), Qt::NoModifier, text);
            QCoreApplication::sendEvent(&view, &press);
            QCoreApplication::sendEvent(&view, &release);
        },
        [&] { return counter->property("text").toString() != before; });
}

// The field named `area` focused with its cursor at the end, and its counter.
std::pair<QQuickItem*, QQuickItem*> focusAtEnd(QQuickView& view)
{
    QQuickItem* area = nullptr;
    QQuickItem* counter = nullptr;
    pumpUntil([&] {
        area = itemNamed(view, QStringLiteral("meeting-type-playbook-area"), true);
        counter = itemNamed(view, QStringLiteral("playbook-counter"), true);
        return area && counter && area->property("length").toInt() >= playbookLength;
    });
    if (!area || !counter)
        return { nullptr, nullptr };
    view.requestActivate();
    area->forceActiveFocus();
    area->setProperty("cursorPosition", area->property("length"));
    pumpUntil([&] { return area->hasActiveFocus(); });
    return { area, counter };
}

void BM_SettingsPlaybookKeystroke(benchmark::State& state)
{
    auto& r = processRun.get();
    auto settings = r.settings();
    auto tab = r.view(r.settingsSource, { { "settings", QVariant::fromValue<QObject*>(settings.get()) } });
    auto bare = r.view(r.playbookSource, { { "initialText", QString::fromStdString(playbookText()) } });
    if (!frameAfter(
            *tab, [&] { tab->show(); }, [&] { return listsMembers(*tab); })
        || !frameAfter(
            *bare, [&] { bare->show(); }, [&] { return bare->isExposed(); })) {
        state.SkipWithError("a view never showed");
        return;
    }
    tab->rootObject()->setProperty("section", QStringLiteral("meetingTypes"));
    settings->meetingTypesEditor()->beginEditType(QStringLiteral("t0"));
    std::vector<double> product, floor;
    int typed = 0;
    for (auto _ : state) {
        const char character = char('a' + typed++ % 26);
        for (int form = 0; form < 2; ++form) {
            auto& view = form == 0 ? *tab : *bare;
            // Each window takes the keyboard in turn, as the user's window would.
            const auto [area, counter] = focusAtEnd(view);
            if (!area) {
                state.SkipWithError("the playbook's field never showed");
                return;
            }
            bool drawn = false;
            const double ms = msOf([&] { drawn = keystroke(view, counter, character); });
            if (!drawn) {
                state.SkipWithError("the keystroke never showed");
                return;
            }
            (form == 0 ? product : floor).push_back(ms);
        }
    }
    reportBeside(state, product, floor, 2.0);
    state.counters["goal_ms"] = 1000.0 / 60;
    const auto typedText = settings->meetingTypesEditor()->typeEditor()->playbook();
    state.counters["playbook_chars"] = double(typedText.size());
}

} // namespace

BENCHMARK(BM_SettingsFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(BM_SettingsScrollMembers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SettingsPlaybookKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

// The views, the engine and the application go before the desktop they drew on.
int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, processRun);
}
