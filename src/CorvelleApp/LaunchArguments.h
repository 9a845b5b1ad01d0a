#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace CorvelleApp {

// The process's command-line arguments as a set (the executable's path included), read once by
// the entry and handed to the launch.
struct LaunchArguments {
    // What the command line asks of the entry before anything starts.
    enum class Request {
        // Run: the application, or the self-check with "--smoke" / "--headless".
        run,
        // "--help": print the usage to standard output and exit 0.
        help,
        // "--version": print the version to standard output and exit 0.
        version,
        // An option the program does not take, or a word that is neither an option nor a
        // "voxlet:" URL: print it and the usage to standard error and exit 2, without starting
        // or handing anything to a running copy.
        usageError,
    };

    // One option the program takes.
    struct Option {
        std::string_view name;
        std::string_view description;
    };
    // Every option, in the order the usage lists them.
    static const std::vector<Option>& options();

    std::set<std::string> values;
    // The "voxlet:" URLs given on the command line (a desktop entry's %u), in argument order.
    std::vector<std::string> urls;
    Request request = Request::run;
    // The first argument that looks like an option (begins with "-") and is none of `options`.
    std::string unknownOption;
    // The first argument that is neither an option nor a "voxlet:" URL (an empty one, which a
    // desktop entry's empty %u can leave, is no argument).
    std::string strayArgument;
    // The executable's base name as the command line gave it ("corvelle" when it gave none).
    std::string programName = "corvelle";

    // An unknown option or a stray word wins over "--help", which wins over "--version".
    static LaunchArguments from(int argc, char** argv);

    bool contains(const std::string& argument) const { return values.count(argument) != 0; }
    // "--smoke" or "--headless": run the self-check instead of the application.
    bool wantsSelfCheck() const { return contains("--smoke") || contains("--headless"); }

    // "Usage: corvelle [OPTION]... [voxlet:URL]..." with one line per option, ending in a newline.
    std::string usage() const;
    // The usage error's text for standard error: what was refused (the unknown option when there
    // is one, else the stray word) on a line of its own, then the usage.
    std::string usageErrorText() const;
    // "Corvelle <version>", the project's version, ending in a newline.
    static std::string versionText();
};

} // namespace CorvelleApp
