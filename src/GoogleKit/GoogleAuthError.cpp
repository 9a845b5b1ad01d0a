#include "GoogleKit/GoogleAuthError.h"

#include <utility>

namespace GoogleKit {

GoogleAuthError::GoogleAuthError(Kind kind, std::string text, std::int64_t status)
    : kind_(kind)
    , text_(std::move(text))
    , status_(status)
{
    switch (kind_) {
    case Kind::network:
        description_ = "network: " + text_;
        break;
    case Kind::server:
        description_ = "server: " + std::to_string(status_);
        break;
    case Kind::denied:
        description_ = "denied";
        break;
    case Kind::stateMismatch:
        description_ = "stateMismatch";
        break;
    case Kind::disconnected:
        description_ = "disconnected";
        break;
    }
}

GoogleAuthError GoogleAuthError::network(std::string text)
{
    return { Kind::network, std::move(text), 0 };
}
GoogleAuthError GoogleAuthError::server(std::int64_t status)
{
    return { Kind::server, {}, status };
}
GoogleAuthError GoogleAuthError::denied()
{
    return { Kind::denied, {}, 0 };
}
GoogleAuthError GoogleAuthError::stateMismatch()
{
    return { Kind::stateMismatch, {}, 0 };
}
GoogleAuthError GoogleAuthError::disconnected()
{
    return { Kind::disconnected, {}, 0 };
}

} // namespace GoogleKit
