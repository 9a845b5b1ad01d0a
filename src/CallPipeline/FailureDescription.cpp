#include "CallPipeline/FailureDescription.h"

#include <memory>
#include <system_error>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "Store/SQLiteStatement.h"
#include "VoiceClient/VoiceTransportError.h"

namespace CallPipeline {

FailureDescription describe(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const VoiceClient::VoiceTransportError& error) {
        const long code = error.code() != 0 ? error.code() : static_cast<long>(error.kind());
        std::string description;
        switch (error.kind()) {
        case VoiceClient::VoiceTransportError::Kind::network:
            description = "The speech service could not be reached (" + error.message() + ").";
            break;
        case VoiceClient::VoiceTransportError::Kind::decoding:
            description = "The speech service sent a reply that could not be read.";
            break;
        case VoiceClient::VoiceTransportError::Kind::notConfigured:
            description = "The speech service is not set up: sign in or add a key.";
            break;
        case VoiceClient::VoiceTransportError::Kind::quotaExceeded:
            description = "The speech service's quota is used up for now.";
            break;
        }
        return { "VoiceClient.VoiceTransportError", code, description };
    } catch (const Store::StoreError& error) {
        return { "Store.StoreError", static_cast<long>(error.kind()), error.what() };
    } catch (const std::system_error& error) {
        return { error.code().category().name(), error.code().value(), error.what() };
    } catch (const std::exception& error) {
        return { "std.exception", 0, error.what() };
    } catch (...) {
        return { "unknown", 0, "An unknown error occurred." };
    }
}

std::string fallbackCallTitle(Support::Date start)
{
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateTimeInstance(
        icu::DateFormat::kMedium, icu::DateFormat::kShort, icu::Locale::getDefault()));
    std::string text;
    if (format) {
        icu::UnicodeString formatted;
        format->format(static_cast<UDate>(start.microsecondsSince1970()) / 1000.0, formatted);
        formatted.toUTF8String(text);
    } else {
        text = start.iso8601();
    }
    return "Call \u2014 " + text;
}

} // namespace CallPipeline
