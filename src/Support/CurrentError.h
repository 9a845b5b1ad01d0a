#pragma once

#include <exception>
#include <string>

namespace Support {

// The cause of the exception being handled, for a log line inside a `catch`: its `what()`, or
// "unknown error" for anything that is not a std::exception (and outside a catch).
inline std::string currentError()
{
    const auto current = std::current_exception();
    if (!current)
        return "unknown error";
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        // Anything else carries no text of its own.
    }
    return "unknown error";
}

// The cause of a kept exception, for a log line: its `what()`, or `otherwise` for anything that
// is not a std::exception.
inline std::string errorText(const std::exception_ptr& failure, const std::string& otherwise = "unknown error")
{
    if (!failure)
        return otherwise;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        // Anything else carries no text of its own.
    }
    return otherwise;
}

} // namespace Support
