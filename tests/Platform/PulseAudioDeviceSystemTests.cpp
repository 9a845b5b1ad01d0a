#include "Platform/PulseAudioDeviceSystem.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include <gtest/gtest.h>

#include "Platform/PulseAudioLibrary.h"
#include "Platform/PulseAudioTestTools.h"

using namespace std::chrono_literals;
using CaptureKit::AudioInputDevices::RawDevice;
using Platform::PulseAudioDeviceSystem;
using namespace PlatformTests;

namespace {

bool lists(const std::vector<RawDevice>& devices, const std::string& uid)
{
    return std::any_of(devices.begin(), devices.end(), [&](const RawDevice& device) { return device.uid == uid; });
}

} // namespace

// libpulse is loaded at the first connection: the table binds every function the connections
// call, or nothing at all.
TEST(PulseAudioLibrary, BindsEveryFunctionOfLibpulseOrIsNotLoaded)
{
    const auto library = Platform::PulseAudioLibrary::open("libpulse.so.0");
    ASSERT_NE(library, nullptr);
    // The table is function pointers only: none of them is left unbound.
    static_assert(sizeof(Platform::PulseAudioLibrary) % sizeof(void (*)()) == 0);
    const auto* functions = reinterpret_cast<void (*const*)()>(library.get());
    for (std::size_t index = 0; index < sizeof(Platform::PulseAudioLibrary) / sizeof(void (*)()); ++index) {
        EXPECT_NE(functions[index], nullptr) << "function " << index;
    }
    EXPECT_STREQ(library->strerror(PA_ERR_TIMEOUT), "Timeout");
    pa_sample_spec spec { PA_SAMPLE_FLOAT32LE, 48000, 2 };
    EXPECT_EQ(library->frame_size(&spec), 8U);
    // The program's own table is the same library.
    ASSERT_NE(Platform::PulseAudioLibrary::load(), nullptr);
    EXPECT_EQ(Platform::pulse().strerror, library->strerror);

    EXPECT_EQ(Platform::PulseAudioLibrary::open("libcorvelle-no-such-library.so.0"), nullptr);
    // A library that loads but is not libpulse lacks the functions.
    EXPECT_EQ(Platform::PulseAudioLibrary::open("libm.so.6"), nullptr);
}

TEST(PulseAudioDeviceSystem, ListsTheMicrophonesButNoMonitorOfASink)
{
    PulseAudioDeviceSystem devices;
    const auto raw = devices.rawDevices();
    EXPECT_NE(std::find(raw.begin(), raw.end(), RawDevice("vmic", "VirtualMic", 1)), raw.end());
    EXPECT_FALSE(lists(raw, "spk.monitor"));
    EXPECT_FALSE(lists(raw, "micfeed.monitor"));
    EXPECT_EQ(devices.defaultInputName(), "VirtualMic");

    const auto vmic = devices.deviceID("vmic");
    ASSERT_TRUE(vmic.has_value());
    EXPECT_EQ(devices.uid(*vmic), "vmic");
    EXPECT_EQ(devices.deviceID("micfeed.monitor"), std::nullopt);
    EXPECT_EQ(devices.deviceID(""), std::nullopt);
    EXPECT_EQ(devices.deviceID("no-such-source"), std::nullopt);
    EXPECT_EQ(devices.uid(987654), std::nullopt);
}

TEST(PulseAudioDeviceSystem, TellsTheWatcherWhenAMicrophoneComesAndGoes)
{
    PulseAudioDeviceSystem devices;
    std::mutex mutex;
    std::condition_variable changed;
    int changes = 0;
    auto waitForChange = [&] {
        std::unique_lock lock(mutex);
        const bool seen = changed.wait_for(lock, 3s, [&] { return changes > 0; });
        changes = 0;
        return seen;
    };
    auto watch = devices.observeChanges([&] {
        std::lock_guard lock(mutex);
        ++changes;
        changed.notify_all();
    });

    const int module = loadModule("module-remap-source master=micfeed.monitor source_name=vextra "
                                  "source_properties=device.description=ExtraMic");
    EXPECT_TRUE(waitForChange());
    const auto withExtra = devices.rawDevices();
    unloadModule(module);
    EXPECT_TRUE(waitForChange());
    const auto withoutExtra = devices.rawDevices();
    watch.cancel();

    EXPECT_NE(std::find(withExtra.begin(), withExtra.end(), RawDevice("vextra", "ExtraMic", 1)), withExtra.end());
    EXPECT_FALSE(lists(withoutExtra, "vextra"));
}
