#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace PlatformTests {

// Starts and stops a compositor under the running desktop through scripts/test-services.
class Compositor {
public:
    Compositor()
    {
        FILE* pipe = ::popen((std::string("'") + CORVELLE_TEST_SERVICES_SCRIPT + "' start compositor").c_str(), "r");
        if (pipe == nullptr) {
            return;
        }
        char line[512];
        while (std::fgets(line, sizeof line, pipe) != nullptr) {
            const std::string text(line);
            const std::string prefix = "export CORVELLE_TEST_SERVICES_DIR='";
            if (text.starts_with(prefix)) {
                folder_ = text.substr(prefix.size(), text.find('\'', prefix.size()) - prefix.size());
            }
        }
        ::pclose(pipe);
    }
    ~Compositor() { stop(); }
    bool started() const { return !folder_.empty(); }
    void stop()
    {
        if (!folder_.empty()) {
            const int status
                = std::system((std::string("'") + CORVELLE_TEST_SERVICES_SCRIPT + "' stop '" + folder_ + "'").c_str());
            EXPECT_EQ(status, 0);
            folder_.clear();
        }
    }

private:
    std::string folder_;
};

} // namespace PlatformTests
