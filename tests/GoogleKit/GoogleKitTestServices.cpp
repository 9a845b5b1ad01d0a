// The private keyring of the suites that keep the Google grant in a real Secret Service, started
// once per test process by the first of them (TestServicesEnvironment).
#include "Platform/TestServicesEnvironment.h"

namespace GoogleKitTests {

namespace {

[[maybe_unused]] ::testing::Environment* const keyring
    = ::testing::AddGlobalTestEnvironment(new PlatformTests::TestServicesEnvironment({ .name = "keyring",
        .description = "the private Secret Service",
        .suitePrefixes = { "Libsecret" },
        .requiredVariables = { "DBUS_SESSION_BUS_ADDRESS" } }));

} // namespace

} // namespace GoogleKitTests
