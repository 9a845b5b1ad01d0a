#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace Platform {

// The desktop entries installed for the user and the system, indexed once by what a window can
// be matched with. An entry's id is its file name without ".desktop"; where two folders hold the
// same id the earlier folder's entry is the one (as for the desktop itself), and an entry marked
// Hidden=true hides that id altogether.
//
// Built once and read-only afterwards: lookups may run on any thread. A lookup that has to tell
// entries apart by their command reads the process's /proc files; nothing else touches the
// system after construction.
class DesktopEntries {
public:
    struct Entry {
        std::string id;
        std::string name;
        // The programs the entry starts: its TryExec and the program of its Exec line, each
        // resolved to the file it names (through the search path, then symbolic links) where
        // that file exists, else as written.
        std::vector<std::filesystem::path> programs;
        // The Icon key as written: a theme's icon name, or the path of an image file.
        std::string icon;
    };

    // What a running process says it runs.
    struct Process {
        // The target of /proc/<pid>/exe; empty when it cannot be read.
        std::filesystem::path executable;
        // The first item of /proc/<pid>/cmdline; empty when it cannot be read.
        std::string argument0;
    };
    using ProcessReader = std::function<Process(pid_t)>;

    struct Sources {
        // Folders of .desktop files, the most important first.
        std::vector<std::filesystem::path> folders;
        // Where a program named without a folder is looked for.
        std::vector<std::filesystem::path> searchPath;
        ProcessReader readProcess;
    };

    // The entries of $XDG_DATA_HOME and $XDG_DATA_DIRS (each with "applications"), with $PATH as
    // search path and /proc as process reader; read on first use.
    static const DesktopEntries& shared();
    static Sources installedSources();
    // Reads /proc/<pid>/exe and /proc/<pid>/cmdline.
    static Process readProcess(pid_t processId);

    explicit DesktopEntries(Sources sources);

    // The entry a window belongs to, by its WM_CLASS class, then by its instance name, each
    // compared without regard to case. For each name in turn: the entries that declare it as
    // their StartupWMClass decide when there are any (one: that entry; several: the one whose
    // program is what the window's process runs, by resolved path or by base name, else none,
    // and the class then names the application); otherwise the entry whose id is the name.
    const Entry* forWindow(
        const std::string& windowClass, const std::string& instance, std::optional<pid_t> processId) const;
    // The entry with this id (case-insensitive).
    const Entry* forId(const std::string& id) const;

private:
    void read(const std::filesystem::path& file);
    std::filesystem::path resolvedProgram(const std::string& program) const;
    bool runs(const Entry& entry, const Process& process) const;
    // Whether `name` is someone's StartupWMClass; `entry` is then the entry it names, if any.
    bool claimedBy(const std::string& name, std::optional<pid_t> processId, const Entry*& entry) const;

    Sources sources_;
    // Entries in the order read (folder order, file names sorted within a folder).
    std::vector<Entry> entries_;
    std::map<std::string, std::size_t> byId_;
    std::map<std::string, std::vector<std::size_t>> byWindowClass_;
};

} // namespace Platform
