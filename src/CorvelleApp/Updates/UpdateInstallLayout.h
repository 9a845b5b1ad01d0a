#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace CorvelleApp {

// A per-user install that can update itself:
//
//     <root>/versions/<version>/bin/corvelle     one folder per installed version
//     <root>/current -> versions/<version>       the version that starts
//     <root>/update-state.json                   the pending version, the one before, refusals
//
// with <root> = $XDG_DATA_HOME/Corvelle/app, every part of it owned and writable by the user.
// A program anywhere else (a distribution package under a root-owned prefix, a build tree) has no
// such layout and never updates itself. Any thread; the file operations block briefly.
class UpdateInstallLayout {
public:
    static std::filesystem::path defaultRoot(const std::filesystem::path& dataHome);
    static std::filesystem::path runningExecutable();

    // The layout `executable` belongs to: it must be <root>/versions/<version>/bin/corvelle (after
    // resolving links), with the root, its versions folder and the executable owned by this user
    // and the folders writable, and `current` a link.
    static std::optional<UpdateInstallLayout> detect(
        const std::filesystem::path& executable, const std::filesystem::path& root);

    const std::filesystem::path& root() const { return root_; }
    const std::string& runningVersion() const { return runningVersion_; }
    std::filesystem::path versionsFolder() const { return root_ / "versions"; }
    std::filesystem::path versionFolder(const std::string& version) const { return versionsFolder() / version; }
    std::filesystem::path binary(const std::string& version) const
    {
        return versionFolder(version) / "bin" / "corvelle";
    }
    std::filesystem::path currentLink() const { return root_ / "current"; }
    // The version `current` points at, when it is one of ours.
    std::optional<std::string> currentVersion() const;

    struct State {
        // Installed and not yet through one whole launch.
        std::optional<std::string> pending;
        // What ran before it; where a failed pending version goes back to.
        std::optional<std::string> previous;
        // A start of the pending version began and has not reached launch complete.
        bool pendingStarted = false;
        // Versions that failed their first launch: never installed again.
        std::vector<std::string> refused;

        bool operator==(const State&) const = default;
    };
    State readState() const;
    bool writeState(const State& state) const;
    bool isRefused(const std::string& version) const;

    // Points `current` at the version: a new link renamed over the old one, so a start at any
    // moment finds one or the other.
    bool switchCurrent(const std::string& version) const;
    // Removes every version folder but the two given (and their ".partial" leftovers).
    void removeVersionsExcept(const std::string& keep, const std::string& alsoKeep) const;

    // At the start of the program, before anything else: a pending version that starts again
    // after an earlier start of it never reached launch complete goes back to the previous one
    // (refused from then on); the binary to run instead is returned. Otherwise marks the start.
    std::optional<std::filesystem::path> recordStart() const;
    // Launch complete: the pending version has proved itself.
    void recordLaunchComplete() const;

    // The binary the process replaces itself with once its event loop has ended (set by a
    // finished install just before it quits). UI thread.
    static void setPendingRelaunch(std::filesystem::path binary);
    static std::optional<std::filesystem::path> pendingRelaunch();

    // A validated version name: digits, letters, ".", "-", "_" and "+" only, no leading ".".
    static bool isVersionName(const std::string& version);

private:
    UpdateInstallLayout(std::filesystem::path root, std::string runningVersion);

    std::filesystem::path root_;
    std::string runningVersion_;
};

} // namespace CorvelleApp
