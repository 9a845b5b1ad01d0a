#include <gtest/gtest.h>

#include <vector>

#include "CaptureKit/AudioInputDevices.h"
#include "CaptureKit/FakeAudioDeviceSystem.h"

using namespace CaptureKit;
using AppCore::AudioInputDevice;
using AudioInputDevices::RawDevice;

TEST(AudioInputDevices, SortsByNameIgnoringCaseThenByUID)
{
    const std::vector<RawDevice> raw { { "2", "beta", 1 }, { "3", "Alpha", 2 }, { "1", "alpha", 1 } };
    const std::vector<AudioInputDevice> expected { { "1", "alpha" }, { "3", "Alpha" }, { "2", "beta" } };
    EXPECT_EQ(AudioInputDevices::inputDevices(raw), expected);
}

TEST(AudioInputDevices, LeavesOutDevicesWithoutInputChannelsOrUID)
{
    const std::vector<RawDevice> raw {
        { "alsa_output.monitor", "Monitor of Speakers", 0 },
        { "", "Nameless", 2 },
        { "alsa_input.usb", "USB Mic", 1 },
    };
    EXPECT_EQ(
        AudioInputDevices::inputDevices(raw), (std::vector<AudioInputDevice> { { "alsa_input.usb", "USB Mic" } }));
    EXPECT_TRUE(AudioInputDevices::hasAnyInput(raw));
    EXPECT_FALSE(AudioInputDevices::hasAnyInput({ raw[0], raw[1] }));
}

TEST(AudioInputDevices, LiveSnapshotReadsTheSystem)
{
    FakeAudioDeviceSystem system;
    system.addMicrophone("mic.b", "Zeta Mic");
    system.addMicrophone("mic.a", "Array Mic");
    system.addDevice({ "sink.monitor", "Monitor", 0 });
    system.setDefaultInput("mic.b");

    const auto snapshot = AudioInputDevices::liveSnapshot(system);
    EXPECT_EQ(snapshot.devices, (std::vector<AudioInputDevice> { { "mic.a", "Array Mic" }, { "mic.b", "Zeta Mic" } }));
    EXPECT_EQ(snapshot.defaultInputName, "Zeta Mic");

    system.setDefaultInput("sink.monitor");
    EXPECT_EQ(AudioInputDevices::defaultInputName(system), std::nullopt);
}

TEST(AudioInputDevices, ObservesChangesUntilTheTokenEnds)
{
    FakeAudioDeviceSystem system;
    int calls = 0;
    {
        auto watch = AudioInputDevices::observeChanges(system, [&] { ++calls; });
        system.addMicrophone("mic", "Mic");
        system.setDefaultInput("mic");
        EXPECT_EQ(calls, 2);
    }
    system.removeDevice("mic");
    EXPECT_EQ(calls, 2);
}

TEST(FakeAudioDeviceSystem, TranslatesBetweenUIDAndDeviceID)
{
    FakeAudioDeviceSystem system;
    const auto id = system.addMicrophone("mic.usb", "USB");
    EXPECT_EQ(system.deviceID("mic.usb"), id);
    EXPECT_EQ(system.uid(id), "mic.usb");
    EXPECT_EQ(system.deviceID(""), std::nullopt);
    EXPECT_EQ(system.deviceID("gone"), std::nullopt);
    system.removeDevice("mic.usb");
    EXPECT_EQ(system.deviceID("mic.usb"), std::nullopt);
    EXPECT_EQ(system.uid(id), std::nullopt);
}
