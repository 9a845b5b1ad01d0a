#pragma once

#include <exception>
#include <string_view>

namespace DictationCoordinator {

// Why an upload of a take's audio gave no transcript, in the terms the user is told.
enum class UploadFailure {
    // No connection could be made.
    unreachable,
    // The connection broke before a reply came.
    connectionLost,
    // The service took longer than the request may wait.
    timedOut,
    // The service refused the key (401, 403), or there is no key to send.
    keyRefused,
    // The service turned the request away for now (429).
    serviceBusy,
    // The service answered with an error status or with a reply that is not a transcript.
    serviceFailed,
};

// "unreachable", "connectionLost", "timedOut", "keyRefused", "serviceBusy", "serviceFailed".
std::string_view toString(UploadFailure failure);

// The cause of an upload's exception: a VoiceTransportError by its case and code, an HttpError by
// its code; anything else counts as `serviceFailed`.
UploadFailure uploadFailureOf(const std::exception_ptr& error);

} // namespace DictationCoordinator
