#include "CorvelleApp/LaunchArguments.h"

#include <gtest/gtest.h>

namespace {

using CorvelleApp::LaunchArguments;
using Request = LaunchArguments::Request;

LaunchArguments parsed(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    return LaunchArguments::from(static_cast<int>(arguments.size()), argv.data());
}

TEST(LaunchArguments, TellsWhatTheCommandLineAsksOfTheEntry)
{
    struct Case {
        std::vector<std::string> arguments;
        Request request;
        std::string unknownOption;
        std::string strayArgument = "";
    };
    const std::vector<Case> cases {
        { { "/usr/bin/corvelle" }, Request::run, "" },
        { { "corvelle", "--smoke" }, Request::run, "" },
        { { "corvelle", "--mock", "--byok", "--demo-listening", "--headless" }, Request::run, "" },
        { { "corvelle", "voxlet://auth-callback?code=1" }, Request::run, "" },
        // An empty argument, as a desktop entry's empty %u can leave, is no argument.
        { { "corvelle", "", "--mock", "" }, Request::run, "" },
        { { "corvelle", "--help" }, Request::help, "" },
        { { "corvelle", "--version" }, Request::version, "" },
        { { "corvelle", "--version", "--help" }, Request::help, "" },
        { { "corvelle", "--bogus" }, Request::usageError, "--bogus" },
        { { "corvelle", "-h" }, Request::usageError, "-h" },
        { { "corvelle", "--Smoke" }, Request::usageError, "--Smoke" },
        { { "corvelle", "--smoke=1" }, Request::usageError, "--smoke=1" },
        // An unknown option wins over everything, and the first one is named.
        { { "corvelle", "--help", "--one", "--two" }, Request::usageError, "--one" },
        { { "corvelle", "--smoke", "-x" }, Request::usageError, "-x" },
        { { "corvelle", "-x", "voxlet://open" }, Request::usageError, "-x" },
        // A word that is neither an option nor a voxlet: link is refused the same way, whatever
        // else the command line asks; the first one is named.
        { { "corvelle", "stray" }, Request::usageError, "", "stray" },
        { { "corvelle", "--help", "one", "two" }, Request::usageError, "", "one" },
        { { "corvelle", "--version", "voxlet://open", "http://example.com" }, Request::usageError, "",
            "http://example.com" },
        { { "corvelle", "--smoke", "-" }, Request::usageError, "", "-" },
        { { "corvelle", "VOXLET" }, Request::usageError, "", "VOXLET" },
        { { "corvelle", "stray", "--bogus" }, Request::usageError, "--bogus", "stray" },
    };
    for (const auto& [arguments, request, unknownOption, strayArgument] : cases) {
        const auto result = parsed(arguments);
        const auto shown = ::testing::PrintToString(arguments);
        EXPECT_EQ(result.request, request) << shown;
        EXPECT_EQ(result.unknownOption, unknownOption) << shown;
        EXPECT_EQ(result.strayArgument, strayArgument) << shown;
    }
    // The executable's path is an argument like the others, never an option.
    EXPECT_TRUE(parsed({ "-corvelle" }).request == Request::run);
    EXPECT_TRUE(parsed({ "corvelle", "--headless" }).wantsSelfCheck());
}

TEST(LaunchArguments, KeepsTheLinksInOrderWhateverElseIsGiven)
{
    const auto arguments = parsed({ "/opt/corvelle/bin/corvelle", "voxlet://b", "--mock", "voxlet:a", "-x" });
    EXPECT_EQ(arguments.urls, (std::vector<std::string> { "voxlet://b", "voxlet:a" }));
    EXPECT_EQ(arguments.programName, "corvelle");
    EXPECT_TRUE(arguments.contains("--mock"));
    EXPECT_TRUE(arguments.contains("/opt/corvelle/bin/corvelle"));
}

TEST(LaunchArguments, TheUsageErrorNamesWhatWasRefusedAboveTheUsage)
{
    const struct {
        std::vector<std::string> arguments;
        std::string firstLine;
    } cases[] = {
        { { "corvelle", "--bogus" }, "corvelle: unknown option '--bogus'" },
        { { "/opt/corvelle/bin/corvelle", "stray" },
            "corvelle: unexpected argument 'stray' (only options and voxlet: links are taken)" },
        // The option is named when both are given.
        { { "corvelle", "stray", "--bogus" }, "corvelle: unknown option '--bogus'" },
    };
    for (const auto& c : cases) {
        const auto arguments = parsed(c.arguments);
        const auto text = arguments.usageErrorText();
        EXPECT_EQ(text, c.firstLine + "\n" + arguments.usage()) << c.firstLine;
    }
}

TEST(LaunchArguments, TheUsageDescribesEveryOptionOnALineOfItsOwn)
{
    const auto usage = parsed({ "./corvelle" }).usage();
    EXPECT_TRUE(usage.starts_with("Usage: corvelle [OPTION]... [voxlet:URL]...\n")) << usage;
    for (const char* option :
        { "--smoke", "--headless", "--byok", "--mock", "--demo-listening", "--help", "--version" }) {
        const auto line = usage.find(std::string("\n  ") + option + " ");
        ASSERT_NE(line, std::string::npos) << option;
        const auto end = usage.find('\n', line + 1);
        // A description follows the name on the same line.
        EXPECT_GT(end - line, std::string_view(option).size() + 8) << option;
    }
    EXPECT_EQ(LaunchArguments::versionText(), "Corvelle " CORVELLE_PROJECT_VERSION "\n");
}

} // namespace
