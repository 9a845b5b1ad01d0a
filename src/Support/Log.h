#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace Support {

enum class LogLevel { debug, info, error };

// Where log lines go. Called from any thread; an implementation synchronises itself.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(LogLevel level, std::string_view line) = 0;
};

// One line per event, to the system log and standard error, worded as the caller gives it
// ("Corvelle store: sqlite open attempt 1/3 failed: ..."). A test swaps the sink with
// Log::Capture to read what was written.
class Log {
public:
    static void debug(std::string_view line) { write(LogLevel::debug, line); }
    static void info(std::string_view line) { write(LogLevel::info, line); }
    static void error(std::string_view line) { write(LogLevel::error, line); }

    template <class... Args> static void info(fmt::format_string<Args...> format, Args&&... args)
    {
        write(LogLevel::info, fmt::format(format, std::forward<Args>(args)...));
    }
    template <class... Args> static void error(fmt::format_string<Args...> format, Args&&... args)
    {
        write(LogLevel::error, fmt::format(format, std::forward<Args>(args)...));
    }
    template <class... Args> static void debug(fmt::format_string<Args...> format, Args&&... args)
    {
        write(LogLevel::debug, fmt::format(format, std::forward<Args>(args)...));
    }

    static void write(LogLevel level, std::string_view line);

    // Replaces the sink for the whole process; an empty pointer restores the system log.
    static void setSink(std::shared_ptr<LogSink> sink);

    // Captures every line written while it lives (on any thread), restoring the previous
    // sink when it goes away.
    class Capture {
    public:
        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;

        std::vector<std::string> lines() const;
        bool contains(std::string_view fragment) const;
        std::size_t count(std::string_view fragment) const;

    private:
        class Buffer;
        std::shared_ptr<Buffer> buffer_;
        std::shared_ptr<LogSink> previous_;
    };
};

} // namespace Support
