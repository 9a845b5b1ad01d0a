#include "CorvelleApp/LaunchArguments.h"

#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#ifndef CORVELLE_VERSION
#error "CORVELLE_VERSION names the project's version"
#endif

namespace CorvelleApp {

const std::vector<LaunchArguments::Option>& LaunchArguments::options()
{
    static const std::vector<Option> all {
        { "--smoke", "run the built-in self-check on stand-ins and a scratch database, then exit" },
        { "--headless", "the same as --smoke" },
        { "--byok", "send speech straight to the speech service with your own stored key" },
        { "--mock", "use the built-in stand-in speech service instead of a live one" },
        { "--demo-listening", "show the companion's listening pose shortly after launch" },
        { "--help", "show this help and exit" },
        { "--version", "show the version and exit" },
    };
    return all;
}

LaunchArguments LaunchArguments::from(int argc, char** argv)
{
    LaunchArguments arguments;
    for (int index = 0; index < argc; ++index) {
        const std::string value = argv[index] != nullptr ? argv[index] : "";
        arguments.values.insert(value);
        if (index == 0) {
            if (auto name = std::filesystem::path(value).filename().string(); !name.empty()) {
                arguments.programName = std::move(name);
            }
            continue;
        }
        if (value.starts_with("voxlet:")) {
            arguments.urls.push_back(value);
        } else if (value.size() > 1 && value.starts_with('-') && arguments.unknownOption.empty()
            && std::none_of(
                options().begin(), options().end(), [&](const Option& option) { return option.name == value; })) {
            arguments.unknownOption = value;
        } else if (!value.empty() && (!value.starts_with('-') || value == "-") && arguments.strayArgument.empty()) {
            arguments.strayArgument = value;
        }
    }
    if (!arguments.unknownOption.empty() || !arguments.strayArgument.empty()) {
        arguments.request = Request::usageError;
    } else if (arguments.contains("--help")) {
        arguments.request = Request::help;
    } else if (arguments.contains("--version")) {
        arguments.request = Request::version;
    }
    return arguments;
}

std::string LaunchArguments::usage() const
{
    std::size_t width = 0;
    for (const auto& option : options()) {
        width = std::max(width, option.name.size());
    }
    auto text = fmt::format("Usage: {} [OPTION]... [voxlet:URL]...\n"
                            "Turns what you say into text in the application in front.\n\nOptions:\n",
        programName);
    for (const auto& option : options()) {
        text += fmt::format("  {:<{}}  {}\n", option.name, width, option.description);
    }
    text += "\nA voxlet: link is handed to the copy that is already running, or opens a new one.\n";
    return text;
}

std::string LaunchArguments::usageErrorText() const
{
    const auto problem = !unknownOption.empty()
        ? fmt::format("{}: unknown option '{}'\n", programName, unknownOption)
        : fmt::format(
            "{}: unexpected argument '{}' (only options and voxlet: links are taken)\n", programName, strayArgument);
    return problem + usage();
}

std::string LaunchArguments::versionText()
{
    return fmt::format("Corvelle {}\n", CORVELLE_VERSION);
}

} // namespace CorvelleApp
