// The microphone's mute, from a client's request to set it (what `pactl set-source-mute` sends)
// to the companion's claim on the UI thread, through the mute watcher's own PulseAudio loop,
// beside a bare PulseAudio subscription client receiving the same change (the floor). Runs on a
// private PulseAudio server of its own (scripts/test-services).
#include <benchmark/benchmark.h>

#include <pulse/pulseaudio.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

#include "AppCore/CharacterStateHub.h"
#include "CorvelleApp/Watchers/MuteWatcher.h"
#include "FailingRuns.h"
#include "MedianCollector.h"
#include "Platform/PulseAudioConnection.h"
#include "Platform/PulseAudioInputMute.h"
#include "PrivateServices.h"
#include "Store/MemoryStore.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"

namespace {

// The UI thread of the benchmark: posted work runs when the benchmark's thread waits for it.
class WaitingMainQueue final : public Support::MainQueue {
public:
    void post(std::function<void()> work) override
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
        condition_.notify_one();
    }
    // Runs posted work until `done` holds.
    void runUntil(const std::function<bool()>& done)
    {
        while (!done()) {
            std::unique_lock lock(mutex_);
            condition_.wait(lock, [this] { return !queue_.empty(); });
            auto work = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            work();
        }
    }

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    std::deque<std::function<void()>> queue_;
};

// Sets the virtual microphone's mute as pactl does, without waiting for the answer.
class Toggler {
public:
    void set(bool muted)
    {
        const Platform::PulseAudioConnection::Lock lock(connection_);
        if (pa_operation* operation
            = pa_context_set_source_mute_by_name(connection_.context(), "vmic", muted ? 1 : 0, nullptr, nullptr)) {
            pa_operation_unref(operation);
        }
    }

private:
    Platform::PulseAudioConnection connection_ { "mute toggler", "toggler" };
};

// The floor: a bare client subscribed to source changes that reads the source's mute on each and
// signals a real change.
class BareSubscriber {
public:
    BareSubscriber()
    {
        loop_ = pa_threaded_mainloop_new();
        context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "bare mute subscriber");
        pa_context_set_state_callback(
            context_,
            [](pa_context*, void* loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0); },
            loop_);
        pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
        pa_threaded_mainloop_lock(loop_);
        pa_threaded_mainloop_start(loop_);
        while (pa_context_get_state(context_) != PA_CONTEXT_READY) {
            if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))) {
                break;
            }
            pa_threaded_mainloop_wait(loop_);
        }
        pa_context_set_subscribe_callback(context_, onEvent, this);
        pa_operation_unref(pa_context_subscribe(context_, PA_SUBSCRIPTION_MASK_SOURCE, nullptr, nullptr));
        pa_operation_unref(pa_context_get_source_info_by_name(context_, "vmic", onInfo, this));
        pa_threaded_mainloop_unlock(loop_);
    }
    ~BareSubscriber()
    {
        pa_threaded_mainloop_stop(loop_);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        pa_threaded_mainloop_free(loop_);
    }
    void waitFor(bool muted)
    {
        std::unique_lock lock(mutex_);
        condition_.wait(lock, [&] { return mute_ == muted; });
    }

private:
    static void onEvent(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index, void* self)
    {
        if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) == PA_SUBSCRIPTION_EVENT_SOURCE
            && (type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_CHANGE) {
            pa_operation_unref(pa_context_get_source_info_by_index(context, index, onInfo, self));
        }
    }
    static void onInfo(pa_context*, const pa_source_info* info, int eol, void* data)
    {
        auto& self = *static_cast<BareSubscriber*>(data);
        if (eol != 0 || info == nullptr) {
            return;
        }
        const std::lock_guard lock(self.mutex_);
        if (self.mute_ != (info->mute != 0)) {
            self.mute_ = info->mute != 0;
            self.condition_.notify_all();
        }
    }

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    std::mutex mutex_;
    std::condition_variable condition_;
    std::optional<bool> mute_;
};

struct PrivatePulse {
    PrivatePulse() { folder = startPrivateServices(CORVELLE_TEST_SERVICES_SCRIPT, "pulse"); }
    ~PrivatePulse() { stopPrivateServices(CORVELLE_TEST_SERVICES_SCRIPT, folder); }
    std::string folder;
};

PrivatePulse& pulse()
{
    static PrivatePulse services;
    return services;
}

void BM_MuteWatcherToClaimOnTheUIThread(benchmark::State& state)
{
    if (pulse().folder.empty()) {
        state.SkipWithError("the private PulseAudio server did not start");
        return;
    }
    Toggler toggler;
    toggler.set(false);
    auto mainQueue = std::make_shared<WaitingMainQueue>();
    auto hub = std::make_shared<AppCore::CharacterStateHub>(
        std::vector<std::shared_ptr<AppCore::CharacterRendering>> {
            std::make_shared<AppCore::RecordingCharacterRenderer>() },
        [] { return Support::Date::now(); });
    hub->setCallActive(true);
    auto watcher = std::make_shared<CorvelleApp::MuteWatcher>(CorvelleApp::MuteWatcher::Dependencies {
        .hub = hub,
        .events = std::make_shared<Store::MemoryStore>(),
        .isCallActive = [] { return true; },
        .source = std::make_shared<Platform::PulseAudioInputMute>(),
        .mainQueue = mainQueue,
        .executor = std::make_shared<Support::InlineExecutor>(),
    });
    watcher->start();
    mainQueue->runUntil([&] { return watcher->lastDeviceState() == false; });
    bool muted = false;
    for (auto _ : state) {
        muted = !muted;
        toggler.set(muted);
        mainQueue->runUntil([&] { return hub->mutedOn() == muted; });
    }
    toggler.set(false);
}
BENCHMARK(BM_MuteWatcherToClaimOnTheUIThread)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(9);

void BM_BareSubscriptionClientFloor(benchmark::State& state)
{
    if (pulse().folder.empty()) {
        state.SkipWithError("the private PulseAudio server did not start");
        return;
    }
    Toggler toggler;
    toggler.set(false);
    BareSubscriber subscriber;
    subscriber.waitFor(false);
    bool muted = false;
    for (auto _ : state) {
        muted = !muted;
        toggler.set(muted);
        subscriber.waitFor(muted);
    }
    toggler.set(false);
}
BENCHMARK(BM_BareSubscriptionClientFloor)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(9);

} // namespace

int main(int argc, char** argv)
{
    // The watcher's and the floor's repetitions interleave, so that both meet the same load.
    std::vector<char*> arguments(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave.data());
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    MedianCollector reporter;
    const auto ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto watcher = reporter.medians["BM_MuteWatcherToClaimOnTheUIThread"];
    const auto floor = reporter.medians["BM_BareSubscriptionClientFloor"];
    if (floor > 0) {
        std::printf("mute path / floor (medians): %.2f (goal: at most 2)\n", watcher / floor);
    }
    benchmark::Shutdown();
    return Bench::exitStatus(ran, reporter.failed);
}
