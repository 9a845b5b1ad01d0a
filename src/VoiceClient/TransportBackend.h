#pragma once

#include <optional>
#include <string>

#include "Support/Url.h"
#include "VoiceClient/TransportRoute.h"

namespace VoiceClient {

// Where the HTTP transport sends a request and how it is authorised. The transport builds
// every body itself and sends the same bytes whichever backend it holds; a backend adds only
// the address and the Authorization value. Implementations are immutable and may be used
// from any thread at once.
class TransportBackend {
public:
    // The address of a route and the complete value of its Authorization header ("Bearer "
    // and the credential). Holds a secret: never log `authorization`.
    struct Endpoint {
        Support::Url url;
        std::string authorization;

        bool operator==(const Endpoint&) const = default;
    };

    virtual ~TransportBackend() = default;

    // Blocks until it has an answer (a key-store read or a token refresh); call it off the UI
    // thread. None means there is no credential at this moment (no key stored, signed out, or
    // a configured address that a credential must not be sent to): the caller fails with
    // `notConfigured` and sends nothing.
    virtual std::optional<Endpoint> endpoint(TransportRoute route) const = 0;

    // The address a connection warm-up touches with a bare HEAD request (no credential).
    virtual Support::Url prewarmURL() const = 0;
};

} // namespace VoiceClient
