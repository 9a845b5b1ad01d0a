#include "VoiceClient/VoiceTransportError.h"

#include <utility>

namespace VoiceClient {

VoiceTransportError::VoiceTransportError(Kind kind, std::string message, int code)
    : kind_(kind)
    , message_(std::move(message))
    , code_(code)
{
}

VoiceTransportError VoiceTransportError::network(std::string message, int code)
{
    return VoiceTransportError(Kind::network, std::move(message), code);
}

VoiceTransportError VoiceTransportError::decoding(std::string message)
{
    return VoiceTransportError(Kind::decoding, std::move(message));
}

VoiceTransportError VoiceTransportError::notConfigured()
{
    return VoiceTransportError(Kind::notConfigured, {});
}

VoiceTransportError VoiceTransportError::quotaExceeded()
{
    return VoiceTransportError(Kind::quotaExceeded, {});
}

std::optional<VoiceTransportError> VoiceTransportError::forStatus(int status)
{
    if (status >= 200 && status <= 299)
        return std::nullopt;
    if (status == 401 || status == 403)
        return notConfigured();
    if (status == 429)
        return quotaExceeded();
    return network("HTTP " + std::to_string(status), status);
}

const char* VoiceTransportError::what() const noexcept
{
    switch (kind_) {
    case Kind::network:
    case Kind::decoding:
        return message_.c_str();
    case Kind::notConfigured:
        return "notConfigured";
    case Kind::quotaExceeded:
        return "quotaExceeded";
    }
    return "";
}

bool VoiceTransportError::operator==(const VoiceTransportError& other) const
{
    if (kind_ != other.kind_)
        return false;
    switch (kind_) {
    case Kind::network:
    case Kind::decoding:
        return message_ == other.message_;
    case Kind::notConfigured:
    case Kind::quotaExceeded:
        return true;
    }
    return false;
}

std::string toString(VoiceTransportError::Kind kind)
{
    switch (kind) {
    case VoiceTransportError::Kind::network:
        return "network";
    case VoiceTransportError::Kind::decoding:
        return "decoding";
    case VoiceTransportError::Kind::notConfigured:
        return "notConfigured";
    case VoiceTransportError::Kind::quotaExceeded:
        return "quotaExceeded";
    }
    return {};
}

} // namespace VoiceClient
