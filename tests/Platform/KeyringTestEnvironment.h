#pragma once

#include <string>

#include <gtest/gtest.h>

namespace PlatformTests {

// A private D-Bus session bus with gnome-keyring's Secret Service for every test of a suite
// whose name begins with "Libsecret": started once, before the first such test, by
// `scripts/test-services start keyring`, and stopped after the last. It points
// DBUS_SESSION_BUS_ADDRESS of this process at that bus, so no test touches the user's own
// keyring. Not started when no such test is selected; a service that does not come up fails
// the run, it is never skipped.
class KeyringTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

private:
    std::string folder_;
};

} // namespace PlatformTests
