#include "Platform/DesktopTestEnvironment.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string_view>
#include <sys/wait.h>

namespace PlatformTests {

namespace {

const std::string script = CORVELLE_TEST_SERVICES_SCRIPT;

bool anyDesktopTestSelected()
{
    constexpr std::array<std::string_view, 5> prefixes { "Atspi", "XTest", "X11", "QtPasteboard", "Desktop" };
    const auto& unit = *::testing::UnitTest::GetInstance();
    for (int suite = 0; suite < unit.total_test_suite_count(); ++suite) {
        const auto& testSuite = *unit.GetTestSuite(suite);
        // A parameterised suite is named "Instantiation/Suite".
        std::string_view name = testSuite.name();
        name.remove_prefix(name.find('/') == std::string_view::npos ? 0 : name.find('/') + 1);
        for (const auto prefix : prefixes) {
            if (name.starts_with(prefix) && testSuite.test_to_run_count() > 0) {
                return true;
            }
        }
    }
    return false;
}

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

void DesktopTestEnvironment::SetUp()
{
    if (!anyDesktopTestSelected()) {
        return;
    }
    const auto [output, status] = capture(shellQuoted(script) + " start desktop");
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
    ::unsetenv("LC_ALL");
    // Clients find the accessibility bus through the session bus (Qt ignores its windows when
    // this names it).
    ::unsetenv("AT_SPI_BUS_ADDRESS");
    ASSERT_EQ(status, 0) << "the private desktop did not start (" << script << " start desktop)";
    ASSERT_FALSE(folder_.empty()) << "test-services named no folder";
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "test-services gave no DISPLAY";
    ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "test-services gave no session bus";
}

void DesktopTestEnvironment::TearDown()
{
    if (folder_.empty()) {
        return;
    }
    const auto [output, status] = capture(shellQuoted(script) + " stop " + shellQuoted(folder_));
    EXPECT_EQ(status, 0) << "could not stop the private desktop in " << folder_ << ": " << output;
    folder_.clear();
}

[[maybe_unused]] static ::testing::Environment* const desktopEnvironment
    = ::testing::AddGlobalTestEnvironment(new DesktopTestEnvironment);

} // namespace PlatformTests
