#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace CaptureKit {

// Why a microphone start failed. Thrown by `MicCapture::start` (and by an engine builder for
// its own failures); every case reads the same to the user (`couldNotGrabMicrophone`).
// Equal when the case and the reason are equal.
class MicCaptureError : public std::exception {
public:
    enum class Kind {
        // The engine could not be brought up; `reason()` is a short text ("no-input-node",
        // "no-engine", "released", or an audio system error as "domain:code").
        engineStartFailed,
        // The attempt did not finish within its deadline.
        deviceTimeout,
    };

    static constexpr std::string_view couldNotGrabMicrophone
        = "Couldn't grab the microphone \u2014 check your input device.";

    static MicCaptureError engineStartFailed(std::string reason)
    {
        return { Kind::engineStartFailed, std::move(reason) };
    }
    static MicCaptureError deviceTimeout() { return { Kind::deviceTimeout, {} }; }

    Kind kind() const { return kind_; }
    // The reason of `engineStartFailed`; empty for `deviceTimeout`.
    const std::string& reason() const { return reason_; }

    std::string description() const { return std::string(couldNotGrabMicrophone); }
    std::string userMessage() const { return std::string(couldNotGrabMicrophone); }
    const char* what() const noexcept override { return couldNotGrabMicrophone.data(); }

    bool operator==(const MicCaptureError& other) const { return kind_ == other.kind_ && reason_ == other.reason_; }

private:
    MicCaptureError(Kind kind, std::string reason)
        : kind_(kind)
        , reason_(std::move(reason))
    {
    }

    Kind kind_;
    std::string reason_;
};

// A failure reported by the audio system itself (for PulseAudio: domain "pulse" and the
// `pa_context_errno` / `PA_ERR_*` code). The microphone source reports it to its caller as
// `MicCaptureError::engineStartFailed` with the reason "domain:code" (e.g. "pulse:6").
class AudioSystemError : public std::exception {
public:
    AudioSystemError(std::string domain, int code, std::string detail = {})
        : domain_(std::move(domain))
        , code_(code)
        , message_(domain_ + ":" + std::to_string(code_) + (detail.empty() ? "" : " " + detail))
    {
    }

    const std::string& domain() const { return domain_; }
    int code() const { return code_; }
    // "domain:code", the form the microphone source logs and reports.
    std::string reason() const { return domain_ + ":" + std::to_string(code_); }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string domain_;
    int code_;
    std::string message_;
};

} // namespace CaptureKit
