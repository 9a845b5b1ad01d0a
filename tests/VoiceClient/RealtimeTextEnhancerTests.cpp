#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Support/Clock.h"
#include "Support/Json.h"
#include "Support/Log.h"
#include "Support/SerialQueue.h"
#include "VoiceClient/RealtimeTextEnhancer.h"

using Support::Json::json;
using VoiceClient::RealtimeEnhanceError;
using VoiceClient::RealtimeTextEnhancer;
using namespace std::chrono_literals;

namespace {

// A text channel that records what is sent and lets the test deliver server messages.
class FakeChannel final : public VoiceClient::RealtimeTextChannel {
public:
    void send(std::string message) override
    {
        std::lock_guard lock(mutex);
        sent.push_back(json::parse(message));
    }
    void setHandlers(MessageHandler onMessage, FailureHandler onFailure) override
    {
        message = std::move(onMessage);
        failure = std::move(onFailure);
        if (failedBefore)
            failure("pooled socket failed before handover");
    }
    void confirmAlive(std::function<void(bool)> alive) override
    {
        ++aliveChecks;
        if (alive)
            alive(true);
    }
    std::vector<std::string> sentTypes()
    {
        std::lock_guard lock(mutex);
        std::vector<std::string> types;
        for (const auto& m : sent)
            types.push_back(m["type"]);
        return types;
    }

    std::mutex mutex;
    std::vector<json> sent;
    MessageHandler message;
    FailureHandler failure;
    bool failedBefore = false;
    int aliveChecks = 0;
};

std::string created(const std::string& id, std::optional<std::string> tag = std::nullopt)
{
    json response = { { "id", id } };
    if (tag)
        response["metadata"] = { { RealtimeTextEnhancer::metadataKey, *tag } };
    return json { { "type", "response.created" }, { "response", response } }.dump();
}
std::string delta(const std::string& text, std::optional<std::string> id = std::nullopt)
{
    json event = { { "type", "response.output_text.delta" }, { "delta", text } };
    if (id)
        event["response_id"] = *id;
    return event.dump();
}
std::string done(const std::string& id, const std::string& status = "completed")
{
    return json { { "type", "response.done" }, { "response", { { "id", id }, { "status", status } } } }.dump();
}

class RealtimeTextEnhancerTest : public ::testing::Test {
protected:
    void advance(Support::Clock::Duration duration)
    {
        clock->advance(duration);
        timers->sync([] {});
    }

    Support::Log::Capture log;
    std::shared_ptr<Support::ManualClock> clock = std::make_shared<Support::ManualClock>();
    std::shared_ptr<Support::SerialQueue> timers = std::make_shared<Support::SerialQueue>("test.stall", clock);
    std::shared_ptr<FakeChannel> channel = std::make_shared<FakeChannel>();
    std::shared_ptr<RealtimeTextEnhancer> enhancer = RealtimeTextEnhancer::create(channel, 2500ms, clock, timers);
};

TEST_F(RealtimeTextEnhancerTest, SendsOneOutOfBandRequestAndStreamsItsDeltas)
{
    auto stream = enhancer->enhance("raw text", "Rewrite.");
    ASSERT_EQ(channel->sent.size(), 1u);
    const auto& request = channel->sent[0];
    EXPECT_EQ(request["type"], "response.create");
    EXPECT_EQ(request["response"]["conversation"], "none");
    EXPECT_EQ(request["response"]["output_modalities"], json::array({ "text" }));
    EXPECT_EQ(request["response"]["instructions"], "Rewrite.");
    EXPECT_EQ(request["response"]["input"][0]["role"], "user");
    EXPECT_EQ(
        request["response"]["input"][0]["content"][0], (json { { "type", "input_text" }, { "text", "raw text" } }));
    channel->message(delta("Be")); // before "response.created": accepted
    channel->message(created("r1", "1"));
    channel->message(delta("", "r1"));
    channel->message(delta("tter", "r1"));
    channel->message(delta("ignored", "other"));
    channel->message(json { { "type", "response.output_text.done" }, { "text", "Better" } }.dump());
    channel->message(done("r1"));
    EXPECT_EQ(stream->next(), "Be");
    EXPECT_EQ(stream->next(), "tter");
    EXPECT_EQ(stream->next(), std::nullopt);
    EXPECT_EQ(channel->sentTypes(), std::vector<std::string> { "response.create" }); // no cancel after a normal end
}

TEST_F(RealtimeTextEnhancerTest, ASecondRequestWhileOneIsInFlightIsBusy)
{
    auto first = enhancer->enhance("a", "i");
    auto second = enhancer->enhance("b", "i");
    EXPECT_THROW(
        {
            try {
                second->next();
            } catch (const RealtimeEnhanceError& error) {
                EXPECT_EQ(error, RealtimeEnhanceError::busy());
                throw;
            }
        },
        RealtimeEnhanceError);
    EXPECT_EQ(channel->sent.size(), 1u);
    channel->message(delta("ok"));
    channel->message(done("r"));
    EXPECT_EQ(first->collect(), "ok");
}

struct EndingCase {
    const char* name;
    std::string event;
    RealtimeEnhanceError expected;
};

class Endings : public RealtimeTextEnhancerTest, public ::testing::WithParamInterface<EndingCase> { };

TEST_P(Endings, EndTheStreamWithTheirError)
{
    auto stream = enhancer->enhance("t", "i");
    channel->message(delta("part"));
    channel->message(GetParam().event);
    EXPECT_EQ(stream->next(), "part"); // pieces already yielded stay with the consumer
    try {
        stream->next();
        FAIL();
    } catch (const RealtimeEnhanceError& error) {
        EXPECT_EQ(error, GetParam().expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Endings,
    ::testing::Values(EndingCase { "incomplete", done("r", "incomplete"),
                          RealtimeEnhanceError::responseFailed("response incomplete") },
        EndingCase { "errorWithoutMessage", R"({"type":"error","error":{}})",
            RealtimeEnhanceError::serverError("unknown realtime error") }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RealtimeTextEnhancerTest, AChannelFailureEndsTheResponse)
{
    auto stream = enhancer->enhance("t", "i");
    channel->failure("ws receive: lost");
    EXPECT_THROW(stream->next(), RealtimeEnhanceError);
}

TEST_F(RealtimeTextEnhancerTest, DeltasASecondApartNeverStallButSilenceDoes)
{
    auto stream = enhancer->enhance("t", "i");
    for (int i = 0; i < 5; ++i) {
        advance(1s);
        channel->message(delta(""));
    }
    EXPECT_EQ(channel->sentTypes(), std::vector<std::string> { "response.create" });
    advance(2499ms);
    EXPECT_EQ(channel->sentTypes().size(), 1u);
    advance(1ms);
    EXPECT_EQ(channel->sentTypes(), (std::vector<std::string> { "response.create", "response.cancel" }));
    try {
        stream->next();
        FAIL();
    } catch (const RealtimeEnhanceError& error) {
        EXPECT_EQ(error, RealtimeEnhanceError::socketFailed("enhance stalled"));
    }
    EXPECT_TRUE(log.contains("Corvelle realtime enhance stall=2.5s"));
    advance(10s);
    EXPECT_EQ(channel->sentTypes().size(), 2u); // the cancel went out once
}

TEST_F(RealtimeTextEnhancerTest, CancellingTheStreamSendsOneCancelAndLateEventsNeverReachTheNextResponse)
{
    auto first = enhancer->enhance("first take", "i");
    first->cancel();
    first.reset();
    EXPECT_EQ(channel->sentTypes(), (std::vector<std::string> { "response.create", "response.cancel" }));

    auto second = enhancer->enhance("second take", "i");
    EXPECT_EQ(channel->sent.back()["response"]["metadata"][RealtimeTextEnhancer::metadataKey], "2");
    // The cancelled response started late, then its events and its end arrive.
    channel->message(created("old", "1"));
    channel->message(delta("first take's words", "old"));
    channel->message(done("old", "cancelled"));
    channel->message(created("new", "2"));
    channel->message(delta("second", "new"));
    channel->message(done("new"));
    EXPECT_EQ(second->collect(), "second");
    EXPECT_EQ(channel->sentTypes().size(), 3u);
}

TEST_F(RealtimeTextEnhancerTest, AChannelThatFailedBeforeHandOverFailsTheNextResponseAtOnceWithoutSendingIt)
{
    auto failed = std::make_shared<FakeChannel>();
    failed->failedBefore = true;
    auto late = RealtimeTextEnhancer::create(failed, 2500ms, clock, timers);
    EXPECT_TRUE(late->channelFailed());
    auto stream = late->enhance("t", "i");
    try {
        stream->next();
        FAIL() << "the response should have failed";
    } catch (const RealtimeEnhanceError& error) {
        EXPECT_EQ(error, RealtimeEnhanceError::socketFailed("pooled socket failed before handover"));
    }
    EXPECT_TRUE(failed->sentTypes().empty());
    EXPECT_FALSE(log.contains("stall"));
}

TEST_F(RealtimeTextEnhancerTest, TellsItsOwnerOnceWhenTheChannelFailsWhileIdle)
{
    int told = 0;
    enhancer->setOnChannelFailure([&] { ++told; });
    channel->failure("ws receive: The server closed the connection (code 1001).");
    channel->failure("ws receive: again");
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(enhancer->channelFailed());
    // An owner that asks after the failure hears at once.
    int lateTold = 0;
    enhancer->setOnChannelFailure([&] { ++lateTold; });
    EXPECT_EQ(lateTold, 1);
    try {
        enhancer->enhance("t", "i")->next();
        FAIL() << "the response should have failed";
    } catch (const RealtimeEnhanceError& error) {
        EXPECT_EQ(
            error, RealtimeEnhanceError::socketFailed("ws receive: The server closed the connection (code 1001)."));
    }
}

TEST_F(RealtimeTextEnhancerTest, ChecksTheChannelIsAliveAfterSendingEachRequest)
{
    auto stream = enhancer->enhance("t", "i");
    EXPECT_EQ(channel->sentTypes(), std::vector<std::string> { "response.create" });
    EXPECT_EQ(channel->aliveChecks, 1);
    // A channel that does not answer reports it as a failure, which ends the response at once.
    channel->failure("pooled socket did not answer");
    try {
        stream->next();
        FAIL() << "the response should have failed";
    } catch (const RealtimeEnhanceError& error) {
        EXPECT_EQ(error, RealtimeEnhanceError::socketFailed("pooled socket did not answer"));
    }
    EXPECT_FALSE(log.contains("stall"));
}

TEST(RealtimeTextEnhancerInstructions, FollowTheModeWithToneAndSpellings)
{
    EXPECT_EQ(RealtimeTextEnhancer::instructions("Tidy.", "warm", { "Zibbo", "voxlet" }),
        "Tidy.\n\nTone: warm\n\nCanonical spellings: Zibbo, voxlet.");
    EXPECT_EQ(RealtimeTextEnhancer::instructions("Tidy.", std::nullopt, {}), "Tidy.");
}

} // namespace
