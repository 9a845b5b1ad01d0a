#include "Platform/DesktopEntries.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

namespace Platform {

namespace {

std::string lowered(std::string text)
{
    std::transform(
        text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::vector<std::filesystem::path> splitPathList(std::string_view list, std::string_view suffix)
{
    std::vector<std::filesystem::path> paths;
    for (std::size_t start = 0; start <= list.size();) {
        const auto end = std::min(list.find(':', start), list.size());
        if (end > start) {
            auto path = std::filesystem::path(list.substr(start, end - start));
            paths.push_back(suffix.empty() ? path : path / suffix);
        }
        start = end + 1;
    }
    return paths;
}

// A string value with its escapes (\s, \n, \t, \r, \\) undone; any other backslash stays for the
// Exec quoting rules.
std::string unescapedValue(std::string_view value)
{
    std::string text;
    for (std::size_t index = 0; index < value.size(); ++index) {
        if (value[index] != '\\' || index + 1 == value.size()) {
            text += value[index];
            continue;
        }
        switch (const char next = value[++index]) {
        case 's':
            text += ' ';
            break;
        case 'n':
            text += '\n';
            break;
        case 't':
            text += '\t';
            break;
        case 'r':
            text += '\r';
            break;
        case '\\':
            text += '\\';
            break;
        default:
            text += '\\';
            text += next;
        }
    }
    return text;
}

// The words of an Exec value: double quotes group a word, and inside them a backslash takes the
// next character as it is.
std::vector<std::string> execWords(std::string_view value)
{
    const auto text = unescapedValue(value);
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char c = text[index];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && index + 1 < text.size()) {
                word += text[++index];
            } else {
                word += c;
            }
        } else if (c == '"') {
            quoted = true;
            inWord = true;
        } else if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord) {
                words.push_back(std::move(word));
                word.clear();
                inWord = false;
            }
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) {
        words.push_back(std::move(word));
    }
    return words;
}

// The program an Exec line starts, past an `env` with its settings and options.
std::string execProgram(std::string_view value)
{
    const auto words = execWords(value);
    auto word = words.begin();
    if (word != words.end() && std::filesystem::path(*word).filename() == "env") {
        ++word;
        while (word != words.end() && (word->find('=') != std::string::npos || word->starts_with('-'))) {
            // The options that take the next word as their value.
            const bool takesValue = *word == "-u" || *word == "--unset" || *word == "-C" || *word == "--chdir";
            ++word;
            if (takesValue && word != words.end()) {
                ++word;
            }
        }
    }
    return word != words.end() ? *word : std::string();
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

} // namespace

const DesktopEntries& DesktopEntries::shared()
{
    static const DesktopEntries entries(installedSources());
    return entries;
}

DesktopEntries::Sources DesktopEntries::installedSources()
{
    Sources sources;
    const char* home = std::getenv("HOME");
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && *dataHome != '\0') {
        sources.folders.emplace_back(std::filesystem::path(dataHome) / "applications");
    } else if (home != nullptr && *home != '\0') {
        sources.folders.emplace_back(std::filesystem::path(home) / ".local/share/applications");
    }
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    const auto systemFolders = splitPathList(
        (dataDirs != nullptr && *dataDirs != '\0') ? dataDirs : "/usr/local/share:/usr/share", "applications");
    sources.folders.insert(sources.folders.end(), systemFolders.begin(), systemFolders.end());
    const char* path = std::getenv("PATH");
    sources.searchPath = splitPathList((path != nullptr && *path != '\0') ? path : "/usr/local/bin:/usr/bin:/bin", "");
    sources.readProcess = &DesktopEntries::readProcess;
    return sources;
}

DesktopEntries::Process DesktopEntries::readProcess(pid_t processId)
{
    Process process;
    const auto folder = std::filesystem::path("/proc") / std::to_string(processId);
    std::error_code error;
    process.executable = std::filesystem::read_symlink(folder / "exe", error);
    if (error) {
        process.executable.clear();
    }
    std::ifstream commandLine(folder / "cmdline", std::ios::binary);
    std::getline(commandLine, process.argument0, '\0');
    // Some programs rewrite their command line into one item with spaces between the words.
    if (const auto space = process.argument0.find(' ');
        space != std::string::npos && !std::filesystem::exists(process.argument0, error)) {
        process.argument0.resize(space);
    }
    return process;
}

DesktopEntries::DesktopEntries(Sources sources)
    : sources_(std::move(sources))
{
    for (const auto& folder : sources_.folders) {
        std::vector<std::filesystem::path> files;
        std::error_code error;
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            if (it->path().extension() == ".desktop") {
                files.push_back(it->path());
            }
        }
        // Directory order is the file system's: sorted, the same folder always reads the same.
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            read(file);
        }
    }
}

void DesktopEntries::read(const std::filesystem::path& file)
{
    const auto key = lowered(file.stem().string());
    if (byId_.contains(key)) {
        return;
    }
    std::ifstream stream(file);
    std::string line;
    bool inMain = false;
    bool hidden = false;
    Entry entry { file.stem().string(), {}, {} };
    std::string windowClass;
    std::vector<std::string> programs;
    while (std::getline(stream, line)) {
        const auto text = trimmed(line);
        if (text.starts_with('[')) {
            inMain = text == "[Desktop Entry]";
            continue;
        }
        if (!inMain) {
            continue;
        }
        if (text.starts_with("Name=")) {
            entry.name = text.substr(5);
        } else if (text.starts_with("Icon=")) {
            entry.icon = unescapedValue(text.substr(5));
        } else if (text.starts_with("StartupWMClass=")) {
            windowClass = text.substr(15);
        } else if (text.starts_with("Exec=")) {
            programs.push_back(execProgram(text.substr(5)));
        } else if (text.starts_with("TryExec=")) {
            programs.push_back(unescapedValue(text.substr(8)));
        } else if (text == "Hidden=true") {
            hidden = true;
        }
    }
    // A hidden entry takes its id away from the entries of later folders too.
    if (hidden) {
        byId_.emplace(key, std::string::npos);
        return;
    }
    byId_.emplace(key, entries_.size());
    for (const auto& program : programs) {
        if (program.empty()) {
            continue;
        }
        for (auto path : { std::filesystem::path(program), resolvedProgram(program) }) {
            if (std::find(entry.programs.begin(), entry.programs.end(), path) == entry.programs.end()) {
                entry.programs.push_back(std::move(path));
            }
        }
    }
    if (!windowClass.empty()) {
        byWindowClass_[lowered(windowClass)].push_back(entries_.size());
    }
    entries_.push_back(std::move(entry));
}

std::filesystem::path DesktopEntries::resolvedProgram(const std::string& program) const
{
    std::error_code error;
    if (program.find('/') != std::string::npos) {
        auto resolved = std::filesystem::canonical(program, error);
        return error ? std::filesystem::path(program) : resolved;
    }
    for (const auto& folder : sources_.searchPath) {
        const auto candidate = folder / program;
        if (std::filesystem::is_regular_file(candidate, error)) {
            auto resolved = std::filesystem::canonical(candidate, error);
            return error ? candidate : resolved;
        }
    }
    return program;
}

bool DesktopEntries::runs(const Entry& entry, const Process& process) const
{
    std::filesystem::path argument0;
    if (!process.argument0.empty()) {
        argument0 = process.argument0.find('/') != std::string::npos ? resolvedProgram(process.argument0)
                                                                     : std::filesystem::path(process.argument0);
    }
    for (const auto& program : entry.programs) {
        for (const auto& running : { process.executable, argument0 }) {
            if (running.empty()) {
                continue;
            }
            if (program == running || program.filename() == running.filename()) {
                return true;
            }
        }
    }
    return false;
}

bool DesktopEntries::claimedBy(const std::string& name, std::optional<pid_t> processId, const Entry*& entry) const
{
    entry = nullptr;
    const auto claimed = byWindowClass_.find(lowered(name));
    if (claimed == byWindowClass_.end()) {
        return false;
    }
    const auto& candidates = claimed->second;
    if (candidates.size() == 1) {
        entry = &entries_[candidates.front()];
    } else if (processId && sources_.readProcess) {
        const auto process = sources_.readProcess(*processId);
        const auto match = std::find_if(
            candidates.begin(), candidates.end(), [&](std::size_t index) { return runs(entries_[index], process); });
        if (match != candidates.end()) {
            entry = &entries_[*match];
        }
    }
    return true;
}

const DesktopEntries::Entry* DesktopEntries::forWindow(
    const std::string& windowClass, const std::string& instance, std::optional<pid_t> processId) const
{
    for (const auto* name : { &windowClass, &instance }) {
        if (name->empty()) {
            continue;
        }
        const Entry* entry = nullptr;
        if (claimedBy(*name, processId, entry)) {
            return entry;
        }
        if ((entry = forId(*name)) != nullptr) {
            return entry;
        }
    }
    return nullptr;
}

const DesktopEntries::Entry* DesktopEntries::forId(const std::string& id) const
{
    const auto found = byId_.find(lowered(id));
    return found != byId_.end() && found->second != std::string::npos ? &entries_[found->second] : nullptr;
}

} // namespace Platform
