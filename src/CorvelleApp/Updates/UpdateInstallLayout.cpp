#include "CorvelleApp/Updates/UpdateInstallLayout.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "Support/Json.h"
#include "Support/Log.h"

namespace CorvelleApp {

namespace {

bool ownedByUs(const std::filesystem::path& path, bool needsWrite)
{
    struct stat info { };
    if (::stat(path.c_str(), &info) != 0 || info.st_uid != ::geteuid()) {
        return false;
    }
    // Nobody else may change what we are about to run.
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return false;
    }
    return !needsWrite || ::access(path.c_str(), W_OK) == 0;
}

std::filesystem::path stateFile(const std::filesystem::path& root)
{
    return root / "update-state.json";
}

std::optional<std::filesystem::path>& relaunchTarget()
{
    static std::optional<std::filesystem::path> target;
    return target;
}

} // namespace

void UpdateInstallLayout::setPendingRelaunch(std::filesystem::path binary)
{
    relaunchTarget() = std::move(binary);
}

std::optional<std::filesystem::path> UpdateInstallLayout::pendingRelaunch()
{
    return relaunchTarget();
}

UpdateInstallLayout::UpdateInstallLayout(std::filesystem::path root, std::string runningVersion)
    : root_(std::move(root))
    , runningVersion_(std::move(runningVersion))
{
}

std::filesystem::path UpdateInstallLayout::defaultRoot(const std::filesystem::path& dataHome)
{
    return dataHome / "Corvelle" / "app";
}

std::filesystem::path UpdateInstallLayout::runningExecutable()
{
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error);
}

bool UpdateInstallLayout::isVersionName(const std::string& version)
{
    if (version.empty() || version.size() > 64 || version.front() == '.' || version.find("..") != std::string::npos) {
        return false;
    }
    return std::all_of(version.begin(), version.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-'
            || c == '_' || c == '+';
    });
}

std::optional<UpdateInstallLayout> UpdateInstallLayout::detect(
    const std::filesystem::path& executable, const std::filesystem::path& root)
{
    std::error_code error;
    const auto realExecutable = std::filesystem::canonical(executable, error);
    if (error) {
        return std::nullopt;
    }
    const auto realRoot = std::filesystem::canonical(root, error);
    if (error) {
        return std::nullopt;
    }
    const auto binFolder = realExecutable.parent_path();
    const auto versionFolder = binFolder.parent_path();
    if (realExecutable.filename() != "corvelle" || binFolder.filename() != "bin"
        || versionFolder.parent_path() != realRoot / "versions") {
        return std::nullopt;
    }
    const std::string version = versionFolder.filename().string();
    if (!isVersionName(version) || !std::filesystem::is_symlink(realRoot / "current", error)) {
        return std::nullopt;
    }
    if (!ownedByUs(realRoot, true) || !ownedByUs(realRoot / "versions", true) || !ownedByUs(realExecutable, false)) {
        return std::nullopt;
    }
    return UpdateInstallLayout(realRoot, version);
}

std::optional<std::string> UpdateInstallLayout::currentVersion() const
{
    std::error_code error;
    const auto target = std::filesystem::read_symlink(currentLink(), error);
    if (error || target.parent_path() != "versions") {
        return std::nullopt;
    }
    return target.filename().string();
}

UpdateInstallLayout::State UpdateInstallLayout::readState() const
{
    State state;
    std::ifstream in(stateFile(root_), std::ios::binary);
    if (!in) {
        return state;
    }
    std::stringstream text;
    text << in.rdbuf();
    const auto json = Support::Json::parse<nlohmann::json>(text.str()).value_or(nlohmann::json());
    if (!json.is_object()) {
        return state;
    }
    const auto string = [&json](const char* key) -> std::optional<std::string> {
        const auto found = json.find(key);
        if (found != json.end() && found->is_string() && isVersionName(found->get<std::string>())) {
            return found->get<std::string>();
        }
        return std::nullopt;
    };
    state.pending = string("pending");
    state.previous = string("previous");
    if (const auto started = json.find("pendingStarted"); started != json.end() && started->is_boolean()) {
        state.pendingStarted = started->get<bool>();
    }
    if (const auto refused = json.find("refused"); refused != json.end() && refused->is_array()) {
        for (const auto& entry : *refused) {
            if (entry.is_string()) {
                state.refused.push_back(entry.get<std::string>());
            }
        }
    }
    return state;
}

bool UpdateInstallLayout::writeState(const State& state) const
{
    nlohmann::json json = nlohmann::json::object();
    if (state.pending) {
        json["pending"] = *state.pending;
    }
    if (state.previous) {
        json["previous"] = *state.previous;
    }
    json["pendingStarted"] = state.pendingStarted;
    json["refused"] = state.refused;
    const std::string text = json.dump();

    std::string aside = (root_ / ".update-state-XXXXXX").string();
    const int fd = ::mkostemp(aside.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool ok = ::fchmod(fd, 0600) == 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size())
        && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(aside.c_str(), stateFile(root_).c_str()) != 0) {
        ::unlink(aside.c_str());
        return false;
    }
    return true;
}

bool UpdateInstallLayout::isRefused(const std::string& version) const
{
    const auto refused = readState().refused;
    return std::find(refused.begin(), refused.end(), version) != refused.end();
}

bool UpdateInstallLayout::switchCurrent(const std::string& version) const
{
    if (!isVersionName(version)) {
        return false;
    }
    const auto fresh = root_ / ".current-new";
    ::unlink(fresh.c_str());
    const std::string target = "versions/" + version;
    if (::symlink(target.c_str(), fresh.c_str()) != 0) {
        return false;
    }
    if (::rename(fresh.c_str(), currentLink().c_str()) != 0) {
        ::unlink(fresh.c_str());
        return false;
    }
    return true;
}

void UpdateInstallLayout::removeVersionsExcept(const std::string& keep, const std::string& alsoKeep) const
{
    std::error_code error;
    std::vector<std::filesystem::path> doomed;
    for (const auto& entry : std::filesystem::directory_iterator(versionsFolder(), error)) {
        const auto name = entry.path().filename().string();
        if (name != keep && name != alsoKeep) {
            doomed.push_back(entry.path());
        }
    }
    for (const auto& path : doomed) {
        std::filesystem::remove_all(path, error);
    }
}

std::optional<std::filesystem::path> UpdateInstallLayout::recordStart() const
{
    State state = readState();
    if (!state.pending || *state.pending != runningVersion_) {
        return std::nullopt;
    }
    if (!state.pendingStarted) {
        state.pendingStarted = true;
        writeState(state);
        return std::nullopt;
    }
    // The pending version started before and never completed its launch: back to the previous.
    const std::string failed = *state.pending;
    const auto previous = state.previous;
    if (!previous || !std::filesystem::exists(binary(*previous)) || !switchCurrent(*previous)) {
        Support::Log::error("Corvelle vantor path=rollback status=no-previous version={}", failed);
        return std::nullopt;
    }
    if (std::find(state.refused.begin(), state.refused.end(), failed) == state.refused.end()) {
        state.refused.push_back(failed);
    }
    state.pending.reset();
    state.previous.reset();
    state.pendingStarted = false;
    writeState(state);
    Support::Log::error("Corvelle vantor path=rollback status=ok refused={} back={}", failed, *previous);
    return binary(*previous);
}

void UpdateInstallLayout::recordLaunchComplete() const
{
    State state = readState();
    if (!state.pending || *state.pending != runningVersion_) {
        return;
    }
    state.pending.reset();
    state.pendingStarted = false;
    writeState(state);
}

} // namespace CorvelleApp
