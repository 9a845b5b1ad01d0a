#pragma once

#include <exception>
#include <string>

#include "Support/Date.h"

namespace CallPipeline {

// What the logs and the progress texts say about a caught failure.
struct FailureDescription {
    // "VoiceClient.VoiceTransportError", "Store.StoreError", a std::error_category's name, or
    // "std.exception".
    std::string domain;
    long code = 0;
    // A sentence for the user's eyes.
    std::string description;
};

FailureDescription describe(std::exception_ptr failure);

// "Call — " and the start time with the user's locale's medium date and short time.
std::string fallbackCallTitle(Support::Date start);

} // namespace CallPipeline
