// The ambient watchers' readings on the private desktop: the X server's idle time, the active
// window made full screen through the window manager, the wake notices over a private system
// bus and the session bus, and the microphone's mute on the private PulseAudio server.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "AppCore/CharacterStateHub.h"
#include "CharacterKit/FakeGhostDesktop.h"
#include "CorvelleApp/DesktopConnections.h"
#include "CorvelleApp/Watchers/FullscreenSentry.h"
#include "CorvelleApp/Watchers/MuteWatcher.h"
#include "Platform/DBusWakeNotices.h"
#include "Platform/DesktopTestTools.h"
#include "Platform/PulseAudioInputMute.h"
#include "Platform/TestServicesEnvironment.h"
#include "Platform/X11ActiveWindowProbe.h"
#include "Platform/X11IdleTimeSource.h"
#include "Store/MemoryStore.h"
#include "Support/Executor.h"
#include "DictationCore/KeyEventSynthesizer.h"
#include "Support/MainQueue.h"
#include "TestSupport/CommandOutput.h"

namespace {

using PlatformTests::TestServicesEnvironment;
using PlatformTests::waitUntil;

[[maybe_unused]] ::testing::Environment* const desktop
    = ::testing::AddGlobalTestEnvironment(new TestServicesEnvironment({ .name = "desktop",
        .description = "the private desktop",
        .suitePrefixes = { "DesktopIdleTime", "DesktopFullscreen", "DesktopWake", "DesktopOpenedAhead" },
        .requiredVariables = { "DISPLAY", "DBUS_SESSION_BUS_ADDRESS" },
        .variablesToClear = { "LC_ALL", "AT_SPI_BUS_ADDRESS" } }));
[[maybe_unused]] ::testing::Environment* const systemBus
    = ::testing::AddGlobalTestEnvironment(new TestServicesEnvironment({ .name = "systembus",
        .description = "the private system bus",
        .suitePrefixes = { "DesktopWake" },
        .requiredVariables = { "DBUS_SYSTEM_BUS_ADDRESS" } }));
[[maybe_unused]] ::testing::Environment* const pulse
    = ::testing::AddGlobalTestEnvironment(new TestServicesEnvironment({ .name = "pulse",
        .description = "the private PulseAudio server",
        .suitePrefixes = { "DesktopMute" },
        .requiredVariables = { "PULSE_SERVER" } }));

void run(const std::string& command)
{
    ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
}

// Loads a module into the private server for the life of the object, by its index.
class LoadedModule {
public:
    explicit LoadedModule(const std::string& arguments)
    {
        if (FILE* pipe = ::popen(("pactl load-module " + arguments).c_str(), "r")) {
            char line[64] = {};
            if (std::fgets(line, sizeof line, pipe)) {
                index_ = std::atoi(line);
            }
            ::pclose(pipe);
        }
    }
    ~LoadedModule()
    {
        if (index_ > 0) {
            std::system(("pactl unload-module " + std::to_string(index_) + " >/dev/null 2>&1").c_str());
        }
    }
    bool loaded() const { return index_ > 0; }

private:
    int index_ = -1;
};

TEST(DesktopIdleTime, GrowsWhileNobodyTouchesAnythingAndXTestInputResetsIt)
{
    Platform::X11IdleTimeSource idle;
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const auto move = [display](int x) {
        XTestFakeMotionEvent(display, -1, x, 300, CurrentTime);
        XSync(display, False);
    };
    move(200);
    EXPECT_LT(idle.idleSeconds(), 0.5);
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    EXPECT_GE(idle.idleSeconds(), 1.0);
    move(260);
    EXPECT_LT(idle.idleSeconds(), 0.5);
    XCloseDisplay(display);
}

// The readers the launch opens on the executor answer on the thread that takes them, and each
// part is handed over once.
TEST(DesktopOpenedAhead, ReadersOpenedOnTheExecutorAnswerTheTakerAndAreHandedOverOnce)
{
    Support::ThreadPoolExecutor executor;
    const auto connections
        = CorvelleApp::DesktopConnections::openAhead(executor, std::make_shared<Support::ManualMainQueue>());
    auto watching = connections->takeWatching();
    auto dictation = connections->takeDictation();
    ASSERT_NE(watching.idle, nullptr);
    ASSERT_NE(watching.activeWindow, nullptr);
    ASSERT_NE(dictation.frontmost, nullptr);
    ASSERT_NE(dictation.globalKeys, nullptr);
    ASSERT_NE(dictation.keySynthesizer, nullptr);
    EXPECT_TRUE(dictation.keySynthesizer->canPost());

    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XTestFakeMotionEvent(display, -1, 240, 310, CurrentTime);
    XSync(display, False);
    EXPECT_LT(watching.idle->idleSeconds(), 0.5);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_GE(watching.idle->idleSeconds(), 0.5);
    XCloseDisplay(display);

    const auto again = connections->takeWatching();
    EXPECT_EQ(again.idle, nullptr);
    EXPECT_EQ(again.activeWindow, nullptr);
    const auto dictationAgain = connections->takeDictation();
    EXPECT_EQ(dictationAgain.frontmost, nullptr);
    EXPECT_EQ(dictationAgain.globalKeys, nullptr);
    EXPECT_EQ(dictationAgain.keySynthesizer, nullptr);
}

// Asks the window manager to put the active window in or out of full screen, as a pager does.
void setFullscreen(bool on)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const Window root = DefaultRootWindow(display);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, root, XInternAtom(display, "_NET_ACTIVE_WINDOW", False), 0, 1, False, XA_WINDOW, &type,
        &format, &count, &remaining, &data);
    ASSERT_TRUE(data != nullptr && count == 1);
    const Window window = *reinterpret_cast<Window*>(data);
    XFree(data);
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = on ? 1 : 0;
    event.xclient.data.l[1] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
    event.xclient.data.l[3] = 2; // from a pager
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
}

TEST(DesktopFullscreen, AGtkWindowMadeFullScreenByTheWindowManagerAsksForDiscretionOnceAndThenReleasesIt)
{
    PlatformTests::TestTextWindow window(PlatformTests::TestTextWindow::Toolkit::gtk);
    ASSERT_TRUE(window.waitUntilFocused());
    auto timers = std::make_shared<CharacterKit::FakeMainThreadTimers>();
    auto mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::vector<double> sent;
    auto sentry = std::make_shared<CorvelleApp::FullscreenSentry>(CorvelleApp::FullscreenSentry::Dependencies {
        .discretion = [&sent](double value) { sent.push_back(value); },
        .probe = std::make_shared<Platform::X11ActiveWindowProbe>(),
        .screens =
            [] {
                return std::vector<AppCore::DesktopFrame> { { 0, 0, 1280, 1024 } };
            },
        .timers = timers,
        .executor = std::make_shared<Support::ThreadPoolExecutor>(),
        .mainQueue = mainQueue,
    });
    const auto tick = [&] {
        mainQueue->drain();
        timers->advance(5);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    sentry->start();
    ASSERT_TRUE(waitUntil([&] { return !sent.empty(); }, std::chrono::seconds(10), tick));

    setFullscreen(true);
    EXPECT_TRUE(waitUntil([&] { return sent.size() == 2; }, std::chrono::seconds(10), tick));
    for (int extra = 0; extra < 5; ++extra) {
        tick();
    }
    setFullscreen(false);
    EXPECT_TRUE(waitUntil([&] { return sent.size() == 3; }, std::chrono::seconds(10), tick));
    for (int extra = 0; extra < 5; ++extra) {
        tick();
    }
    mainQueue->drain();
    EXPECT_EQ(sent, (std::vector<double> { 1.0, 0.5, 1.0 }));
}

const QString login1 = QStringLiteral("org.freedesktop.login1");
const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/_31");

// logind as far as the wake notices use it: GetSession for session "1", and the user's display
// session through GetUser and the user's Display property.
class FakeLogind final : public QDBusVirtualObject {
public:
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const auto arguments = message.arguments();
        if (message.member() == QStringLiteral("GetSession") && arguments.value(0).toString() == "1") {
            ++sessionAsks;
            connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(sessionPath))));
            return true;
        }
        if (message.member() == QStringLiteral("GetUser")) {
            connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(userPath))));
            return true;
        }
        if (message.path() == userPath && message.member() == QStringLiteral("Get")
            && arguments.value(1).toString() == QStringLiteral("Display")) {
            ++sessionAsks;
            QDBusArgument display;
            display.beginStructure();
            display << QStringLiteral("31") << QDBusObjectPath(sessionPath);
            display.endStructure();
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(display)))));
            return true;
        }
        connection.send(message.createErrorReply(
            QStringLiteral("org.freedesktop.login1.NoSuchSession"), QStringLiteral("No such session")));
        return true;
    }
    QString introspect(const QString&) const override { return {}; }
    int sessionAsks = 0;
    const QString userPath = QStringLiteral("/org/freedesktop/login1/user/_0");
};

class DesktopWakeTest : public ::testing::Test {
protected:
    DesktopWakeTest()
        : application_(argc_, argv_)
    {
        ::setenv("XDG_SESSION_ID", "1", 1);
    }
    ~DesktopWakeTest() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-logind"));
        QDBusConnection::disconnectFromBus(QStringLiteral("stranger"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-screensaver"));
        ::unsetenv("XDG_SESSION_ID");
    }

    static void pump(int milliseconds)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < until) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }
    static void emitFrom(QDBusConnection& bus, const QString& path, const QString& interface, const QString& name,
        const QVariantList& arguments)
    {
        auto signal = QDBusMessage::createSignal(path, interface, name);
        signal.setArguments(arguments);
        ASSERT_TRUE(bus.send(signal));
    }
    static QVariant properties(const QString& name, bool value)
    {
        return QVariant::fromValue(QVariantMap { { name, value } });
    }

    int argc_ = 1;
    char name_[16] = "WatchersTests";
    char* argv_[2] = { name_, nullptr };
    QCoreApplication application_;
    QDBusConnection logind_ = QDBusConnection::connectToBus(QDBusConnection::SystemBus, QStringLiteral("fake-logind"));
    QDBusConnection stranger_ = QDBusConnection::connectToBus(QDBusConnection::SystemBus, QStringLiteral("stranger"));
    QDBusConnection screenSaver_
        = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-screensaver"));
    FakeLogind manager_;
};

TEST_F(DesktopWakeTest, EachWakeUnlockActivationAndScreenSaverEndReachesTheGreeterOnceFromTheNamesOwnerOnly)
{
    ASSERT_TRUE(logind_.isConnected() && stranger_.isConnected() && screenSaver_.isConnected());
    ASSERT_TRUE(
        logind_.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), &manager_, QDBusConnection::SubPath));
    ASSERT_TRUE(logind_.registerService(login1));
    ASSERT_TRUE(screenSaver_.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    ASSERT_TRUE(screenSaver_.registerService(QStringLiteral("org.gnome.ScreenSaver")));

    std::vector<AppCore::WakeNotice> heard;
    Platform::DBusWakeNotices notices;
    notices.observe([&heard](AppCore::WakeNotice notice) { heard.push_back(notice); });
    ASSERT_TRUE(waitUntil([this] { return manager_.sessionAsks == 1; }, std::chrono::seconds(10), [] { pump(10); }));
    // The session's matches are added once GetSession has answered.
    pump(300);

    const QString manager = QStringLiteral("org.freedesktop.login1.Manager");
    const QString session = QStringLiteral("org.freedesktop.login1.Session");
    const QString propertiesChanged = QStringLiteral("PropertiesChanged");
    const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
    const QString root = QStringLiteral("/org/freedesktop/login1");
    emitFrom(logind_, root, manager, QStringLiteral("PrepareForSleep"), { true });
    emitFrom(logind_, root, manager, QStringLiteral("PrepareForSleep"), { false });
    emitFrom(stranger_, root, manager, QStringLiteral("PrepareForSleep"), { false });
    emitFrom(logind_, sessionPath, session, QStringLiteral("Lock"), {});
    emitFrom(logind_, sessionPath, session, QStringLiteral("Unlock"), {});
    emitFrom(stranger_, sessionPath, session, QStringLiteral("Unlock"), {});
    emitFrom(logind_, sessionPath, propertiesInterface, propertiesChanged,
        { session, properties("Active", false), QStringList {} });
    emitFrom(logind_, sessionPath, propertiesInterface, propertiesChanged,
        { session, properties("Active", true), QStringList {} });
    emitFrom(logind_, sessionPath, propertiesInterface, propertiesChanged,
        { session, properties("LockedHint", true), QStringList {} });
    emitFrom(logind_, sessionPath, propertiesInterface, propertiesChanged,
        { session, properties("LockedHint", false), QStringList {} });
    // The two buses deliver in no order between them: the session bus's signals go out once the
    // system bus's have arrived.
    EXPECT_TRUE(waitUntil([&] { return heard.size() >= 4; }, std::chrono::seconds(10), [] { pump(10); }));
    emitFrom(screenSaver_, QStringLiteral("/org/freedesktop/ScreenSaver"),
        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("ActiveChanged"), { true });
    emitFrom(screenSaver_, QStringLiteral("/org/freedesktop/ScreenSaver"),
        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("ActiveChanged"), { false });
    emitFrom(screenSaver_, QStringLiteral("/org/gnome/ScreenSaver"), QStringLiteral("org.gnome.ScreenSaver"),
        QStringLiteral("ActiveChanged"), { false });

    using AppCore::WakeNotice;
    const std::vector<WakeNotice> expected { WakeNotice::screensWoke, WakeNotice::screenUnlocked,
        WakeNotice::sessionActive, WakeNotice::screenUnlocked, WakeNotice::screensWoke, WakeNotice::screensWoke };
    EXPECT_TRUE(waitUntil([&] { return heard.size() >= expected.size(); }, std::chrono::seconds(10), [] { pump(10); }));
    pump(300);
    EXPECT_EQ(heard, expected);
}

TEST_F(DesktopWakeTest, WithoutASessionIdTheUsersDisplaySessionIsFollowed)
{
    ::unsetenv("XDG_SESSION_ID");
    ASSERT_TRUE(
        logind_.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), &manager_, QDBusConnection::SubPath));
    ASSERT_TRUE(logind_.registerService(login1));
    std::vector<AppCore::WakeNotice> heard;
    Platform::DBusWakeNotices notices;
    notices.observe([&heard](AppCore::WakeNotice notice) { heard.push_back(notice); });
    ASSERT_TRUE(waitUntil([this] { return manager_.sessionAsks == 1; }, std::chrono::seconds(10), [] { pump(10); }));
    pump(300);
    emitFrom(logind_, sessionPath, QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Unlock"), {});
    EXPECT_TRUE(waitUntil([&] { return !heard.empty(); }, std::chrono::seconds(10), [] { pump(10); }));
    EXPECT_EQ(heard, std::vector<AppCore::WakeNotice> { AppCore::WakeNotice::screenUnlocked });
}

using TestSupport::commandOutput;

TEST_F(DesktopWakeTest, LibdbusGdbusAndQtAllReachThePrivateSystemBus)
{
    ASSERT_NE(std::string(std::getenv("DBUS_SYSTEM_BUS_ADDRESS")).find("corvelle-services."), std::string::npos);
    const auto qt = QDBusConnection::systemBus()
                        .call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                            QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
                            QStringLiteral("GetId")))
                        .arguments()
                        .value(0)
                        .toString()
                        .toStdString();
    ASSERT_EQ(qt.size(), 32u);
    EXPECT_NE(commandOutput("dbus-send --system --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
                            "org.freedesktop.DBus.GetId 2>&1")
                  .find(qt),
        std::string::npos);
    EXPECT_NE(commandOutput("gdbus call --system --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus "
                            "--method org.freedesktop.DBus.GetId 2>&1")
                  .find(qt),
        std::string::npos);
}

TEST_F(DesktopWakeTest, HearsNothingAndFailsNothingWithoutLogindOrAScreenSaver)
{
    std::vector<AppCore::WakeNotice> heard;
    Platform::DBusWakeNotices notices;
    notices.observe([&heard](AppCore::WakeNotice notice) { heard.push_back(notice); });
    pump(300);
    emitFrom(stranger_, QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("PrepareForSleep"), { false });
    pump(300);
    EXPECT_TRUE(heard.empty());
}

// The mute watcher over the private server's default source, "vmic", during a call.
struct MuteDesk {
    MuteDesk()
    {
        hub = std::make_shared<AppCore::CharacterStateHub>(
            std::vector<std::shared_ptr<AppCore::CharacterRendering>> {
                std::make_shared<AppCore::RecordingCharacterRenderer>() },
            [] { return Support::Date::now(); });
        watcher = std::make_shared<CorvelleApp::MuteWatcher>(CorvelleApp::MuteWatcher::Dependencies {
            .hub = hub,
            .events = store,
            .isCallActive = [this] { return hub->callOn(); },
            .source = std::make_shared<Platform::PulseAudioInputMute>(),
            .mainQueue = mainQueue,
            .executor = std::make_shared<Support::ThreadPoolExecutor>(),
        });
    }
    std::size_t toggles() { return store->recentEvents(std::string("ev_mute_toggled"), 100).size(); }
    bool settle(const std::function<bool()>& condition)
    {
        return waitUntil(condition, std::chrono::seconds(10), [this] {
            mainQueue->drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
    }
    std::shared_ptr<Store::MemoryStore> store = std::make_shared<Store::MemoryStore>();
    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::shared_ptr<AppCore::CharacterStateHub> hub;
    std::shared_ptr<CorvelleApp::MuteWatcher> watcher;
};

void drainFor(MuteDesk& desk, int milliseconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < until) {
        desk.mainQueue->drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    desk.mainQueue->drain();
}

TEST(DesktopMute, DuringACallEachToggleGivesOneClaimAndOneEventAndVolumeOrAnIdleToggleGiveNothing)
{
    run("pactl set-source-mute vmic 0");
    MuteDesk desk;
    desk.watcher->start();
    ASSERT_TRUE(desk.settle([&] { return desk.watcher->lastDeviceState() == false; }));

    run("pactl set-source-mute vmic 1");
    run("pactl set-source-mute vmic 0");
    drainFor(desk, 400);
    EXPECT_EQ(desk.toggles(), 0u);
    EXPECT_FALSE(desk.hub->mutedOn());

    desk.hub->setCallActive(true);
    run("pactl set-source-mute vmic 1");
    ASSERT_TRUE(desk.settle([&] { return desk.toggles() == 1; }));
    EXPECT_TRUE(desk.hub->mutedOn());
    run("pactl set-source-volume vmic 40%");
    run("pactl set-source-volume vmic 100%");
    drainFor(desk, 400);
    EXPECT_EQ(desk.toggles(), 1u);
    run("pactl set-source-mute vmic 0");
    ASSERT_TRUE(desk.settle([&] { return desk.toggles() == 2; }));
    EXPECT_FALSE(desk.hub->mutedOn());
    const auto events = desk.store->recentEvents(std::string("ev_mute_toggled"), 100);
    for (const auto& event : events) {
        EXPECT_FALSE(event.props.at("ui_latency_ms").empty());
    }
}

TEST(DesktopMute, ASecondMicrophoneMadeTheDefaultMidCallBecomesTheBaselineAndItsNextToggleIsReported)
{
    run("pactl set-source-mute vmic 0");
    const LoadedModule feed("module-null-sink sink_name=mic2feed rate=16000 channels=1");
    const LoadedModule microphone("module-remap-source master=mic2feed.monitor source_name=vmic2");
    ASSERT_TRUE(feed.loaded() && microphone.loaded());
    run("pactl set-source-mute vmic2 1");
    MuteDesk desk;
    desk.hub->setCallActive(true);
    desk.watcher->start();
    ASSERT_TRUE(desk.settle([&] { return desk.watcher->lastDeviceState() == false; }));

    run("pactl set-default-source vmic2");
    EXPECT_TRUE(desk.settle([&] { return desk.watcher->lastDeviceState() == true; }));
    EXPECT_EQ(desk.toggles(), 0u);
    run("pactl set-source-mute vmic 1");
    run("pactl set-source-mute vmic2 0");
    EXPECT_TRUE(desk.settle([&] { return desk.toggles() == 1; }));
    drainFor(desk, 300);
    const auto events = desk.store->recentEvents(std::string("ev_mute_toggled"), 100);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].props.at("muted"), "false");

    run("pactl set-default-source vmic");
    run("pactl set-source-mute vmic 0");
}

} // namespace
