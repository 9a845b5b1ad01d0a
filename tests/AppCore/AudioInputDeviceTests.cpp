#include "AppCore/AudioInputDevice.h"

#include <gtest/gtest.h>

#include <unordered_set>

using AppCore::AudioInputDevice;

TEST(AudioInputDevice, SameUidWithAnotherNameIsTheSameDeviceButNotAnEqualValue)
{
    AudioInputDevice builtin("alsa_input.pci-0000_00_1f.3", "Built-in Audio");
    AudioInputDevice renamed("alsa_input.pci-0000_00_1f.3", "Internal Microphone");
    EXPECT_EQ(builtin.id(), renamed.id());
    EXPECT_NE(builtin, renamed);
}

TEST(AudioInputDevice, CanonicallyEqualDevicesAreEqualAndHashAlike)
{
    AudioInputDevice composed("usb-1", "Micro de Andr\u00e9");
    AudioInputDevice decomposed("usb-1", "Micro de Andre\u0301");
    EXPECT_EQ(composed, decomposed);
    EXPECT_EQ(std::hash<AudioInputDevice> {}(composed), std::hash<AudioInputDevice> {}(decomposed));

    std::unordered_set<AudioInputDevice> devices { composed, decomposed, AudioInputDevice("usb-2", "Headset") };
    EXPECT_EQ(devices.size(), 2u);
}

TEST(AudioInputDevice, HashTakesUidAndNameInOrder)
{
    std::hash<AudioInputDevice> hash;
    EXPECT_NE(hash(AudioInputDevice("a", "b")), hash(AudioInputDevice("b", "a")));
}
