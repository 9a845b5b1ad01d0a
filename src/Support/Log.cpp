#include "Support/Log.h"

#include <cstdio>

#include <syslog.h>

namespace Support {

namespace {

class SystemLogSink : public LogSink {
public:
    SystemLogSink() { ::openlog("corvelle", LOG_PID, LOG_USER); }

    void write(LogLevel level, std::string_view line) override
    {
        int priority = level == LogLevel::error ? LOG_ERR : level == LogLevel::debug ? LOG_DEBUG : LOG_INFO;
        ::syslog(priority, "%.*s", static_cast<int>(line.size()), line.data());
        std::lock_guard lock(mutex_);
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    }

private:
    std::mutex mutex_;
};

std::mutex& sinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<LogSink>& currentSink()
{
    static std::shared_ptr<LogSink> sink;
    return sink;
}

std::shared_ptr<LogSink> systemSink()
{
    static auto sink = std::make_shared<SystemLogSink>();
    return sink;
}

std::shared_ptr<LogSink> activeSink()
{
    std::lock_guard lock(sinkMutex());
    return currentSink() ? currentSink() : systemSink();
}

} // namespace

void Log::write(LogLevel level, std::string_view line)
{
    // The sink is taken under the lock and written to outside it.
    activeSink()->write(level, line);
}

void Log::setSink(std::shared_ptr<LogSink> sink)
{
    std::lock_guard lock(sinkMutex());
    currentSink() = std::move(sink);
}

// Shared with the sink slot, so a line written on another thread while the capture ends
// still lands in live memory.
class Log::Capture::Buffer : public LogSink {
public:
    void write(LogLevel, std::string_view line) override
    {
        std::lock_guard lock(mutex);
        lines.emplace_back(line);
    }

    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

Log::Capture::Capture()
    : buffer_(std::make_shared<Buffer>())
{
    std::lock_guard lock(sinkMutex());
    previous_ = currentSink();
    currentSink() = buffer_;
}

Log::Capture::~Capture()
{
    std::lock_guard lock(sinkMutex());
    if (currentSink() == buffer_)
        currentSink() = previous_;
}

std::vector<std::string> Log::Capture::lines() const
{
    std::lock_guard lock(buffer_->mutex);
    return buffer_->lines;
}

bool Log::Capture::contains(std::string_view fragment) const
{
    return count(fragment) > 0;
}

std::size_t Log::Capture::count(std::string_view fragment) const
{
    std::lock_guard lock(buffer_->mutex);
    std::size_t n = 0;
    for (const auto& line : buffer_->lines)
        if (line.find(fragment) != std::string::npos)
            ++n;
    return n;
}

} // namespace Support
