#include "DictationCore/FNDiagLog.h"

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace DictationCore {

namespace {

void appendLine(const std::filesystem::path& folder, const std::string& line)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    ::chmod(folder.c_str(), 0700);
    const auto file = folder / FNDiagLog::fileName;
    const auto size = std::filesystem::file_size(file, error);
    if (!error && size >= FNDiagLog::rotationThreshold) {
        const auto rotated = folder / FNDiagLog::rotatedFileName;
        std::filesystem::remove(rotated, error);
        std::filesystem::rename(file, rotated, error);
    }
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    const char* data = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written <= 0) {
            break;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    ::close(fd);
}

} // namespace

FNDiagLog::FNDiagLog(std::filesystem::path folder, std::shared_ptr<Support::Clock> clock)
    : folder_(std::move(folder))
    , clock_(clock ? std::move(clock) : std::make_shared<Support::SystemClock>())
    , queue_(std::make_shared<Support::SerialQueue>("corvelle.fndiag"))
{
}

std::filesystem::path FNDiagLog::defaultFolder()
{
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') {
        return std::filesystem::path(data) / "Corvelle";
    }
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : "/tmp") / ".local" / "share" / "Corvelle";
}

std::string FNDiagLog::formatLine(const std::string& timestamp, const std::string& event, const Fields& fields)
{
    std::string line = timestamp + " " + event;
    for (const auto& [key, value] : fields) {
        line += " " + key + "=" + value;
    }
    // Values come from other applications (window classes, titles): a line break in one must
    // not start a line of its own.
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    line.push_back('\n');
    return line;
}

void FNDiagLog::log(std::string event, Fields fields)
{
    const auto at = clock_->now();
    queue_->async([folder = folder_, at, event = std::move(event), fields = std::move(fields)] {
        appendLine(folder, formatLine(at.iso8601(), event, fields));
    });
}

void FNDiagLog::waitUntilWritten()
{
    queue_->sync([] {});
}

} // namespace DictationCore
