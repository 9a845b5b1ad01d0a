#pragma once

#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>

#include "GoogleKit/LoopbackCallbackParse.h"
#include "Support/Clock.h"

namespace GoogleKit {

// The one-shot HTTP listener that receives the browser's redirect at the end of a Google
// consent: it listens on 127.0.0.1 (never any other address) on a port the system picks, answers
// each connection's one request with a small page or a 404 and closes it, and hands the first
// usable callback to the waiting connect. Every accept, read and reply runs on a thread of its
// own (the serial queue "com.corvelle.google.loopback"). Serves one connect and is stopped after.
class LoopbackRedirectServer {
public:
    // `clock` measures the wait's time-out. The port is the system's pick; only tests give one of
    // their own (one already taken, to see a bind fail).
    LoopbackRedirectServer(std::string expectedState, std::shared_ptr<Support::Clock> clock, std::uint16_t port = 0);
    ~LoopbackRedirectServer(); // stops
    LoopbackRedirectServer(const LoopbackRedirectServer&) = delete;
    LoopbackRedirectServer& operator=(const LoopbackRedirectServer&) = delete;

    // Binds and starts listening; gives the bound port. Throws GoogleAuthError `network`
    // "listener_failed" when it cannot listen, "listener_cancelled" after `stop()`.
    std::uint16_t start();

    // Blocks until a usable callback arrives (one that arrived earlier is returned at once), the
    // time-out passes on the clock (GoogleAuthError `network` "timeout"), or the wait is cancelled
    // by `stop` or by the stop token (GoogleOperationCancelled). One wait per server.
    LoopbackOutcome waitForCallback(double timeoutSeconds, std::stop_token stop = {});

    // Closes the listener and every open connection, ends a wait with a cancellation and joins
    // the thread. Idempotent.
    void stop();

private:
    class Impl;
    std::shared_ptr<Impl> impl_;
};

} // namespace GoogleKit
