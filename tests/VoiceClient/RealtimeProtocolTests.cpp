#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Support/Json.h"
#include "VoiceClient/RealtimeProtocol.h"

using Support::Json::json;
using VoiceClient::RealtimeResponseEvent;
using VoiceClient::RealtimeServerEvent;
using VoiceClient::RealtimeSessionMachine;

namespace {

json parsed(const std::string& text)
{
    auto value = Support::Json::parse(text);
    EXPECT_TRUE(value) << text;
    return value.value_or(json());
}

// --- Client messages -----------------------------------------------------------------------

struct BuilderCase {
    const char* name;
    std::string message;
    const char* expected;
};

TEST(RealtimeProtocol, BuildsEveryClientMessageInItsExactShape)
{
    const std::vector<BuilderCase> cases = {
        { "pool transcription session",
            VoiceClient::transcriptionSessionUpdate("gpt-4o-mini-transcribe", std::nullopt, std::nullopt, 300, 400),
            R"({"type":"session.update","session":{"type":"transcription","audio":{"input":{
                "format":{"type":"audio/pcm","rate":24000},
                "transcription":{"model":"gpt-4o-mini-transcribe"},
                "turn_detection":{"type":"server_vad","prefix_padding_ms":300,"silence_duration_ms":400},
                "noise_reduction":{"type":"near_field"}}}}})" },
        { "dictation session with language and prompt",
            VoiceClient::transcriptionSessionUpdate("gpt-4o-mini-transcribe", "pt", "Vocabulary: Zibbo.", 300, 400),
            R"({"type":"session.update","session":{"type":"transcription","audio":{"input":{
                "format":{"type":"audio/pcm","rate":24000},
                "transcription":{"model":"gpt-4o-mini-transcribe","language":"pt","prompt":"Vocabulary: Zibbo."},
                "turn_detection":{"type":"server_vad","prefix_padding_ms":300,"silence_duration_ms":400},
                "noise_reduction":{"type":"near_field"}}}}})" },
        { "empty language is kept, empty prompt is dropped",
            VoiceClient::transcriptionSessionUpdate("m", "", "", 300, 800),
            R"({"type":"session.update","session":{"type":"transcription","audio":{"input":{
                "format":{"type":"audio/pcm","rate":24000},
                "transcription":{"model":"m","language":""},
                "turn_detection":{"type":"server_vad","prefix_padding_ms":300,"silence_duration_ms":800},
                "noise_reduction":{"type":"near_field"}}}}})" },
        { "text session", VoiceClient::textSessionUpdate("gpt-realtime-mini"),
            R"({"type":"session.update","session":{"type":"realtime","model":"gpt-realtime-mini",
                "output_modalities":["text"]}})" },
        { "conversation item", VoiceClient::conversationItemCreate("hello \"world\"\n"),
            R"({"type":"conversation.item.create","item":{"type":"message","role":"user",
                "content":[{"type":"input_text","text":"hello \"world\"\n"}]}})" },
        { "response request", VoiceClient::responseCreate("Rewrite it."),
            R"({"type":"response.create","response":{"output_modalities":["text"],"instructions":"Rewrite it."}})" },
        { "audio append", VoiceClient::inputAudioBufferAppend(std::string("\x01\x00\xff\x7f", 4)),
            R"({"type":"input_audio_buffer.append","audio":"AQD/fw=="})" },
        { "audio commit", VoiceClient::inputAudioBufferCommit(), R"({"type":"input_audio_buffer.commit"})" },
        { "response cancel", VoiceClient::responseCancel(), R"({"type":"response.cancel"})" },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(parsed(testCase.message), parsed(testCase.expected));
        EXPECT_EQ(testCase.message.find('\n'), std::string::npos) << "compact, one line";
    }
}

TEST(RealtimeProtocol, EncodesAudioAsPaddedStandardBase64WithoutLineBreaks)
{
    EXPECT_EQ(VoiceClient::base64Encoded(""), "");
    EXPECT_EQ(VoiceClient::base64Encoded("f"), "Zg==");
    EXPECT_EQ(VoiceClient::base64Encoded("fo"), "Zm8=");
    EXPECT_EQ(VoiceClient::base64Encoded("foo"), "Zm9v");
    EXPECT_EQ(VoiceClient::base64Encoded(std::string("\xfb\xff\xfe", 3)), "+//+");
    std::string second(48000, '\x5a'); // one second of 24 kHz PCM16
    std::string encoded = VoiceClient::base64Encoded(second);
    EXPECT_EQ(encoded.size(), 64000u);
    EXPECT_EQ(encoded.find_first_of("\r\n"), std::string::npos);

    const std::vector<std::uint8_t> samples { 0x01, 0x00, 0xff, 0x7f };
    EXPECT_EQ(VoiceClient::inputAudioBufferAppend(samples),
        VoiceClient::inputAudioBufferAppend(std::string_view("\x01\x00\xff\x7f", 4)));
}

// --- Transcription-session decoder ---------------------------------------------------------

struct ServerCase {
    const char* message;
    RealtimeServerEvent expected;
};

TEST(RealtimeServerEvent, DecodesTheEventsOfATranscriptionSession)
{
    using E = RealtimeServerEvent;
    const std::vector<ServerCase> cases = {
        { R"({"type":"session.created","session":{"id":"s"}})", E::SessionReady {} },
        { R"({"type":"session.updated"})", E::SessionReady {} },
        { R"({"type":"input_audio_buffer.committed","item_id":"a","previous_item_id":null})", E::Committed { "a" } },
        { R"({"type":"conversation.item.input_audio_transcription.delta","item_id":"a","delta":"Hel"})",
            E::TranscriptDelta { "a", "Hel" } },
        { R"({"type":"conversation.item.input_audio_transcription.delta","item_id":"a"})",
            E::TranscriptDelta { "a", "" } },
        { R"({"type":"conversation.item.input_audio_transcription.completed","item_id":"a","transcript":"Hello."})",
            E::TranscriptCompleted { "a", "Hello." } },
        { R"({"type":"conversation.item.input_audio_transcription.completed","item_id":"a"})",
            E::TranscriptCompleted { "a", "" } },
        { R"({"type":"error","error":{"type":"invalid_request_error","message":"buffer too small"}})",
            E::ServerError { "buffer too small" } },
        { R"({"type":"error","error":{}})", E::ServerError { "unknown realtime error" } },
        { R"({"type":"error","error":{"message":""}})", E::ServerError { "unknown realtime error" } },
        { R"({"type":"error"})", E::ServerError { "unknown realtime error" } },
        { R"({"type":"error","error":null})", E::ServerError { "unknown realtime error" } },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.message);
        EXPECT_EQ(RealtimeServerEvent::decode(testCase.message), testCase.expected);
    }
}

TEST(RealtimeServerEvent, IgnoresUnknownIncompleteAndMalformedMessages)
{
    const std::vector<std::string> messages = {
        "",
        "not json",
        "[1,2]",
        R"("session.created")",
        R"({"event":"session.created"})",
        R"({"type":42})",
        R"({"type":"input_audio_buffer.speech_started","item_id":"a"})",
        R"({"type":"response.output_text.delta","delta":"x"})",
        R"({"type":"input_audio_buffer.committed"})",
        R"({"type":"conversation.item.input_audio_transcription.delta","delta":"x"})",
        R"({"type":"conversation.item.input_audio_transcription.completed","transcript":"x"})",
        // A read field of the wrong type spoils the whole message, whatever its type.
        R"({"type":"input_audio_buffer.committed","item_id":7})",
        R"({"type":"session.created","delta":5})",
        R"({"type":"error","error":"boom"})",
        R"({"type":"error","error":{"message":3}})",
        std::string("{\"type\":\"session.created\"") + "\xff}",
    };
    for (const auto& message : messages) {
        SCOPED_TRACE(message);
        EXPECT_TRUE(RealtimeServerEvent::decode(message).is<RealtimeServerEvent::Ignored>());
    }
}

// --- Text-session decoder ------------------------------------------------------------------

struct ResponseCase {
    const char* message;
    RealtimeResponseEvent expected;
};

TEST(RealtimeResponseEvent, DecodesTheEventsOfATextSession)
{
    using E = RealtimeResponseEvent;
    const std::vector<ResponseCase> cases = {
        { R"({"type":"response.created","response":{"id":"r1","status":"in_progress"}})", E::Created { "r1" } },
        { R"({"type":"response.created"})", E::Created { std::nullopt } },
        { R"({"type":"response.output_text.delta","response_id":"r1","delta":"Hi"})", E::Delta { "r1", "Hi" } },
        { R"({"type":"response.text.delta","delta":"Hi"})", E::Delta { std::nullopt, "Hi" } },
        { R"({"type":"response.output_text.delta","response_id":"r1"})", E::Delta { "r1", "" } },
        { R"({"type":"response.done"})", E::Done { std::nullopt, std::nullopt } },
        { R"({"type":"response.done","response":{"id":"r1","status":"completed"}})", E::Done { "r1", std::nullopt } },
        { R"({"type":"response.completed","response":{"id":"r1"}})", E::Done { "r1", std::nullopt } },
        { R"({"type":"response.done","response":{"id":"r1","status":"incomplete"}})",
            E::Done { "r1", "response incomplete" } },
        { R"({"type":"response.done","response":{"status":"cancelled","status_details":{"reason":"turn_detected"}}})",
            E::Done { std::nullopt, "turn_detected" } },
        { R"({"type":"response.done","response":{"id":"r2","status":"failed",
            "status_details":{"reason":"server_error","error":{"message":"model overloaded"}}}})",
            E::Done { "r2", "model overloaded" } },
        { R"({"type":"response.done","response":{"id":"r3","status":"failed","status_details":{}}})",
            E::Done { "r3", "response failed" } },
        { R"({"type":"response.done","response":{"id":"r4","status":"cancelled"}})",
            E::Done { "r4", "response failed" } },
        { R"({"type":"error","error":{"message":"rate limited"}})", E::ServerError { "rate limited" } },
        { R"({"type":"error","error":{}})", E::ServerError { "unknown realtime error" } },
        { R"({"type":"error","error":{"message":""}})", E::ServerError { "unknown realtime error" } },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.message);
        EXPECT_EQ(RealtimeResponseEvent::decode(testCase.message), testCase.expected);
    }
}

TEST(RealtimeResponseEvent, IgnoresTextDoneEventsSessionEventsAndMalformedMessages)
{
    const std::vector<std::string> messages = {
        "not json",
        R"({"delta":"x"})",
        R"({"type":"response.output_text.done","text":"The whole rewrite."})",
        R"({"type":"response.text.done"})",
        R"({"type":"session.created"})",
        R"({"type":"session.updated"})",
        R"({"type":"conversation.item.input_audio_transcription.completed","item_id":"a","transcript":"x"})",
        R"({"type":"response.output_text.delta","delta":["x"]})",
        R"({"type":"response.done","response":"r1"})",
        R"({"type":"response.done","response":{"id":"r1","status":1}})",
        R"({"type":"response.done","response":{"status":"failed","status_details":{"error":"x"}}})",
    };
    for (const auto& message : messages) {
        SCOPED_TRACE(message);
        EXPECT_TRUE(RealtimeResponseEvent::decode(message).is<RealtimeResponseEvent::Ignored>());
    }
}

// --- Session machine -----------------------------------------------------------------------

using Ev = RealtimeServerEvent;

RealtimeSessionMachine folded(const std::vector<RealtimeServerEvent>& events)
{
    RealtimeSessionMachine machine;
    for (const auto& event : events)
        machine.apply(event);
    return machine;
}

TEST(RealtimeSessionMachine, StartsFreshAndBecomesReadyOnAnySessionReadyEvent)
{
    RealtimeSessionMachine fresh;
    EXPECT_FALSE(fresh.isReady);
    EXPECT_EQ(fresh.lastError, std::nullopt);
    EXPECT_TRUE(fresh.commitOrder.empty());
    EXPECT_FALSE(fresh.hasPendingCompletions());
    EXPECT_FALSE(fresh.hasUntranscribedItems());
    EXPECT_EQ(fresh.partialTranscript(), "");

    auto machine = folded({ RealtimeServerEvent::decode(R"({"type":"session.updated"})") });
    EXPECT_TRUE(machine.isReady);
    machine.apply(Ev::Ignored {});
    machine.apply(Ev::ServerError { "first" });
    machine.apply(Ev::ServerError { "second" });
    EXPECT_TRUE(machine.isReady) << "readiness never returns to false";
    EXPECT_EQ(machine.lastError, "second");
}

TEST(RealtimeSessionMachine, KeepsEachItemOnceInTheOrderItWasFirstSeen)
{
    auto machine = folded({
        Ev::Committed { "a" },
        Ev::Committed { "a" },
        Ev::TranscriptCompleted { "c", "late item" },
        Ev::Committed { "b" },
        Ev::TranscriptCompleted { "a", "first" },
    });
    EXPECT_EQ(machine.commitOrder, (std::vector<std::string> { "a", "c", "b" }));
    EXPECT_TRUE(machine.hasPendingCompletions());
    EXPECT_EQ(machine.finalTranscript(true), std::nullopt);

    machine.apply(Ev::TranscriptCompleted { "b", "second" });
    EXPECT_EQ(machine.finalTranscript(true), "first late item second");
    EXPECT_EQ(machine.partialTranscript(), "first late item second");
    EXPECT_EQ(machine.finalTranscript(false), std::nullopt);
}

TEST(RealtimeSessionMachine, BuildsThePartialTextFromFinalTextsElseDeltasInCommitOrder)
{
    auto machine = folded({
        Ev::Committed { "a" },
        Ev::Committed { "b" },
        Ev::TranscriptDelta { "a", "Hel" },
        Ev::TranscriptDelta { "a", "lo" },
        Ev::TranscriptDelta { "z", "not committed yet" },
        Ev::TranscriptCompleted { "b", "world." },
    });
    EXPECT_EQ(machine.deltas.at("a"), "Hello");
    EXPECT_EQ(machine.partialTranscript(), "Hello world.");
    EXPECT_EQ(machine.finalTranscript(true), std::nullopt);
    EXPECT_TRUE(machine.hasPendingCompletions());
    EXPECT_FALSE(machine.hasUntranscribedItems());

    machine.apply(Ev::TranscriptCompleted { "a", "Hi," });
    EXPECT_EQ(machine.partialTranscript(), "Hi, world.");
    machine.apply(Ev::TranscriptCompleted { "a", "Hey," });
    EXPECT_EQ(machine.finalTranscript(true), "Hey, world.") << "a later completion replaces the text";
}

TEST(RealtimeSessionMachine, TellsItemsWithoutAnyTextFromItemsAwaitingTheirFinalText)
{
    auto machine = folded({ Ev::Committed { "a" }, Ev::TranscriptDelta { "a", "" } });
    EXPECT_TRUE(machine.hasUntranscribedItems()) << "an empty delta is no text";
    EXPECT_TRUE(machine.hasPendingCompletions());
    machine.apply(Ev::TranscriptDelta { "a", "x" });
    EXPECT_FALSE(machine.hasUntranscribedItems());
    machine.apply(Ev::TranscriptCompleted { "a", "" });
    EXPECT_FALSE(machine.hasPendingCompletions());
    EXPECT_FALSE(machine.hasUntranscribedItems());
    EXPECT_EQ(machine.finalTranscript(true), "");
}

TEST(RealtimeSessionMachine, GivesAnEmptyFinalTextWhenNothingWasCommitted)
{
    RealtimeSessionMachine machine;
    EXPECT_EQ(machine.finalTranscript(true), "");
    EXPECT_EQ(machine.finalTranscript(false), std::nullopt);
}

TEST(RealtimeSessionMachine, TrimsSpacesAndTabsButKeepsLineBreaks)
{
    auto machine = folded({
        Ev::TranscriptCompleted { "a", " \t\u00a0First line\n" },
        Ev::TranscriptCompleted { "b", "second\u3000 " },
    });
    EXPECT_EQ(machine.finalTranscript(true), "First line\n second");

    auto lineBreak = folded({ Ev::TranscriptCompleted { "a", "ends in a break\n" } });
    EXPECT_EQ(lineBreak.finalTranscript(true), "ends in a break\n");
    EXPECT_EQ(lineBreak.partialTranscript(), "ends in a break\n");

    EXPECT_EQ(VoiceClient::trimmedHorizontalSpace(" \t "), "");
    EXPECT_EQ(VoiceClient::trimmedHorizontalSpace("\nx\r\n"), "\nx\r\n");
    EXPECT_EQ(VoiceClient::trimmedHorizontalSpace("\u2003caf\u00e9\u2003"), "caf\u00e9");
}

TEST(RealtimeSessionMachine, TrimmingReadsOverlongSurrogateAndOutOfRangeFormsAsNoSpace)
{
    // Each form would decode to white space (or beyond Unicode) if read loosely; as ill-formed
    // UTF-8 it reads as U+FFFD and stays in the text.
    for (const std::string& form : {
             std::string("\xC0\xA0"), // overlong U+0020
             std::string("\xE0\x80\xA0"), // overlong U+0020 in three bytes
             std::string("\xF0\x82\x80\x83"), // overlong U+2003 in four bytes
             std::string("\xED\xA0\x80"), // a lone surrogate, U+D800
             std::string("\xF4\x90\x80\xA0"), // beyond U+10FFFF
             std::string("\xF8\x88\x80\x80\xA0"), // a five-byte form
         }) {
        SCOPED_TRACE(testing::PrintToString(form));
        const std::string text = form + "x" + form;
        EXPECT_EQ(VoiceClient::trimmedHorizontalSpace(text), text);
        EXPECT_EQ(VoiceClient::trimmedHorizontalSpace(" " + text + "\u2003"), text);
    }
    // Well-formed neighbours of those forms still read as what they are.
    EXPECT_EQ(VoiceClient::trimmedHorizontalSpace("\u2003x\U0001F600\u00A0"), "x\U0001F600");
}

TEST(RealtimeSessionMachine, FoldsDecodedServerMessages)
{
    RealtimeSessionMachine machine;
    for (const char* message : {
             R"({"type":"session.created"})",
             R"({"type":"input_audio_buffer.speech_started","item_id":"i1"})",
             R"({"type":"input_audio_buffer.committed","item_id":"i1"})",
             R"({"type":"conversation.item.input_audio_transcription.delta","item_id":"i1","delta":"one"})",
             R"({"type":"conversation.item.input_audio_transcription.delta","delta":"orphan"})",
             R"({"type":"conversation.item.input_audio_transcription.completed","item_id":"i1","transcript":"One."})",
             "garbage",
         })
        machine.apply(RealtimeServerEvent::decode(message));
    RealtimeSessionMachine expected;
    expected.isReady = true;
    expected.commitOrder = { "i1" };
    expected.deltas = { { "i1", "one" } };
    expected.completed = { { "i1", "One." } };
    EXPECT_EQ(machine, expected);
}

} // namespace
