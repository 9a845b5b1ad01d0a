// The ghost's real window on a desktop of its own (Xvfb, openbox and the compositor, started
// through scripts/test-services): the process's CPU time (all threads) over 10 s of the ghost
// animating at the screen's rate (60 a second on Xvfb) with the pointer moving over it and a take's
// states, and over 10 s asleep at 12 a second (the pointer still), each as a share of one core, beside the X server's
// and the compositor's CPU over the same seconds; the resident memory before the first ghost window and after those 20
// s, in the same process. The floor, in the same run: a bare raster window of the same size, repainted at the same
// rates with nothing drawn, the pointer moving over it the same way. The pointer moves through XTest, as a mouse
// moves it.
#include <QApplication>
#include <QEventLoop>
#include <QPainter>
#include <QRasterWindow>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "PrivateServices.h"
#include "ResidentMemory.h"
#include "XTestPointer.h"

#include "CharacterKit/CharacterController.h"
#include "Platform/DesktopCoordinates.h"
#include "Platform/FloatingPanels.h"
#include "Platform/QtGhostDesktop.h"

namespace {

using AppCore::Activity;
using AppCore::CharacterState;
using AppCore::Mood;

std::string readFile(const std::string& path)
{
    std::ifstream input(path);
    std::stringstream text;
    text << input.rdbuf();
    return text.str();
}

// The private desktop with the compositor for the whole run; its variables become this process's.
struct Desktop {
    std::string folder;
    pid_t xServer = 0;
    pid_t compositor = 0;
    Desktop()
    {
        folder = startPrivateServices(CORVELLE_TEST_SERVICES_SCRIPT, "desktop compositor");
        std::istringstream pids(readFile(folder + "/pids"));
        std::string name;
        pid_t pid = 0;
        std::string command;
        while (pids >> name >> pid >> command) {
            xServer = name == "xvfb" ? pid : xServer;
            compositor = name == "xcompmgr" ? pid : compositor;
        }
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    ~Desktop() { stopPrivateServices(CORVELLE_TEST_SERVICES_SCRIPT, folder); }
};

// Seconds of CPU (user and system) a process has used.
double processSeconds(pid_t pid)
{
    std::istringstream stat(readFile("/proc/" + std::to_string(pid) + "/stat"));
    std::string field;
    // The command may hold spaces: skip to its closing parenthesis.
    std::string text = stat.str();
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    for (int index = 3; index <= 13; ++index) {
        rest >> field;
    }
    double user = 0;
    double system = 0;
    rest >> user >> system;
    return (user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double ownSeconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& value) { return value.tv_sec + value.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Share {
    double process = 0;
    double xServer = 0;
    double compositor = 0;
};

// Runs the event loop for `seconds`, with the pointer circling over `centre` (screen pixels) when
// there is one, and `each` called every 100 ms; the CPU shares of one core used meanwhile.
Share measure(const Desktop& desktop, GhostWindowBench::XTestPointer& device, double seconds,
    std::optional<QPoint> centre, const std::function<void(double)>& each)
{
    const double process0 = ownSeconds();
    const double x0 = processSeconds(desktop.xServer);
    const double compositor0 = processSeconds(desktop.compositor);
    const auto start = std::chrono::steady_clock::now();
    QTimer pointer;
    pointer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pointer, &QTimer::timeout, [&] {
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const QPoint at
            = *centre + QPoint(int(std::lround(60 * std::cos(t * 2))), int(std::lround(80 * std::sin(t * 3))));
        device.moveTo(at.x(), at.y());
    });
    if (centre) {
        pointer.start(16);
    }
    QTimer states;
    QObject::connect(&states, &QTimer::timeout,
        [&] { each(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()); });
    states.start(100);
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return { (ownSeconds() - process0) / wall, (processSeconds(desktop.xServer) - x0) / wall,
        (processSeconds(desktop.compositor) - compositor0) / wall };
}

struct Process {
    Desktop desktop;
    GhostWindowBench::XTestPointer pointer;
    int argc = 1;
    char name[20] = "GhostWindowBench";
    char* argv[2] = { name, nullptr };
    std::unique_ptr<QApplication> application = std::make_unique<QApplication>(argc, argv);
    double residentBeforeGhost = residentMB();
};

Process& process()
{
    static Process instance;
    return instance;
}

// The floor: a bare window of the ghost's size and traits, asked to repaint `rate` times a second,
// drawing nothing.
class BareWindow final : public QRasterWindow {
public:
    BareWindow()
    {
        QSurfaceFormat format = QSurfaceFormat::defaultFormat();
        format.setAlphaBufferSize(8);
        setFormat(format);
        Platform::FloatingPanels::prepare(*this);
    }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

void setCounters(benchmark::State& state, const std::string& phase, const Share& share)
{
    state.counters[phase + "_cpu_pct"] = share.process * 100;
    state.counters[phase + "_xserver_pct"] = share.xServer * 100;
    state.counters[phase + "_compositor_pct"] = share.compositor * 100;
}

void BM_GhostWindow(benchmark::State& state)
{
    auto& run = process();
    Platform::QtGhostDesktop host;
    auto queue = std::make_shared<Support::ManualMainQueue>();
    const auto character = CharacterKit::CharacterController::create(host.desktop(queue),
        [] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); });
    host.follow(character->framePublisher());
    for (auto _ : state) {
        character->show({ 150, 200 });
        QEventLoop settle;
        QTimer::singleShot(1000, &settle, &QEventLoop::quit);
        settle.exec();
        const auto centre
            = Platform::DesktopCoordinates::current().toScreen(*character->panelFrame()).toRect().center();
        // A take: listening with a changing level, processing, delivering, then resting awake.
        const auto awake = measure(run.desktop, run.pointer, 10, centre, [&](double t) {
            queue->drain();
            const double phase = std::fmod(t, 5.0);
            if (phase < 2.5) {
                character->render(CharacterState(Activity::listening, Mood::neutral, 0, 0.3 + 0.3 * std::sin(t * 7)));
            } else if (phase < 3.5) {
                character->render(CharacterState(Activity::processing, Mood::neutral, 0, 0));
            } else if (phase < 4.5) {
                character->render(CharacterState(Activity::delivering, Mood::neutral, 0, 0));
            } else {
                character->render(CharacterState(Activity::peeking, Mood::neutral, 0, 0));
            }
        });
        character->render(CharacterState(Activity::sleeping, Mood::neutral, 0, 0));
        QTimer::singleShot(1000, &settle, &QEventLoop::quit);
        settle.exec();
        const auto asleep = measure(run.desktop, run.pointer, 10, std::nullopt, [&](double) { queue->drain(); });
        state.counters["rss_added_MB"] = residentMB() - run.residentBeforeGhost;
        character->hide();

        // The floor, the same size at the same place and rates.
        BareWindow bare;
        bare.setGeometry(QRect(centre - QPoint(75, 100), QSize(150, 200)));
        Platform::FloatingPanels::show(bare, CharacterKit::GhostPanel::statusBarLevel);
        QTimer repaint;
        repaint.setTimerType(Qt::PreciseTimer);
        QObject::connect(&repaint, &QTimer::timeout, [&] { bare.update(); });
        repaint.start(1000 / 60);
        const auto floorAwake = measure(run.desktop, run.pointer, 10, centre, [](double) {});
        repaint.start(1000 / 12);
        const auto floorAsleep = measure(run.desktop, run.pointer, 10, std::nullopt, [](double) {});
        Platform::FloatingPanels::hide(bare);

        setCounters(state, "awake", awake);
        setCounters(state, "asleep", asleep);
        setCounters(state, "floor_awake", floorAwake);
        setCounters(state, "floor_asleep", floorAsleep);
        state.counters["rss_before_MB"] = run.residentBeforeGhost;
        state.SetIterationTime(20);
    }
}

} // namespace

// Each repetition: 20 s of the ghost, then 20 s of the floor.
BENCHMARK(BM_GhostWindow)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);
