#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "AppCore/Mode.h"
#include "Store/ModeStore.h"

namespace StoreTests {

// A mode store whose flags cannot be read or set, as a database that went away answers.
class BrokenFlagStore final : public Store::ModeStore {
public:
    void saveMode(const AppCore::Mode&) override { }
    void deleteMode(const std::string&) override { }
    std::vector<AppCore::Mode> userModes() override { return {}; }
    void setAppMapping(const std::string&, const std::string&) override { }
    void removeAppMapping(const std::string&) override { }
    std::map<std::string, std::string> appMappings() override { return {}; }
    bool isFlagSet(const std::string&) override { throw std::runtime_error("flags unreadable"); }
    void setFlag(const std::string&) override { throw std::runtime_error("flags read-only"); }
    void clearFlag(const std::string&) override { }
};

} // namespace StoreTests
