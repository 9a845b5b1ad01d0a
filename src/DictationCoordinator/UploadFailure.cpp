#include "DictationCoordinator/UploadFailure.h"

#include "Support/Http.h"
#include "VoiceClient/VoiceTransportError.h"

namespace DictationCoordinator {

namespace {

// A transport failure code (negative) or an HTTP status (positive); 0 when nothing is known of
// the exchange, which only a connection that never got going leaves behind.
UploadFailure byCode(int code)
{
    if (code == Support::HttpErrorCode::timedOut) {
        return UploadFailure::timedOut;
    }
    if (code == Support::HttpErrorCode::networkConnectionLost || code == Support::HttpErrorCode::badServerResponse) {
        return UploadFailure::connectionLost;
    }
    if (code == 401 || code == 403) {
        return UploadFailure::keyRefused;
    }
    if (code == 429) {
        return UploadFailure::serviceBusy;
    }
    if (code > 0) {
        return UploadFailure::serviceFailed;
    }
    return UploadFailure::unreachable;
}

} // namespace

std::string_view toString(UploadFailure failure)
{
    switch (failure) {
    case UploadFailure::unreachable:
        return "unreachable";
    case UploadFailure::connectionLost:
        return "connectionLost";
    case UploadFailure::timedOut:
        return "timedOut";
    case UploadFailure::keyRefused:
        return "keyRefused";
    case UploadFailure::serviceBusy:
        return "serviceBusy";
    case UploadFailure::serviceFailed:
        return "serviceFailed";
    }
    return "serviceFailed";
}

UploadFailure uploadFailureOf(const std::exception_ptr& error)
{
    using Kind = VoiceClient::VoiceTransportError::Kind;
    try {
        std::rethrow_exception(error);
    } catch (const VoiceClient::VoiceTransportError& failure) {
        switch (failure.kind()) {
        case Kind::notConfigured:
            return UploadFailure::keyRefused;
        case Kind::quotaExceeded:
            return UploadFailure::serviceBusy;
        case Kind::decoding:
            return UploadFailure::serviceFailed;
        case Kind::network:
            return byCode(failure.code());
        }
    } catch (const Support::HttpError& failure) {
        return byCode(failure.code());
    } catch (...) {
        // Any other failure is the service's.
    }
    return UploadFailure::serviceFailed;
}

} // namespace DictationCoordinator
