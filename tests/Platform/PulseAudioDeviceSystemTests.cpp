#include "Platform/PulseAudioDeviceSystem.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include <gtest/gtest.h>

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
