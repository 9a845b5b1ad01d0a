#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace GoogleKit {

// Why a Google operation failed. The payloads are short words ("timeout", "urlerror_-1009",
// Google's error code) or an HTTP status, never a token, code, verifier or state.
class GoogleAuthError : public std::exception {
public:
    enum class Kind { network, server, denied, stateMismatch, disconnected };

    static GoogleAuthError network(std::string text);
    static GoogleAuthError server(std::int64_t status);
    static GoogleAuthError denied();
    static GoogleAuthError stateMismatch();
    static GoogleAuthError disconnected();

    Kind kind() const { return kind_; }
    // The text of `network`; empty otherwise.
    const std::string& text() const { return text_; }
    // The status of `server`; 0 otherwise.
    std::int64_t status() const { return status_; }

    const char* what() const noexcept override { return description_.c_str(); }
    bool operator==(const GoogleAuthError& other) const
    {
        return kind_ == other.kind_ && text_ == other.text_ && status_ == other.status_;
    }

private:
    GoogleAuthError(Kind kind, std::string text, std::int64_t status);

    Kind kind_;
    std::string text_;
    std::int64_t status_;
    std::string description_;
};

// A Google operation was stopped: its caller's stop token fired, or the loopback server it was
// waiting on was stopped.
class GoogleOperationCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "the Google operation was cancelled"; }
};

} // namespace GoogleKit
