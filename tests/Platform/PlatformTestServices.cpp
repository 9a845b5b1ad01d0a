// The private services of the desktop suites, each started once per test process by the first of
// its suites (TestServicesEnvironment).
#include "Platform/TestServicesEnvironment.h"

namespace PlatformTests {

namespace {

[[maybe_unused]] ::testing::Environment* const pulseAudio
    = ::testing::AddGlobalTestEnvironment(new TestServicesEnvironment({ .name = "pulse",
        .description = "the private PulseAudio server",
        .suitePrefixes = { "PulseAudio" },
        .requiredVariables = { "PULSE_SERVER" } }));

[[maybe_unused]] ::testing::Environment* const keyring
    = ::testing::AddGlobalTestEnvironment(new TestServicesEnvironment({ .name = "keyring",
        .description = "the private Secret Service",
        .suitePrefixes = { "Libsecret" },
        .requiredVariables = { "DBUS_SESSION_BUS_ADDRESS" } }));

// Clients find the accessibility bus through the session bus (Qt ignores its windows when
// AT_SPI_BUS_ADDRESS names it); LC_ALL=C would make non-ASCII typing type nothing.
[[maybe_unused]] ::testing::Environment* const desktop
    = ::testing::AddGlobalTestEnvironment(new TestServicesEnvironment({ .name = "desktop",
        .description = "the private desktop",
        .suitePrefixes = { "Atspi", "XTest", "X11", "QtPasteboard", "DesktopInsertion", "DesktopClosedApplication",
            "DesktopTalkKeys", "PortalReducedMotion", "PortalColorScheme" },
        .requiredVariables = { "DISPLAY", "DBUS_SESSION_BUS_ADDRESS" },
        .variablesToClear = { "LC_ALL", "AT_SPI_BUS_ADDRESS" } }));

} // namespace

} // namespace PlatformTests
