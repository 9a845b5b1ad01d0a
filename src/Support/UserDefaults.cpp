#include "Support/UserDefaults.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "Support/Log.h"
#include "Support/PrivateFile.h"

namespace Support {

namespace {

std::filesystem::path configHome()
{
    if (const char* value = std::getenv("XDG_CONFIG_HOME"); value != nullptr && value[0] == '/') {
        return value;
    }
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home != nullptr ? home : "/") / ".config";
}

} // namespace

std::filesystem::path UserDefaults::defaultPath()
{
    return configHome() / "Corvelle" / "settings.json";
}

UserDefaults::UserDefaults(std::filesystem::path file)
    : file_(std::move(file))
{
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(file_, error))) {
        return;
    }
    std::ifstream input(file_);
    std::stringstream text;
    if (input) {
        text << input.rdbuf();
    }
    auto parsed = input ? nlohmann::json::parse(text.str(), nullptr, false) : nlohmann::json();
    if (input && !input.bad() && parsed.is_object()) {
        values_ = std::move(parsed);
        return;
    }
    // An empty file holds nothing to lose.
    if (input && !input.bad() && text.str().find_first_not_of(" \t\r\n") == std::string::npos) {
        return;
    }
    moveAside();
}

void UserDefaults::moveAside()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc {};
    ::gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    const std::string base = file_.string() + ".unreadable-" + stamp;
    for (int attempt = 1; attempt <= 9; ++attempt) {
        const std::filesystem::path aside = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        std::error_code error;
        if (std::filesystem::exists(std::filesystem::symlink_status(aside, error))) {
            continue;
        }
        if (::rename(file_.c_str(), aside.c_str()) == 0) {
            setAside_ = aside;
            Support::Log::error("Corvelle defaults: unreadable settings file moved aside path={} to={}",
                file_.string(), aside.string());
            return;
        }
        break;
    }
    writable_ = false;
    Support::Log::error("Corvelle defaults: unreadable settings file left in place, not written this run path={} "
                        "reason={}",
        file_.string(), std::strerror(errno));
}

bool UserDefaults::hasValue(const std::string& key) const
{
    std::lock_guard guard(lock_);
    return values_.contains(key) && !values_[key].is_null();
}

std::optional<bool> UserDefaults::boolValue(const std::string& key) const
{
    std::lock_guard guard(lock_);
    const auto found = values_.find(key);
    if (found == values_.end() || found->is_null()) {
        return std::nullopt;
    }
    if (found->is_boolean()) {
        return found->get<bool>();
    }
    if (found->is_number()) {
        return found->get<double>() != 0;
    }
    if (found->is_string()) {
        const auto text = found->get<std::string>();
        return text == "1" || text == "true" || text == "yes" || text == "YES";
    }
    return false;
}

std::optional<std::string> UserDefaults::stringValue(const std::string& key) const
{
    std::lock_guard guard(lock_);
    const auto found = values_.find(key);
    if (found == values_.end() || !found->is_string()) {
        return std::nullopt;
    }
    return found->get<std::string>();
}

bool UserDefaults::set(const std::string& key, nlohmann::json value)
{
    std::lock_guard guard(lock_);
    values_[key] = std::move(value);
    return writeLocked();
}

bool UserDefaults::remove(const std::string& key)
{
    std::lock_guard guard(lock_);
    values_.erase(key);
    return writeLocked();
}

bool UserDefaults::writeLocked()
{
    if (!writable_) {
        return false;
    }
    const auto folder = file_.parent_path();
    if (!PrivateFile::ensureFolder(folder)) {
        Support::Log::error("Corvelle defaults: cannot create the settings folder path={}", folder.string());
        return false;
    }
    if (!PrivateFile::replace(file_, values_.dump(2) + "\n")) {
        Support::Log::error("Corvelle defaults: write failed path={} reason={}", file_.string(), std::strerror(errno));
        return false;
    }
    return true;
}

} // namespace Support
