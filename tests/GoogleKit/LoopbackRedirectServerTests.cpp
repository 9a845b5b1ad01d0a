#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "GoogleKit/BrowserStandIn.h"
#include "GoogleKit/GoogleAuthError.h"
#include "GoogleKit/LoopbackRedirectServer.h"
#include "Support/Clock.h"

using namespace GoogleKit;
using namespace GoogleKitTests;
using namespace std::chrono_literals;

namespace {

const std::string successReply = LoopbackReplies::okResponse(LoopbackReplies::successPage());
const std::string failureReply = LoopbackReplies::okResponse(LoopbackReplies::failurePage());

struct ALoopbackRedirectServer : ::testing::Test {
    std::shared_ptr<Support::ManualClock> clock = std::make_shared<Support::ManualClock>();
    LoopbackRedirectServer server { "S", clock };
    std::uint16_t port = server.start();

    std::future<LoopbackOutcome> waitInBackground(std::stop_token stop = {})
    {
        return std::async(std::launch::async, [this, stop] { return server.waitForCallback(300, stop); });
    }
};

} // namespace

TEST_F(ALoopbackRedirectServer, AnswersStrayRequestsWith404AndEndsTheWaitOnTheRightCallback)
{
    EXPECT_NE(port, 0);
    auto wait = waitInBackground();
    EXPECT_EQ(getFromListener(port, "/favicon.ico"), LoopbackReplies::notFound);
    EXPECT_EQ(getFromListener(port, "/callback?code=abc&state=WRONG"), LoopbackReplies::notFound);
    EXPECT_EQ(getFromListener(port, "/callback?error=server_error"), LoopbackReplies::notFound);
    EXPECT_EQ(wait.wait_for(50ms), std::future_status::timeout) << "the wait goes on";

    EXPECT_EQ(getFromListener(port, "/callback?code=abc&state=S"), successReply);
    EXPECT_EQ(wait.get(), LoopbackOutcome::makeCode("abc", "S"));
}

TEST_F(ALoopbackRedirectServer, EndsTheWaitOnAnErrorCarryingTheExpectedState)
{
    auto wait = waitInBackground();
    EXPECT_EQ(getFromListener(port, "/callback?error=access_denied&state=S"), failureReply);
    EXPECT_EQ(wait.get(), LoopbackOutcome::makeDenied("S"));
}

TEST_F(ALoopbackRedirectServer, AssemblesAHeadSplitOverSeveralWritesAndDropsOneTooLongWithoutItsEnd)
{
    EXPECT_EQ(exchangeWithListener(port, { "GET /callback?co", "de=abc&sta", "te=S HTTP/1.1\r\nHost: x\r\n", "\r\n" }),
        successReply);
    EXPECT_EQ(
        exchangeWithListener(port, { "GET /callback?code=abc&state=S HTTP/1.1\r\nX: " + std::string(16385, 'a') }), "");
    EXPECT_EQ(exchangeWithListener(port, { "GET /callback?code=abc&state=S HTTP/1.1\r\n" }, true), "")
        << "an early close gets no reply";
    EXPECT_EQ(server.waitForCallback(300), LoopbackOutcome::makeCode("abc", "S"));
}

TEST_F(ALoopbackRedirectServer, ReturnsACallbackThatCameBeforeTheWaitAndDropsASecondOne)
{
    EXPECT_EQ(getFromListener(port, "/callback?code=first&state=S"), successReply);
    EXPECT_EQ(getFromListener(port, "/callback?code=second&state=S"), successReply);
    EXPECT_EQ(server.waitForCallback(300), LoopbackOutcome::makeCode("first", "S"));
}

TEST_F(ALoopbackRedirectServer, EndsTheWaitAtTheTimeoutOnItsClock)
{
    auto wait = waitInBackground();
    std::this_thread::sleep_for(50ms);
    clock->advance(299s);
    EXPECT_EQ(wait.wait_for(50ms), std::future_status::timeout);
    clock->advance(1s);
    try {
        wait.get();
        FAIL() << "the wait should have timed out";
    } catch (const GoogleAuthError& error) {
        EXPECT_EQ(error, GoogleAuthError::network("timeout"));
    }
}

TEST_F(ALoopbackRedirectServer, StopEndsTheWaitWithACancellationClosesOpenConnectionsAndRefusesNewOnes)
{
    auto wait = waitInBackground();
    // A connection that never finishes its head stays open until the stop.
    auto idle = std::async(std::launch::async, [this] { return exchangeWithListener(port, { "GET /callback" }); });
    std::this_thread::sleep_for(100ms);
    server.stop();
    EXPECT_THROW(wait.get(), GoogleOperationCancelled);
    EXPECT_EQ(idle.get(), "");
    EXPECT_NO_THROW(server.stop());
    EXPECT_FALSE(somethingListensOn(port));
    EXPECT_THROW(server.waitForCallback(300), GoogleOperationCancelled);
    try {
        server.start();
        FAIL() << "a stopped server should not start";
    } catch (const GoogleAuthError& error) {
        EXPECT_EQ(error, GoogleAuthError::network("listener_cancelled"));
    }
}

TEST_F(ALoopbackRedirectServer, TheCallersStopTokenCancelsTheWait)
{
    std::stop_source source;
    auto wait = waitInBackground(source.get_token());
    std::this_thread::sleep_for(50ms);
    source.request_stop();
    EXPECT_THROW(wait.get(), GoogleOperationCancelled);
}

TEST_F(ALoopbackRedirectServer, RefusesConnectionsToEveryAddressButTheOneItListensOn)
{
    ASSERT_EQ(connectionErrorTo("127.0.0.1", port), 0) << "the listener itself accepts";
    // On Linux the whole of 127/8 is this machine, but only 127.0.0.1 is bound.
    EXPECT_EQ(connectionErrorTo("127.0.0.2", port), ECONNREFUSED);
    EXPECT_EQ(connectionErrorTo("127.1.2.3", port), ECONNREFUSED);
    // Every other address of the machine's interfaces: ::1 and whatever the network gave.
    const auto others = otherAddressesOfThisMachine();
    for (const auto& [address, interface] : others)
        EXPECT_EQ(connectionErrorTo(address, port), ECONNREFUSED) << address << " on " << interface;
    RecordProperty("other addresses", static_cast<int>(others.size()));

    // None of those reached it: the listener still serves the browser on 127.0.0.1.
    EXPECT_EQ(getFromListener(port, "/callback?code=abc&state=S"), successReply);
    EXPECT_EQ(server.waitForCallback(300), LoopbackOutcome::makeCode("abc", "S"));
}

TEST(ALoopbackRedirectServerThatCannotBind, FailsWithListenerFailedAndStopsCleanly)
{
    const TakenPort taken;
    LoopbackRedirectServer server("S", std::make_shared<Support::ManualClock>(), taken.port());
    try {
        server.start();
        FAIL() << "the bind should have failed";
    } catch (const GoogleAuthError& error) {
        EXPECT_EQ(error, GoogleAuthError::network("listener_failed"));
    }
    EXPECT_NO_THROW(server.stop());
    EXPECT_NO_THROW(server.stop());
    EXPECT_THROW(server.waitForCallback(300), GoogleOperationCancelled);
    // The port's owner is untouched.
    EXPECT_TRUE(somethingListensOn(taken.port()));
}
