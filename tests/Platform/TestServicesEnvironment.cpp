#include "Platform/TestServicesEnvironment.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string_view>
#include <sys/wait.h>

namespace PlatformTests {

namespace {

const std::string script = CORVELLE_TEST_SERVICES_SCRIPT;

// Runs the command through the shell and returns its standard output and exit status; its
// standard error goes to ours, where a failing start explains itself.
std::pair<std::string, int> capture(const std::string& command)
{
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return { {}, -1 };
    }
    char chunk[512];
    while (std::size_t read = std::fread(chunk, 1, sizeof chunk, pipe)) {
        output.append(chunk, read);
    }
    const int status = ::pclose(pipe);
    return { output, WIFEXITED(status) ? WEXITSTATUS(status) : -1 };
}

std::string shellQuoted(const std::string& text)
{
    return "'" + text + "'";
}

} // namespace

bool TestServicesEnvironment::anySuiteSelected() const
{
    const auto& unit = *::testing::UnitTest::GetInstance();
    for (int suite = 0; suite < unit.total_test_suite_count(); ++suite) {
        const auto& testSuite = *unit.GetTestSuite(suite);
        // A parameterised suite is named "Instantiation/Suite".
        std::string_view name = testSuite.name();
        name.remove_prefix(name.find('/') == std::string_view::npos ? 0 : name.find('/') + 1);
        for (const auto& prefix : service_.suitePrefixes) {
            if (name.starts_with(prefix) && testSuite.test_to_run_count() > 0) {
                return true;
            }
        }
    }
    return false;
}

void TestServicesEnvironment::SetUp()
{
    if (!anySuiteSelected()) {
        return;
    }
    const auto [output, status] = capture(shellQuoted(script) + " start " + service_.name);
    // Every line is `export NAME='value'`, the value free of quotes.
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        constexpr std::string_view prefix = "export ";
        const auto equals = line.find("='");
        if (!line.starts_with(prefix) || equals == std::string::npos || !line.ends_with('\'')) {
            continue;
        }
        const auto name = line.substr(prefix.size(), equals - prefix.size());
        const auto value = line.substr(equals + 2, line.size() - equals - 3);
        ::setenv(name.c_str(), value.c_str(), 1);
        if (name == "CORVELLE_TEST_SERVICES_DIR") {
            folder_ = value;
        }
    }
    for (const auto& variable : service_.variablesToClear) {
        ::unsetenv(variable.c_str());
    }
    ASSERT_EQ(status, 0) << service_.description << " did not start (" << script << " start " << service_.name << ")";
    ASSERT_FALSE(folder_.empty()) << "test-services named no folder";
    for (const auto& variable : service_.requiredVariables) {
        ASSERT_NE(std::getenv(variable.c_str()), nullptr) << "test-services gave no " << variable;
    }
}

void TestServicesEnvironment::TearDown()
{
    if (folder_.empty()) {
        return;
    }
    const auto [output, status] = capture(shellQuoted(script) + " stop " + shellQuoted(folder_));
    EXPECT_EQ(status, 0) << "could not stop " << service_.description << " in " << folder_ << ": " << output;
    folder_.clear();
}

} // namespace PlatformTests
