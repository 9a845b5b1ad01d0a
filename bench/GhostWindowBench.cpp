// The ghost's real window on a desktop of its own (Xvfb and openbox through scripts/test-services),
// with the compositor and without it: the process's CPU time (all threads) as a share of one core
// over 10 s of each of the ghost's states (awake and idle with the pointer still, a take's states,
// asleep at 12 frames a second), the frames it repainted and the ticks it ran a second, and the X
// DAMAGE and shape reports of its window a second, beside the X server's and the compositor's CPU
// over the same seconds. The floors, in the same run: a bare raster window of the same size and
// traits that flushes the whole window with nothing drawn, 60 and 12 times a second and as many
// times a second as the ghost repainted when idle, and an idle event loop. Each state's CPU is also
// given as a multiple of its floor ("_x_floor"): idle beside the flushes at the ghost's idle rate,
// a take beside 60 a second, asleep beside 12. The machine's load average when each repetition
// starts is reported beside.
// Goal, for the user (the "_cpu_pct" figures, a share of one core): awake and idle under 2 %,
// asleep under 1 %, and during a take, when the ghost moves at 60 frames a second, under 10 %.
#include <QApplication>
#include <QEventLoop>
#include <QPainter>
#include <QRasterWindow>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "Platform/GhostWindowTestTools.h"
#include "PrivateServices.h"
#include "ResidentMemory.h"
#include "XTestPointer.h"

#include "CharacterKit/CharacterController.h"
#include "FailingRuns.h"
#include "Platform/CompositorMonitor.h"
#include "Platform/DesktopCoordinates.h"
#include "Platform/FloatingPanels.h"
#include "Platform/QtGhostDesktop.h"
#include "Platform/QtGhostPanel.h"

namespace {

using AppCore::Activity;
using AppCore::CharacterState;
using AppCore::Mood;

constexpr double phaseSeconds = 10;

std::string readFile(const std::string& path)
{
    std::ifstream input(path);
    std::stringstream text;
    text << input.rdbuf();
    return text.str();
}

pid_t pidOf(const std::string& folder, const std::string& service)
{
    std::istringstream pids(readFile(folder + "/pids"));
    std::string name;
    pid_t pid = 0;
    std::string command;
    while (pids >> name >> pid >> command) {
        if (name == service) {
            return pid;
        }
    }
    return 0;
}

// The private desktop for the whole run; its variables become this process's.
struct Desktop {
    std::string folder;
    pid_t xServer = 0;
    Desktop()
    {
        folder = startPrivateServices(CORVELLE_TEST_SERVICES_SCRIPT, "desktop");
        xServer = pidOf(folder, "xvfb");
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    ~Desktop() { stopPrivateServices(CORVELLE_TEST_SERVICES_SCRIPT, folder); }
};

// A compositor under the running desktop while it lives.
struct Compositor {
    std::string folder;
    pid_t pid = 0;
    Compositor()
    {
        folder = startPrivateServices(CORVELLE_TEST_SERVICES_SCRIPT, "compositor");
        pid = pidOf(folder, "xcompmgr");
    }
    ~Compositor() { stopPrivateServices(CORVELLE_TEST_SERVICES_SCRIPT, folder); }
};

// Seconds of CPU (user and system) a process has used; 0 for no process.
double processSeconds(pid_t pid)
{
    if (pid <= 0) {
        return 0;
    }
    const std::string text = readFile("/proc/" + std::to_string(pid) + "/stat");
    const auto close = text.rfind(')');
    if (close == std::string::npos) {
        return 0;
    }
    // The command may hold spaces: the fields after its closing parenthesis, from the state on.
    std::istringstream rest(text.substr(close + 2));
    std::string field;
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

double loadAverage()
{
    std::istringstream text(readFile("/proc/loadavg"));
    double load = 0;
    text >> load;
    return load;
}

struct Share {
    double process = 0;
    double xServer = 0;
    double compositor = 0;
    double wall = 0;
};

// Runs the event loop for `seconds`, `each` called every 100 ms with the seconds so far; the CPU
// shares of one core used meanwhile.
Share measure(const Desktop& desktop, pid_t compositor, double seconds, const std::function<void(double)>& each)
{
    const double process0 = ownSeconds();
    const double x0 = processSeconds(desktop.xServer);
    const double compositor0 = processSeconds(compositor);
    const auto start = std::chrono::steady_clock::now();
    QTimer states;
    QObject::connect(&states, &QTimer::timeout,
        [&] { each(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()); });
    states.start(100);
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return { (ownSeconds() - process0) / wall, (processSeconds(desktop.xServer) - x0) / wall,
        (processSeconds(compositor) - compositor0) / wall, wall };
}

void wait(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Process {
    Desktop desktop;
    GhostWindowBench::XTestPointer pointer;
    int argc = 1;
    char name[20] = "GhostWindowBench";
    char* argv[2] = { name, nullptr };
    std::unique_ptr<QApplication> application = std::make_unique<QApplication>(argc, argv);
};

Process& process()
{
    static Process instance;
    return instance;
}

// The floor: a bare window of the ghost's size and traits whose whole picture, with nothing drawn
// in it, is put into the window at each repaint as the least a window that shows a picture of
// its own can do: one XPutImage of the whole window on a bare Xlib connection, no reply waited for.
class BareWindow final : public QRasterWindow {
public:
    BareWindow()
    {
        QSurfaceFormat format = QSurfaceFormat::defaultFormat();
        format.setAlphaBufferSize(8);
        setFormat(format);
        Platform::FloatingPanels::prepare(*this);
    }
    ~BareWindow() override
    {
        if (gc_ != nullptr)
            XFreeGC(display_, gc_);
        if (display_ != nullptr)
            XCloseDisplay(display_);
    }
    BareWindow(const BareWindow&) = delete;
    BareWindow& operator=(const BareWindow&) = delete;

    // The whole picture put into the window; false when the window cannot be reached.
    bool put()
    {
        if (gc_ == nullptr && !connect())
            return false;
        XPutImage(
            display_, window_, gc_, image_, 0, 0, 0, 0, static_cast<unsigned>(width_), static_cast<unsigned>(height_));
        XFlush(display_);
        ++painted;
        return true;
    }

    int painted = 0;

protected:
    void paintEvent(QPaintEvent*) override { }

private:
    bool connect()
    {
        if (display_ == nullptr)
            display_ = XOpenDisplay(nullptr);
        window_ = static_cast<::Window>(winId());
        XWindowAttributes attributes {};
        if (display_ == nullptr || XGetWindowAttributes(display_, window_, &attributes) == 0)
            return false;
        width_ = attributes.width;
        height_ = attributes.height;
        pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
        image_ = XCreateImage(display_, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, 0,
            reinterpret_cast<char*>(pixels_.data()), static_cast<unsigned>(width_), static_cast<unsigned>(height_), 32,
            width_ * 4);
        if (image_ == nullptr)
            return false;
        gc_ = XCreateGC(display_, window_, 0, nullptr);
        return true;
    }

    Display* display_ = nullptr;
    ::Window window_ = 0;
    GC gc_ = nullptr;
    XImage* image_ = nullptr;
    std::vector<std::uint32_t> pixels_;
    int width_ = 0;
    int height_ = 0;
};

void setCounters(benchmark::State& state, const std::string& phase, const Share& share)
{
    state.counters[phase + "_cpu_pct"] = share.process * 100;
    state.counters[phase + "_xserver_pct"] = share.xServer * 100;
    state.counters[phase + "_compositor_pct"] = share.compositor * 100;
}

// What the ghost's window did in a phase, a second.
struct Rates {
    double repainted = 0;
    double ticks = 0;
    double damage = 0;
    double shapes = 0;
};

void setRates(benchmark::State& state, const std::string& phase, const Rates& rates)
{
    state.counters[phase + "_repainted_fps"] = rates.repainted;
    state.counters[phase + "_ticks_per_s"] = rates.ticks;
    state.counters[phase + "_damage_per_s"] = rates.damage;
    state.counters[phase + "_shapes_per_s"] = rates.shapes;
}

// Argument 1: with the compositor; 0: without.
void BM_GhostWindow(benchmark::State& state)
{
    auto& run = process();
    const bool composited = state.range(0) != 0;
    state.counters["load1_at_start"] = loadAverage();
    std::optional<Compositor> compositor;
    if (composited) {
        compositor.emplace();
    }
    Platform::QtGhostDesktop host;
    for (int turn = 0; turn < 100 && host.compositor()->composited() != composited; ++turn) {
        wait(50);
    }
    if (host.compositor()->composited() != composited) {
        state.SkipWithError("the compositor did not come or go");
        return;
    }
    const pid_t compositorPid = compositor ? compositor->pid : 0;
    // The pointer far from the ghost, still.
    run.pointer.moveTo(5, 5);
    auto queue = std::make_shared<Support::ManualMainQueue>();
    const auto character = CharacterKit::CharacterController::create(host.desktop(queue),
        [] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); });
    host.follow(character->framePublisher());
    int ticks = 0;
    auto counting = character->framePublisher().subscribe([&](const CharacterKit::CharacterFrame&) { ++ticks; });
    for (auto _ : state) {
        character->show({ 150, 200 });
        character->render(CharacterState(Activity::peeking, Mood::neutral, 0, 0));
        wait(1500);
        const auto panel = host.panels()->newest();
        if (!panel || panel->window() == nullptr) {
            state.SkipWithError("no ghost window");
            return;
        }
        std::map<std::string, double> repaintedFps;
        std::map<std::string, double> cpu;
        const auto phase = [&](const std::string& name, const std::function<void(double)>& each) {
            PlatformTests::GhostX11::WindowReports reports(panel->window()->winId());
            const int repainted0 = panel->repaintedFrames();
            ticks = 0;
            const Share share = measure(run.desktop, compositorPid, phaseSeconds, [&](double t) {
                queue->drain();
                each(t);
            });
            const auto counts = reports.take();
            setCounters(state, name, share);
            repaintedFps[name] = (panel->repaintedFrames() - repainted0) / share.wall;
            cpu[name] = share.process;
            setRates(state, name,
                { repaintedFps[name], ticks / share.wall, counts.damage / share.wall, counts.shapes / share.wall });
        };
        phase("idle", [](double) {});
        // A take: listening with a changing level, processing, delivering, then resting awake.
        phase("take", [&](double t) {
            const double at = std::fmod(t, 5.0);
            if (at < 2.5) {
                character->render(CharacterState(Activity::listening, Mood::neutral, 0, 0.3 + 0.3 * std::sin(t * 7)));
            } else if (at < 3.5) {
                character->render(CharacterState(Activity::processing, Mood::neutral, 0, 0));
            } else if (at < 4.5) {
                character->render(CharacterState(Activity::delivering, Mood::neutral, 0, 0));
            } else {
                character->render(CharacterState(Activity::peeking, Mood::neutral, 0, 0));
            }
        });
        character->render(CharacterState(Activity::sleeping, Mood::neutral, 0, 0));
        wait(1500);
        phase("asleep", [](double) {});
        const QRect place = panel->window()->geometry();
        character->hide();

        // The floors, the same size at the same place, flushed whole at the ghost's rates.
        BareWindow bare;
        bare.setGeometry(place);
        Platform::FloatingPanels::show(bare, CharacterKit::GhostPanel::statusBarLevel);
        QTimer repaint;
        repaint.setTimerType(Qt::PreciseTimer);
        QObject::connect(&repaint, &QTimer::timeout, [&] { bare.put(); });
        // Flushed `fps` times a second for a phase; the share it used.
        const auto floorAt = [&](const std::string& name, double fps) {
            repaint.start(static_cast<int>(std::lround(1000 / fps)));
            const int painted0 = bare.painted;
            const Share share = measure(run.desktop, compositorPid, phaseSeconds, [](double) {});
            setCounters(state, name, share);
            state.counters[name + "_repainted_fps"] = (bare.painted - painted0) / share.wall;
            return share.process;
        };
        repaint.start(1000 / 60);
        wait(500);
        const double at60 = floorAt("floor_60fps", 60);
        const double at12 = floorAt("floor_12fps", 12);
        // At least one flush a second: a ghost that did not repaint at all is beside a window
        // that hardly does.
        const double atIdleRate = floorAt("floor_idle_rate", std::max(1.0, repaintedFps["idle"]));
        repaint.stop();
        state.counters["idle_x_floor"] = cpu["idle"] / atIdleRate;
        state.counters["take_x_floor"] = cpu["take"] / at60;
        state.counters["asleep_x_floor"] = cpu["asleep"] / at12;
        Platform::FloatingPanels::hide(bare);
        wait(500);
        setCounters(state, "floor_idle_loop", measure(run.desktop, compositorPid, phaseSeconds, [](double) {}));
        state.SetIterationTime(7 * phaseSeconds);
    }
}

} // namespace

// Each repetition: 30 s of the ghost, then 40 s of the floors; with the compositor (1) and without (0).
BENCHMARK(BM_GhostWindow)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);

int main(int argc, char** argv)
{
    return Bench::runSpecifiedBenchmarks(argc, argv);
}
