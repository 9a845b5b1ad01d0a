#include <utility>

#include "Support/Json.h"
#include "Support/Multipart.h"
#include "VoiceClient/LiveTransport.h"
#include "VoiceClient/LocalRouter.h"

namespace VoiceClient {

std::optional<std::string> LiveTransport::transcriptionPrompt(
    const std::optional<std::string>& languageHint, const std::vector<std::string>& vocabulary, CleanStyle cleanStyle)
{
    if (!languageHint || languageHint->empty())
        return std::nullopt;
    std::string prompt;
    if (cleanStyle == CleanStyle::on)
        prompt = "Clean written form: proper punctuation and capitalization; no filler words (uh, um, hmm, tipo, né, "
                 "éé). ";
    prompt += "voxlet, Quorrel";
    for (const std::string& term : vocabulary) {
        if (term.empty())
            continue;
        prompt += ", ";
        prompt += term;
    }
    prompt += ".";
    return prompt;
}

TranscriptionResult LiveTransport::transcribe(
    std::span<const std::uint8_t> audio, const AppCore::RoutingSignals& signals, std::stop_token stop)
{
    const auto endpoint = requireEndpoint(TransportRoute::audioTranscriptions);
    const std::string model = LocalRouter::model(LocalRouter::transcriptionRole(signals));

    Support::Multipart form;
    form.addField("model", model);
    form.addField("response_format", "json");
    if (signals.languageHint)
        form.addField("language", *signals.languageHint);
    if (auto prompt = transcriptionPrompt(signals.languageHint, signals.vocabulary, CleanStyle::off))
        form.addField("prompt", *prompt);
    std::string contentType = form.contentType();

    // The WAV is not copied into the body: the request borrows it and the form's closing bytes
    // for the call's duration, and the HTTP layer reads them from where they lie.
    auto [head, tail] = std::move(form).bodyEndingWithFile("file", "file.wav", "audio/wav");
    auto request = postRequest(endpoint, std::move(contentType), std::move(head), maxTranscriptionReplyBytes);
    request.borrowedBody = { std::string_view(reinterpret_cast<const char*>(audio.data()), audio.size()), tail };
    const auto response = send(request, "transcribe", model, stop);

    std::optional<std::string> text;
    if (auto reply = Support::Json::parse(response.body); reply && reply->is_object()) {
        auto member = reply->find("text");
        if (member != reply->end() && member->is_string())
            text = member->get<std::string>();
    }
    if (!text)
        throw VoiceTransportError::decoding(std::string(DecodingMessage::transcription));
    return TranscriptionResult {
        .text = std::move(*text),
        .modelUsed = model,
        .confidence = 1.0,
        .usageMinutes = signals.durationSeconds / 60.0,
    };
}

} // namespace VoiceClient
