#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace PlatformTests {

// A private system service for the suites that need it, started once before the first of their
// tests by `scripts/test-services start <service>` and stopped after the last. The `export`
// lines the script prints become this process's environment (and that of what it starts).
// Nothing starts when none of those suites is selected; a service that does not come up fails
// the run, it is never skipped.
class TestServicesEnvironment : public ::testing::Environment {
public:
    struct Service {
        std::string name; // "pulse", "keyring", "desktop"
        std::string description; // for failure messages
        std::vector<std::string> suitePrefixes; // suites (without an instantiation prefix) that need it
        std::vector<std::string> requiredVariables; // what the script must have exported
        std::vector<std::string> variablesToClear; // left out of this process after the start
    };

    explicit TestServicesEnvironment(Service service)
        : service_(std::move(service))
    {
    }

    void SetUp() override;
    void TearDown() override;

private:
    bool anySuiteSelected() const;

    Service service_;
    std::string folder_;
};

} // namespace PlatformTests
