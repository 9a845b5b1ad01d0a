#include <gtest/gtest.h>

#include <Support/Log.h>
#include <VoiceClient/DirectOpenAIBackend.h>
#include <VoiceClient/LiveTransport.h>

#include "TestSupport/FakeSpeechApi.h"

namespace VoiceClientTests {
// The suite compiles a few files to an object; this file's helpers keep their own names.
namespace LiveTransportTranscriptionTests {
namespace {

using VoiceClient::LiveTransport;
using VoiceClient::VoiceTransportError;

// A WAV file's header and a few samples; the transport must hand the bytes over untouched,
// zeros and line breaks included.
std::vector<std::uint8_t> sampleWav()
{
    std::string header = "RIFF\x24\x00\x00\x00WAVEfmt ";
    std::vector<std::uint8_t> bytes(header.begin(), header.end());
    for (int sample = 0; sample < 32; ++sample)
        bytes.push_back(static_cast<std::uint8_t>(sample % 3 == 0 ? '\n' : sample));
    bytes.push_back('\r');
    return bytes;
}

MultipartPart field(std::string name, std::string value)
{
    return { std::move(name), "", "", std::move(value) };
}

MultipartPart filePart(const std::vector<std::uint8_t>& wav)
{
    return { "file", "file.wav", "audio/wav", std::string(wav.begin(), wav.end()) };
}

TEST(LiveTransportTranscription, UploadsTheFieldsAndTheFileInOrderAndReturnsTheTextAsReceived)
{
    TransportRig rig;
    rig.api.enqueue(FakeSpeechApi::jsonReply(200, R"({"text":" hello there \n","usage":{}})"));
    const auto wav = sampleWav();
    Support::Log::Capture log;

    const auto result = rig.transport->transcribe(wav,
        takeSignals("builtin.cleanup", 0.9, 30, "pt", AppCore::ModeWeight::light, { "webhook", "", "middleware" }), {});

    EXPECT_EQ(result,
        (VoiceClient::TranscriptionResult { .text = " hello there \n",
            .modelUsed = "gpt-4o-mini-transcribe",
            .confidence = 1.0,
            .usageMinutes = 0.5 }));
    const auto request = rig.api.onlyRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/v1/audio/transcriptions");
    EXPECT_EQ(request.headers.value("Authorization"), "Bearer sk-test-key");
    const auto boundary = multipartBoundary(request.headers.value("Content-Type").value_or(""));
    ASSERT_TRUE(boundary.has_value());
    EXPECT_EQ(boundary->size(), 45u);
    EXPECT_EQ(boundary->rfind("corvelle-", 0), 0u);
    EXPECT_EQ(request.parts,
        (std::vector<MultipartPart> {
            field("model", "gpt-4o-mini-transcribe"),
            field("response_format", "json"),
            field("language", "pt"),
            field("prompt", "voxlet, Quorrel, webhook, middleware."),
            filePart(wav),
        }));
    const std::string line = "Corvelle transcribe model=gpt-4o-mini-transcribe status=200 ms=0 bytes="
        + request.headers.value("Content-Length").value_or("?");
    EXPECT_EQ(log.lines(), std::vector<std::string> { line });
}

TEST(LiveTransportTranscription, SendsOnlyModelFormatAndFileWithoutAHintAndAnEmptyLanguageForAnEmptyHint)
{
    TransportRig rig;
    const auto wav = sampleWav();
    rig.api.enqueue(FakeSpeechApi::transcription("a"));
    rig.api.enqueue(FakeSpeechApi::transcription("b"));
    rig.transport->transcribe(wav, takeSignals("builtin.cleanup", 1, 3, std::nullopt, {}, { "ignored" }), {});
    rig.transport->transcribe(wav, takeSignals("builtin.cleanup", 1, 3, "", {}, { "ignored" }), {});

    const auto requests = rig.api.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].parts,
        (std::vector<MultipartPart> {
            field("model", "gpt-4o-mini-transcribe"), field("response_format", "json"), filePart(wav) }));
    EXPECT_EQ(requests[1].parts,
        (std::vector<MultipartPart> { field("model", "gpt-4o-mini-transcribe"), field("response_format", "json"),
            field("language", ""), filePart(wav) }));
}

TEST(LiveTransportTranscription, ChoosesTheModelByCallModeAndSignalToNoise)
{
    struct Case {
        std::string mode;
        double snr;
        std::string model;
    };
    const std::vector<Case> cases {
        { "call", 0.1, "gpt-4o-mini-transcribe" },
        { "Call", 0.1, "gpt-4o-transcribe" },
        { "builtin.cleanup", 0.49, "gpt-4o-transcribe" },
        { "builtin.cleanup", 0.5, "gpt-4o-mini-transcribe" },
    };
    TransportRig rig;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode + " " + std::to_string(c.snr));
        rig.api.enqueue(FakeSpeechApi::transcription("x"));
        EXPECT_EQ(rig.transport->transcribe(sampleWav(), takeSignals(c.mode, c.snr), {}).modelUsed, c.model);
        EXPECT_EQ(rig.api.requests().back().parts.at(0), field("model", c.model));
    }
}

TEST(LiveTransportTranscription, FailsDecodingWhenA2xxReplyHasNoTextString)
{
    TransportRig rig;
    for (std::string body : { R"({"error":"x"})", R"({"text":5})", R"(["text"])", "not json", "" }) {
        SCOPED_TRACE(body);
        rig.api.enqueue(FakeSpeechApi::jsonReply(200, body));
        try {
            rig.transport->transcribe(sampleWav(), takeSignals(), {});
            ADD_FAILURE() << "no error";
        } catch (const VoiceTransportError& error) {
            EXPECT_EQ(error, VoiceTransportError::decoding("transcriptions 200 was not {\"text\": \u2026}"));
        }
    }
}

TEST(LiveTransportTranscription, RefusesAReplyPastTheTranscriptBoundAsANetworkFailure)
{
    TransportRig rig;
    const std::size_t bound = LiveTransport::maxTranscriptionReplyBytes;
    const std::string wrapperStart = R"({"text":")";
    const std::string wrapperEnd = R"("})";
    const std::string fits(bound - wrapperStart.size() - wrapperEnd.size(), 'a');
    rig.api.enqueue(FakeSpeechApi::jsonReply(200, wrapperStart + fits + wrapperEnd));
    EXPECT_EQ(rig.transport->transcribe(sampleWav(), takeSignals(), {}).text, fits);

    rig.api.enqueue(FakeSpeechApi::jsonReply(200, wrapperStart + fits + "a" + wrapperEnd));
    try {
        rig.transport->transcribe(sampleWav(), takeSignals(), {});
        ADD_FAILURE() << "a reply past the bound was read";
    } catch (const VoiceTransportError& error) {
        EXPECT_EQ(error.kind(), VoiceTransportError::Kind::network);
        EXPECT_EQ(error.code(), Support::HttpErrorCode::dataLengthExceedsMaximum);
    }
}

TEST(LiveTransportTranscription, ClosesTheBodyWithTheBoundaryOfItsContentTypeHeader)
{
    // The exact bytes as handed to the HTTP layer; the fake above checks how a server reads them.
    // The borrowed pieces are read while the call runs, as a transport does.
    const auto wav = sampleWav();
    std::vector<Support::HttpRequest> sent;
    std::string body;
    bool borrowsTheTake = false;
    Support::HttpTransport recording = [&](const Support::HttpRequest& request, std::stop_token) {
        sent.push_back(request);
        body = request.wholeBody();
        for (std::string_view piece : request.borrowedBody)
            borrowsTheTake = borrowsTheTake
                || (piece.data() == reinterpret_cast<const char*>(wav.data()) && piece.size() == wav.size());
        return Support::HttpResponse { .status = 200, .headers = {}, .body = R"({"text":"ok"})" };
    };
    auto backend = std::make_shared<VoiceClient::DirectOpenAIBackend>(
        std::make_shared<VoiceClient::StaticKeyProvider>("k"), *Support::Url::parse("https://api.example.com/v1"));
    auto transport = LiveTransport::create(backend, { recording, {} }, std::make_shared<Support::InlineExecutor>(),
        std::make_shared<Support::ManualClock>(), { .requestTimeout = std::chrono::seconds(30) });
    transport->transcribe(wav, takeSignals("builtin.cleanup", 1, 3, "en"), {});

    ASSERT_EQ(sent.size(), 1u);
    const auto& request = sent[0];
    EXPECT_EQ(request.timeout, std::chrono::seconds(30));
    const std::string boundary = *multipartBoundary(request.headers.value("Content-Type").value_or(""));
    const std::string expected = "--" + boundary + "\r\n" + "Content-Disposition: form-data; name=\"model\"\r\n\r\n"
        + "gpt-4o-mini-transcribe\r\n" + "--" + boundary + "\r\n"
        + "Content-Disposition: form-data; name=\"response_format\"\r\n\r\n" + "json\r\n" + "--" + boundary + "\r\n"
        + "Content-Disposition: form-data; name=\"language\"\r\n\r\n" + "en\r\n" + "--" + boundary + "\r\n"
        + "Content-Disposition: form-data; name=\"prompt\"\r\n\r\n" + "voxlet, Quorrel.\r\n" + "--" + boundary + "\r\n"
        + "Content-Disposition: form-data; name=\"file\"; filename=\"file.wav\"\r\n" + "Content-Type: audio/wav\r\n\r\n"
        + std::string(wav.begin(), wav.end()) + "\r\n--" + boundary + "--\r\n";
    EXPECT_EQ(body, expected);
    EXPECT_TRUE(borrowsTheTake) << "the take goes out from the caller's buffer, not from a copy";
}

TEST(LiveTransportTranscription, BuildsTheVocabularyPromptOnlyWithALanguageHint)
{
    using Clean = LiveTransport::CleanStyle;
    EXPECT_EQ(LiveTransport::transcriptionPrompt(std::nullopt, { "webhook" }, Clean::off), std::nullopt);
    EXPECT_EQ(LiveTransport::transcriptionPrompt("", { "webhook" }, Clean::on), std::nullopt);
    EXPECT_EQ(LiveTransport::transcriptionPrompt("en", {}, Clean::off), "voxlet, Quorrel.");
    EXPECT_EQ(LiveTransport::transcriptionPrompt("pt", { " webhook", "", "voxlet" }, Clean::off),
        "voxlet, Quorrel,  webhook, voxlet.");
    const auto clean = LiveTransport::transcriptionPrompt("pt", { "Supabase" }, Clean::on);
    ASSERT_TRUE(clean.has_value());
    EXPECT_EQ(*clean,
        "Clean written form: proper punctuation and capitalization; no filler words (uh, um, hmm, tipo, né, éé). "
        "voxlet, Quorrel, Supabase.");
}

} // namespace
} // namespace LiveTransportTranscriptionTests
} // namespace VoiceClientTests
