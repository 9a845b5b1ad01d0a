#include "Platform/KeyringTestEnvironment.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <sys/wait.h>

namespace PlatformTests {

namespace {

const std::string script = CORVELLE_TEST_SERVICES_SCRIPT;

bool anyKeyringTestSelected()
{
    const auto& unit = *::testing::UnitTest::GetInstance();
    for (int suite = 0; suite < unit.total_test_suite_count(); ++suite) {
        const auto& testSuite = *unit.GetTestSuite(suite);
        if (std::string_view(testSuite.name()).starts_with("Libsecret") && testSuite.test_to_run_count() > 0)
            return true;
    }
    return false;
}

// Standard output and exit status of a shell command; its standard error goes to ours, where a
// failing start explains itself.
std::pair<std::string, int> capture(const std::string& command)
{
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return { {}, -1 };
    char chunk[512];
    while (std::size_t read = std::fread(chunk, 1, sizeof chunk, pipe))
        output.append(chunk, read);
    const int status = ::pclose(pipe);
    return { output, WIFEXITED(status) ? WEXITSTATUS(status) : -1 };
}

std::string shellQuoted(const std::string& text)
{
    return "'" + text + "'";
}

} // namespace

void KeyringTestEnvironment::SetUp()
{
    if (!anyKeyringTestSelected())
        return;
    const auto [output, status] = capture(shellQuoted(script) + " start keyring");
    // Every line is `export NAME='value'`, the value free of quotes.
    std::istringstream lines(output);
    std::string line;
    bool bus = false;
    while (std::getline(lines, line)) {
        constexpr std::string_view prefix = "export ";
        const auto equals = line.find("='");
        if (!line.starts_with(prefix) || equals == std::string::npos || !line.ends_with('\''))
            continue;
        const auto name = line.substr(prefix.size(), equals - prefix.size());
        const auto value = line.substr(equals + 2, line.size() - equals - 3);
        if (name == "CORVELLE_TEST_SERVICES_DIR") {
            // Kept to ourselves: another environment of this process uses the same name.
            folder_ = value;
            continue;
        }
        ::setenv(name.c_str(), value.c_str(), 1);
        bus = bus || name == "DBUS_SESSION_BUS_ADDRESS";
    }
    ASSERT_EQ(status, 0) << "the private Secret Service did not start (" << script << " start keyring)";
    ASSERT_FALSE(folder_.empty()) << "test-services named no folder";
    ASSERT_TRUE(bus) << "test-services gave no DBUS_SESSION_BUS_ADDRESS";
}

void KeyringTestEnvironment::TearDown()
{
    if (folder_.empty())
        return;
    const auto [output, status] = capture(shellQuoted(script) + " stop " + shellQuoted(folder_));
    EXPECT_EQ(status, 0) << "could not stop the private services in " << folder_ << ": " << output;
    folder_.clear();
}

[[maybe_unused]] static ::testing::Environment* const keyringEnvironment
    = ::testing::AddGlobalTestEnvironment(new KeyringTestEnvironment);

} // namespace PlatformTests
