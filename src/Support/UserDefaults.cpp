#include "Support/UserDefaults.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "Support/Log.h"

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

// Creates the folder (and missing parents) with mode 0700; an existing folder keeps its mode.
bool ensurePrivateFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) {
        return true;
    }
    if (!folder.parent_path().empty() && folder.parent_path() != folder) {
        ensurePrivateFolder(folder.parent_path());
    }
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool writeAll(int descriptor, const std::string& text)
{
    std::size_t written = 0;
    while (written < text.size()) {
        const auto count = ::write(descriptor, text.data() + written, text.size() - written);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        written += static_cast<std::size_t>(count);
    }
    return true;
}

} // namespace

std::filesystem::path UserDefaults::defaultPath()
{
    return configHome() / "Corvelle" / "settings.json";
}

UserDefaults::UserDefaults(std::filesystem::path file)
    : file_(std::move(file))
{
    std::ifstream input(file_);
    if (!input) {
        return;
    }
    std::stringstream text;
    text << input.rdbuf();
    auto parsed = nlohmann::json::parse(text.str(), nullptr, false);
    if (parsed.is_object()) {
        values_ = std::move(parsed);
    } else {
        Support::Log::error("Corvelle defaults: unreadable settings file ignored path={}", file_.string());
    }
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
    const auto folder = file_.parent_path();
    if (!ensurePrivateFolder(folder)) {
        Support::Log::error("Corvelle defaults: cannot create the settings folder path={}", folder.string());
        return false;
    }
    std::string temporary = (folder / ".settings.json.XXXXXX").string();
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0) {
        Support::Log::error("Corvelle defaults: write failed path={} reason={}", file_.string(), std::strerror(errno));
        return false;
    }
    ::fchmod(descriptor, 0600);
    const bool ok = writeAll(descriptor, values_.dump(2) + "\n") && ::fsync(descriptor) == 0;
    ::close(descriptor);
    if (!ok || ::rename(temporary.c_str(), file_.c_str()) != 0) {
        Support::Log::error("Corvelle defaults: write failed path={} reason={}", file_.string(), std::strerror(errno));
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace Support
