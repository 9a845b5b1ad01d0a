#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "Support/LocalWebSocketServer.h"

namespace CorvelleAppTests {

// The speech API's wire on one port, as the real service has it: the REST routes (transcription,
// chat plain or streamed, models) and the realtime socket beside them, which either speaks the
// realtime protocol or refuses the upgrade. A transcription session is answered "session.updated"
// for each update and, on the commit, with the take's transcript in two deltas; a text session's
// response request with the rewrite. What a take says is set by the test, before the take.
class FakeSpeechService {
public:
    enum class Realtime { speaks, refused };

    // What the service hears in a take and what its rewrite of that makes.
    struct Take {
        std::string transcript;
        std::string enhanced;
    };

    FakeSpeechService(Realtime realtime, Take take);

    int port() const { return server_.port(); }
    const TestPeers::LocalWebSocketServer& socket() const { return server_; }

    // The take that the next transcription and rewrite answer with.
    void setTake(Take take);

    std::atomic<int> transcriptions { 0 };
    std::atomic<int> chats { 0 };
    std::atomic<int> responses { 0 };

private:
    Take take() const;
    TestPeers::LocalWebSocketServer::HttpReply answer(const TestPeers::LocalWebSocketServer::HttpRequest& request);
    std::vector<TestPeers::WebSocketStep> answer(const Support::WebSocketMessage& message);

    mutable std::mutex mutex_;
    Take take_;
    TestPeers::LocalWebSocketServer server_;
};

} // namespace CorvelleAppTests
