#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

// Starts the private services `services` ("desktop pulse", …) through the test-services script
// and makes the variables it exports this process's environment. Returns the services' folder
// (empty when they did not start), which stopPrivateServices takes.
inline std::string startPrivateServices(const std::string& script, const std::string& services)
{
    std::string folder;
    FILE* pipe = ::popen(("'" + script + "' start " + services).c_str(), "r");
    char line[1024];
    while (pipe != nullptr && std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string text(line);
        const auto equals = text.find("='");
        if (text.rfind("export ", 0) != 0 || equals == std::string::npos) {
            continue;
        }
        const auto name = text.substr(7, equals - 7);
        const auto value = text.substr(equals + 2, text.rfind('\'') - equals - 2);
        ::setenv(name.c_str(), value.c_str(), 1);
        if (name == "CORVELLE_TEST_SERVICES_DIR") {
            folder = value;
        }
    }
    if (pipe != nullptr) {
        ::pclose(pipe);
    }
    return folder;
}

inline void stopPrivateServices(const std::string& script, const std::string& folder)
{
    if (!folder.empty()) {
        std::system(("'" + script + "' stop '" + folder + "'").c_str());
    }
}
