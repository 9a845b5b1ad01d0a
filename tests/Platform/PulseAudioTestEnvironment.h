#pragma once

#include <string>

#include <gtest/gtest.h>

namespace PlatformTests {

// A private PulseAudio server for every test of a suite whose name begins with "PulseAudio":
// started once, before the first such test, by `scripts/test-services start pulse`, and stopped
// after the last test. It sets PULSE_SERVER (and PULSE_COOKIE) for this process and the tools
// it starts, so nothing reaches the machine's own sound server. When no such test is selected
// the server is not started. A server that does not come up fails the run; it is never skipped.
//
// The server has a speaker null sink "spk" (default sink), a null sink "micfeed", and the
// virtual microphone "vmic" ("VirtualMic") remapped from "micfeed.monitor" (default source):
// playing into "micfeed" is speaking into "vmic".
class PulseAudioTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

private:
    std::string folder_;
};

} // namespace PlatformTests
