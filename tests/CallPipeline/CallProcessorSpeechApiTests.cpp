#include "CallPipeline/CallProcessorFixture.h"

#include "TestSupport/FakeSpeechApi.h"

#include <thread>

using namespace CallPipeline;
using namespace CallPipelineTests;
using VoiceClientTests::FakeSpeechApi;

namespace {

// The processor over the real HTTP transport, talking to the local fake of the speech API.
class CallProcessorSpeechApiTest : public CallProcessorTest {
protected:
    VoiceClientTests::TransportRig rig;

    void SetUp() override
    {
        CallProcessorTest::SetUp();
        transport = nullptr;
    }

    std::shared_ptr<CallProcessor> makeRealProcessor()
    {
        CallProcessor::Services services;
        services.store = store;
        services.transport = rig.transport;
        services.languageHint = [] { return std::optional<std::string>(); };
        services.lensProvider = [](const std::string&) { return std::optional<AppCore::CallLens>(); };
        services.executor = executor;
        services.mainQueue = queue;
        services.callsFolder = calls;
        services.costReportHome = scratch.path() / "home";
        return CallProcessor::make(std::move(services));
    }

    void scriptRecappedCall()
    {
        // Both microphone spans get the same words, so the order in which the concurrent span
        // requests take the replies does not matter.
        rig.api.enqueue(FakeSpeechApi::transcription("Hello there."));
        rig.api.enqueue(FakeSpeechApi::transcription("Hello there."));
        rig.api.enqueue(FakeSpeechApi::transcription("Hi, how are you?"));
        rig.api.enqueue(FakeSpeechApi::chatCompletion("[00:02] You: Hello there.\n[00:05] Them: Hi!"));
        rig.api.enqueue(FakeSpeechApi::chatCompletion("They greeted each other."));
        rig.api.enqueue(FakeSpeechApi::chatCompletion("Greetings"));
    }

    static constexpr const char* wovenWords
        = "[00:02] You: Hello there.\n[00:05] Them: Hi, how are you?\n[00:08] You: Hello there.";
};

} // namespace

TEST_F(CallProcessorSpeechApiTest, RecapsATwoTrackCallThroughTheSpeechApi)
{
    scriptRecappedCall();
    auto processor = makeRealProcessor();
    const auto tracks = makeCall("call-1");
    EXPECT_EQ(finish(processor->process("call-1", tracks, "us.zoom.xos", std::nullopt, collect())).back(),
        Progress::finished());
    const auto saved = store->recording("call-1");
    EXPECT_EQ(saved->rawTranscript, wovenWords);
    EXPECT_EQ(saved->transcript, "[00:02] You: Hello there.\n[00:05] Them: Hi!");
    EXPECT_EQ(saved->summary, "They greeted each other.");
    EXPECT_EQ(saved->title, "Greetings");
    EXPECT_FALSE(saved->audioRef);
    EXPECT_FALSE(std::filesystem::exists(calls / "call-1"));

    const auto requests = rig.api.requests();
    ASSERT_EQ(requests.size(), 6u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(requests[i].path, "/v1/audio/transcriptions");
        const auto file = std::find_if(
            requests[i].parts.begin(), requests[i].parts.end(), [](const auto& part) { return part.name == "file"; });
        ASSERT_NE(file, requests[i].parts.end());
        EXPECT_EQ(file->content.substr(0, 4), "RIFF");
    }
    // The recap is asked of the woven transcript, not the polished one.
    EXPECT_NE(requests[4].body.find("Hi, how are you?"), std::string::npos);
}

TEST_F(CallProcessorSpeechApiTest, KeepsTheAudioWhenTheApiFailsAndFinishesOnRetry)
{
    rig.api.setDefaultReply(FakeSpeechApi::jsonReply(500, R"({"error":{"message":"down"}})"));
    auto processor = makeRealProcessor();
    const auto tracks = makeCall("call-1");
    const auto failed = finish(processor->process("call-1", tracks, std::nullopt, std::nullopt, collect()));
    ASSERT_FALSE(failed.empty());
    EXPECT_EQ(failed.back().kind, Progress::Kind::failed);
    auto kept = store->recording("call-1");
    EXPECT_EQ(kept->audioRef, (calls / "call-1").string());
    EXPECT_TRUE(CallProcessor::needsProcessing(*kept));
    EXPECT_TRUE(std::filesystem::exists(tracks.micURL));
    EXPECT_TRUE(std::filesystem::exists(tracks.systemURL));

    // The microphone's second span request may have been cut off in flight; let it reach the fake
    // before the replies of the retry are scripted, so it cannot take one of them.
    for (int i = 0; i < 100 && rig.api.requestCount() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    rig.api.setDefaultReply(FakeSpeechApi::jsonReply(200, "{}"));
    scriptRecappedCall();
    EXPECT_EQ(finish(processor->retranscribe(*kept, collect())).back(), Progress::finished());
    const auto saved = store->recording("call-1");
    EXPECT_EQ(saved->rawTranscript, wovenWords);
    EXPECT_EQ(saved->summary, "They greeted each other.");
    EXPECT_FALSE(CallProcessor::needsProcessing(*saved));
    EXPECT_FALSE(std::filesystem::exists(calls / "call-1"));
}
