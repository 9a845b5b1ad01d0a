#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CaptureKit/FakeAudioDeviceSystem.h"
#include "CaptureKit/FakeMicEngineBuilder.h"
#include "CaptureKit/MicCapture.h"
#include "CaptureKit/VAD.h"
#include "CaptureKit/WAV.h"
#include "SignalGenerators.h"
#include "Support/Log.h"

using namespace CaptureKit;
using namespace std::chrono_literals;

namespace {

// Counts calls and lets a test wait for them (thread-safe).
class Counter {
public:
    void hit()
    {
        std::lock_guard lock(mutex_);
        ++count_;
        changed_.notify_all();
    }
    void waitFor(int count)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return count_ >= count; });
    }
    int count()
    {
        std::lock_guard lock(mutex_);
        return count_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0;
};

class Chunks {
public:
    AudioCapturing::ChunkHandler handler()
    {
        return [this](const AudioChunk& chunk) {
            std::lock_guard lock(mutex_);
            chunks_.push_back(chunk);
        };
    }
    std::vector<AudioChunk> all()
    {
        std::lock_guard lock(mutex_);
        return chunks_;
    }

private:
    std::mutex mutex_;
    std::vector<AudioChunk> chunks_;
};

struct MicCaptureFixture : ::testing::Test {
    std::shared_ptr<MicCapture> make(bool accumulate = true, std::size_t maxTakeSamples = WAV::maxPCMBytes / 2)
    {
        auto platform = MicCapture::Platform::over(devices, engines->factory(), clock);
        platform.maxTakeSamples = maxTakeSamples;
        auto mic = MicCapture::create({
            .mode = accumulate ? CaptureMode::dictation : CaptureMode::call,
            .accumulate = accumulate,
            .platform = std::move(platform),
        });
        mic->setOnFallback([this](const std::string& message) {
            {
                std::lock_guard lock(mutex);
                fallbackMessages.push_back(message);
            }
        });
        mic->setOnDeviceLost([this] { deviceLost.hit(); });
        return mic;
    }

    std::vector<std::string> fallbacks()
    {
        std::lock_guard lock(mutex);
        return fallbackMessages;
    }

    // Starts on another thread, as a caller whose start hangs would.
    std::thread startInBackground(MicCapture& mic, std::optional<MicCaptureError>& error)
    {
        return std::thread([&mic, &error, this] {
            try {
                mic.start(chunks.handler());
            } catch (const MicCaptureError& e) {
                error = e;
            }
        });
    }

    Support::Log::Capture log;
    std::shared_ptr<Support::ManualClock> clock = std::make_shared<Support::ManualClock>();
    std::shared_ptr<FakeAudioDeviceSystem> devices = std::make_shared<FakeAudioDeviceSystem>();
    std::shared_ptr<FakeMicEngineFactory> engines = FakeMicEngineFactory::create();
    Chunks chunks;
    Counter deviceLost;
    std::mutex mutex;
    std::vector<std::string> fallbackMessages;
};

Bytes pcmOf(const std::vector<std::vector<float>>& buffers)
{
    Bytes pcm;
    for (const auto& buffer : buffers) {
        PCM16::append(pcm, buffer);
    }
    return pcm;
}

} // namespace

TEST_F(MicCaptureFixture, StopWithoutAStartReturnsNothingAndDescribesAnIdleSource)
{
    auto mic = make();
    EXPECT_EQ(mic->stop(), (CaptureResult { {}, 0.9 }));
    EXPECT_EQ(mic->captureDiag(), "frames=0 trimmed=0 rate=8000 engine=n lost=n");
    EXPECT_EQ(mic->bytesPerSecond(), 16000);
    EXPECT_EQ(engines->builderCount(), 0U);
}

TEST_F(MicCaptureFixture, StreamsChunksAtTheDeviceRateAndStopReturnsTheTrimmedTake)
{
    engines->setDefaultScript({ .sampleRate = 44100 });
    auto mic = make();
    mic->start(chunks.handler());
    auto engine = engines->waitForBuilder(0);
    EXPECT_TRUE(engine->isRunning());
    EXPECT_TRUE(engine->isWatching());
    EXPECT_EQ(engine->boundDeviceID(), std::nullopt);
    EXPECT_EQ(mic->bytesPerSecond(), 88200);

    // Silence, a spoken stretch with a pause inside, silence.
    std::vector<std::vector<float>> voiced;
    std::size_t offset = 0;
    auto speak = [&](int buffers) {
        for (int i = 0; i < buffers; ++i, offset += 1024) {
            voiced.push_back(Testing::tone(300, 0.4, 44100, 1024, offset));
            EXPECT_TRUE(engine->emit(voiced.back()));
        }
    };
    engine->emitSilence(5);
    speak(6);
    engine->emitSilence(2);
    voiced.push_back(std::vector<float>(1024, 0.0F));
    voiced.push_back(std::vector<float>(1024, 0.0F));
    speak(4);
    engine->emitSilence(7);

    const auto received = chunks.all();
    ASSERT_EQ(received.size(), 24U);
    EXPECT_EQ(received[0], AudioChunk(Bytes(2048, 0), 0.0));
    EXPECT_EQ(received[5], AudioChunk::fromCaptureBuffer(voiced[0]));

    const auto take = mic->stop();
    const auto contents = WAV::read(take.audio);
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->sampleRate, 44100U);
    EXPECT_EQ(contents->pcm, pcmOf(voiced));
    EXPECT_EQ(take.audio.size(), 44 + 12U * 2048U);
    // 0.283 RMS speech over a floor that 14 silent buffers pulled to about 0.00024: over 60 dB.
    EXPECT_EQ(take.snrEstimate, 1.0);
    EXPECT_EQ(mic->captureDiag(), "frames=24 trimmed=12 rate=44100 engine=y lost=n");

    engine->waitUntilTornDown();
    EXPECT_FALSE(engine->emitSilence(1));
    EXPECT_EQ(chunks.all().size(), 24U);
    EXPECT_EQ(mic->bytesPerSecond(), 88200);
}

TEST_F(MicCaptureFixture, ATakeOfSilenceAndTheCallInstanceReturnNoAudio)
{
    auto dictation = make();
    dictation->start({});
    engines->waitForBuilder(0)->emitNoise(0.005, 20);
    EXPECT_EQ(dictation->stop(), (CaptureResult { {}, 0.9 }));
    EXPECT_EQ(dictation->captureDiag(), "frames=20 trimmed=0 rate=48000 engine=y lost=n");

    auto call = make(false);
    call->start(chunks.handler());
    auto engine = engines->waitForBuilder(1);
    EXPECT_EQ(engine->emitTone(440, 0.5, 10), 10);
    EXPECT_EQ(chunks.all().size(), 10U);
    EXPECT_EQ(call->stop(), (CaptureResult { {}, 0.9 }));
    EXPECT_EQ(call->mode(), CaptureMode::call);
    EXPECT_EQ(call->captureDiag(), "frames=0 trimmed=0 rate=48000 engine=y lost=n");
}

TEST_F(MicCaptureFixture, AStartThatMissesTheDeadlineFailsAndItsLateEngineIsTornDown)
{
    engines->enqueueScript({ .holdStart = true });
    auto mic = make();
    std::optional<MicCaptureError> error;
    auto caller = startInBackground(*mic, error);
    auto hung = engines->waitForBuilder(0);
    hung->waitUntilStartHeld();

    clock->advance(3999ms);
    EXPECT_EQ(log.count("build timeout"), 0U);
    clock->advance(1ms);
    caller.join();
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, MicCaptureError::deviceTimeout());
    EXPECT_EQ(error->userMessage(), "Couldn't grab the microphone \u2014 check your input device.");
    EXPECT_EQ(log.count("Corvelle mic: build timeout gen=1 deadline=4.0s \u2014 attempt abandoned"), 1U);

    hung->releaseStart();
    hung->waitUntilTornDown();
    EXPECT_TRUE(log.contains("Corvelle mic: late build gen=1 \u2014 tearing down abandoned engine"));
    EXPECT_FALSE(hung->emitTone(440, 0.5, 1));
    EXPECT_TRUE(chunks.all().empty());

    // The next start is an attempt of its own and is not held up.
    mic->start(chunks.handler());
    auto fresh = engines->waitForBuilder(1);
    EXPECT_EQ(fresh->emitTone(440, 0.5, 2), 2);
    EXPECT_EQ(chunks.all().size(), 2U);
    EXPECT_EQ(log.count("build timeout"), 1U);
}

TEST_F(MicCaptureFixture, AFailedBringUpFailsTheStartWithItsReason)
{
    struct Case {
        FakeMicEngineBuilder::Script script;
        std::string reason;
    };
    const std::vector<Case> cases {
        { { .startError = AudioSystemError("pulse", 6) }, "pulse:6" },
        { { .createError = AudioSystemError("pulse", 1) }, "pulse:1" },
        { { .noInputNode = true }, "no-input-node" },
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        engines->enqueueScript(cases[i].script);
        auto mic = make();
        try {
            mic->start(chunks.handler());
            ADD_FAILURE() << cases[i].reason;
        } catch (const MicCaptureError& error) {
            EXPECT_EQ(error, MicCaptureError::engineStartFailed(cases[i].reason));
        }
        EXPECT_TRUE(log.contains("Corvelle mic: build failed gen=1 err=" + cases[i].reason));
        EXPECT_GE(engines->waitForBuilder(i)->teardownCount(), 1) << cases[i].reason;
    }
}

TEST_F(MicCaptureFixture, StartAsyncAnswersLikeStart)
{
    auto mic = make();
    mic->startAsync(chunks.handler());
    EXPECT_EQ(engines->waitForBuilder(0)->emitTone(440, 0.5, 1), 1);
    mic->stop();

    engines->enqueueScript({ .startError = AudioSystemError("pulse", 3) });
    EXPECT_THROW(mic->startAsync({}), MicCaptureError);
}

TEST_F(MicCaptureFixture, AStopDuringTheAttemptTearsTheEngineDownOnAdoption)
{
    engines->enqueueScript({ .holdStart = true });
    auto mic = make();
    std::optional<MicCaptureError> error;
    auto caller = startInBackground(*mic, error);
    auto engine = engines->waitForBuilder(0);
    engine->waitUntilStartHeld();

    EXPECT_EQ(mic->stop(), (CaptureResult { {}, 0.9 }));
    engine->releaseStart();
    caller.join();
    EXPECT_FALSE(error);
    engine->waitUntilTornDown();
    EXPECT_FALSE(engine->emitTone(440, 0.5, 1));
    EXPECT_TRUE(chunks.all().empty());
}

TEST_F(MicCaptureFixture, BindsTheChosenDeviceAndFallsBackToTheDefaultWhenItIsMissing)
{
    const auto usb = devices->addMicrophone("alsa_input.usb-mic", "USB Mic");
    auto mic = make();
    std::optional<std::string> chosen = "alsa_input.usb-mic";
    mic->setSelectedDeviceUID([&] { return chosen; });

    mic->start({});
    EXPECT_EQ(engines->waitForBuilder(0)->boundDeviceID(), usb);
    mic->stop();
    EXPECT_TRUE(fallbacks().empty());

    chosen = "";
    mic->start({});
    EXPECT_EQ(engines->waitForBuilder(1)->boundDeviceID(), std::nullopt);
    mic->stop();
    EXPECT_TRUE(fallbacks().empty());

    chosen = "alsa_input.unplugged";
    mic->setPreferredDeviceUID([&] { return chosen; });
    mic->start({});
    mic->stop();
    mic->start({});
    mic->stop();
    EXPECT_EQ(engines->waitForBuilder(3)->boundDeviceID(), std::nullopt);
    EXPECT_EQ(
        fallbacks(), (std::vector<std::string>(2, "Your mic went missing \u2014 using the computer's microphone.")));
    EXPECT_EQ(log.count("Corvelle mic: selected device unresolved gen=3 \u2014 system default"), 1U);
    EXPECT_EQ(log.count("selected device unresolved"), 2U);
}

TEST_F(MicCaptureFixture, ABindingThatSlipsIsRebuiltOnce)
{
    const auto usb = devices->addMicrophone("mic.usb", "USB");
    engines->setDefaultScript({ .landsOn = usb + 100 });
    auto mic = make();
    mic->setSelectedDeviceUID([] { return std::optional<std::string>("mic.usb"); });
    mic->start(chunks.handler());

    EXPECT_EQ(log.count("Corvelle mic: input bind slipped gen=1 \u2014 one rebuild"), 1U);
    ASSERT_EQ(engines->builderCount(), 2U);
    EXPECT_EQ(engines->waitForBuilder(0)->teardownCount(), 1);
    // The second engine is kept wherever it landed.
    auto second = engines->waitForBuilder(1);
    EXPECT_TRUE(second->isRunning());
    EXPECT_EQ(second->emitTone(440, 0.5, 1), 1);
    EXPECT_EQ(chunks.all().size(), 1U);
}

TEST_F(MicCaptureFixture, AVanishedDeviceEndsTheCaptureCleanlyAndKeepsTheAudioSoFar)
{
    devices->addMicrophone("mic.usb", "USB");
    auto mic = make();
    mic->setSelectedDeviceUID([] { return std::optional<std::string>("mic.usb"); });
    mic->start(chunks.handler());
    auto engine = engines->waitForBuilder(0);
    EXPECT_EQ(engine->emitTone(440, 0.5, 3), 3);

    devices->removeDevice("mic.usb");
    engine->simulateDeviceLoss();
    deviceLost.waitFor(1);
    EXPECT_TRUE(log.contains("Corvelle mic: input lost mid-capture gen=1 bound=uid \u2014 stopping cleanly"));
    engine->waitUntilTornDown();
    EXPECT_EQ(engine->startCount(), 1); // no restart on a device that is gone
    EXPECT_FALSE(engine->emitTone(440, 0.5, 1));

    const auto take = mic->stop();
    const auto contents = WAV::read(take.audio);
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->pcm.size(), 3U * 2048U);
    EXPECT_EQ(mic->captureDiag(), "frames=3 trimmed=3 rate=48000 engine=n lost=y");

    // The next start clears the loss.
    devices->addMicrophone("mic.usb", "USB");
    mic->start({});
    mic->stop();
    EXPECT_EQ(mic->captureDiag(), "frames=0 trimmed=0 rate=48000 engine=y lost=n");
}

TEST_F(MicCaptureFixture, RouteChangesRestartTheEngineFiveTimesThenGiveUp)
{
    auto mic = make();
    mic->start(chunks.handler());
    auto engine = engines->waitForBuilder(0);

    for (int attempt = 1; attempt <= 5; ++attempt) {
        engine->simulateRouteChange();
        engine->waitUntilStarts(attempt + 1);
    }
    EXPECT_TRUE(engine->isRunning());
    EXPECT_EQ(engine->emitTone(440, 0.5, 1), 1);
    EXPECT_EQ(deviceLost.count(), 0);

    engine->simulateRouteChange();
    deviceLost.waitFor(1);
    engine->waitUntilTornDown();
    for (int attempt = 1; attempt <= 5; ++attempt) {
        EXPECT_EQ(log.count("Corvelle mic: path=route-restart gen=1 attempt=" + std::to_string(attempt)), 1U);
    }
    EXPECT_EQ(log.count("Corvelle mic: path=restart-exhausted gen=1 attempts=6"), 1U);
    EXPECT_EQ(engine->startCount(), 6);
    mic->stop();
    EXPECT_EQ(mic->captureDiag(), "frames=1 trimmed=1 rate=48000 engine=n lost=y");
}

TEST_F(MicCaptureFixture, AChangeWhileTheEngineRunsOnTheBoundDeviceNeedsNothing)
{
    // The presence check doubles as a gate, so the test knows where each change's handling is.
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        int entered = 0;
        int released = 0;
    };
    auto gate = std::make_shared<Gate>();
    devices->addMicrophone("mic.usb", "USB");
    auto platform = MicCapture::Platform::over(devices, engines->factory(), clock);
    platform.presentInputUIDs = [gate] {
        std::unique_lock lock(gate->mutex);
        const int ticket = ++gate->entered;
        gate->changed.notify_all();
        gate->changed.wait(lock, [&] { return gate->released >= ticket; });
        return std::vector<std::string> { "mic.usb" };
    };
    auto waitEntered = [gate](int count) {
        std::unique_lock lock(gate->mutex);
        gate->changed.wait(lock, [&] { return gate->entered >= count; });
    };
    auto release = [gate] {
        std::lock_guard lock(gate->mutex);
        ++gate->released;
        gate->changed.notify_all();
    };
    auto mic
        = MicCapture::create({ .mode = CaptureMode::dictation, .accumulate = true, .platform = std::move(platform) });
    mic->setSelectedDeviceUID([] { return std::optional<std::string>("mic.usb"); });
    mic->start({});
    auto engine = engines->waitForBuilder(0);

    // The engine's state is read before the presence check, so the route change below cannot
    // leak into the handling of the default change.
    engine->simulateDefaultChange();
    waitEntered(1);
    engine->simulateRouteChange();
    release();
    waitEntered(2); // the first change has been handled: it restarted nothing
    EXPECT_EQ(engine->startCount(), 1);
    release();
    engine->waitUntilStarts(2);
    mic->stop();
    // The teardown runs on the attempt's queue after the restart's handling, log line included.
    engine->waitUntilTornDown();
    EXPECT_EQ(log.count("path=route-restart gen=1 attempt=1"), 1U);
}

TEST_F(MicCaptureFixture, ARestartThatFailsMarksTheDeviceLost)
{
    engines->setDefaultScript({ .restartError = AudioSystemError("pulse", 5) });
    auto mic = make();
    mic->start({});
    auto engine = engines->waitForBuilder(0);
    engine->simulateRouteChange();
    deviceLost.waitFor(1);
    engine->waitUntilTornDown();
    EXPECT_EQ(log.count("Corvelle mic: path=restart-failed gen=1 attempt=1"), 1U);
}

TEST_F(MicCaptureFixture, ARouteChangeAfterTheStopChangesNothing)
{
    auto mic = make();
    mic->start({});
    auto engine = engines->waitForBuilder(0);
    mic->stop();
    engine->waitUntilTornDown();
    engine->simulateRouteChange();
    EXPECT_EQ(engine->startCount(), 1);
    EXPECT_EQ(deviceLost.count(), 0);
}

TEST_F(MicCaptureFixture, ATakeLongerThanTheLongestWAVStopsGrowingButKeepsStreaming)
{
    auto mic = make(true, 2048);
    mic->start(chunks.handler());
    auto engine = engines->waitForBuilder(0);
    EXPECT_EQ(engine->emitTone(440, 0.5, 4), 4);
    EXPECT_EQ(chunks.all().size(), 4U);
    EXPECT_EQ(log.count("Corvelle mic: take reached the longest WAV length gen=1 samples=2048"), 1U);

    const auto take = mic->stop();
    EXPECT_EQ(take.audio.size(), 44U + 2U * 2048U);
    EXPECT_EQ(mic->captureDiag(), "frames=2 trimmed=2 rate=48000 engine=y lost=n");

    // The next take starts with room again.
    mic->start({});
    EXPECT_EQ(engines->waitForBuilder(1)->emitTone(440, 0.5, 2), 2);
    EXPECT_EQ(mic->stop().audio.size(), 44U + 2U * 2048U);
    EXPECT_EQ(log.count("take reached the longest WAV length"), 1U);
}

TEST_F(MicCaptureFixture, EveryEngineEndsInATeardown)
{
    auto mic = make();
    mic->start({});
    auto first = engines->waitForBuilder(0);
    // A start without a stop replaces the engine still live.
    mic->start({});
    first->waitUntilTornDown();
    auto second = engines->waitForBuilder(1);
    EXPECT_TRUE(second->isRunning());

    mic.reset();
    second->waitUntilTornDown();
    EXPECT_FALSE(second->isRunning());
}
