#include "VoiceClient/MockTransport.h"

#include <algorithm>
#include <utility>

#include "Support/Text.h"
#include "VoiceClient/LocalRouter.h"

namespace VoiceClient {

namespace Text = Support::Text;

namespace {

std::string replacingAll(std::string text, std::string_view target, std::string_view replacement)
{
    std::string result;
    std::size_t start = 0;
    for (auto found = text.find(target); found != std::string::npos; found = text.find(target, start)) {
        result.append(text, start, found - start);
        result.append(replacement);
        start = found + target.size();
    }
    result.append(text, start, std::string::npos);
    return result;
}

std::string withFirstCharacterUppercased(std::string_view text)
{
    auto first = Text::graphemeSlice(text, 0, 1);
    return Text::uppercased(first) + std::string(text.substr(first.size()));
}

std::string sentenceCase(const std::string& text)
{
    if (text.empty())
        return text;
    auto result = withFirstCharacterUppercased(text);
    if (!result.ends_with('.'))
        result += ".";
    return result;
}

std::vector<std::string> splitAtSpaces(std::string_view text)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find(' ', start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            pieces.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

std::string joined(const std::vector<std::string>& pieces, std::size_t limit)
{
    std::string result;
    for (std::size_t i = 0; i < std::min(limit, pieces.size()); ++i) {
        if (i > 0)
            result += " ";
        result += pieces[i];
    }
    return result;
}

} // namespace

MockTransport::MockTransport(std::vector<std::string> phrases, std::shared_ptr<MockChatAgent> chatAgent)
    : phrases_(std::move(phrases))
    , chatAgent_(std::move(chatAgent))
{
}

TranscriptionResult MockTransport::transcribe(
    std::span<const std::uint8_t> audio, const AppCore::RoutingSignals& signals, std::stop_token)
{
    TranscriptionResult result;
    if (!phrases_.empty())
        result.text = phrases_[audio.size() % phrases_.size()];
    result.modelUsed = AppCore::toString(LocalRouter::transcriptionRole(signals));
    result.confidence = signals.snrEstimate < 0.5 ? 0.72 : 0.94;
    result.usageMinutes = std::max(signals.durationSeconds / 60.0, 0.1);
    return result;
}

EnhancementResult MockTransport::enhance(
    const std::string& text, const AppCore::Mode& mode, const AppCore::RoutingSignals& signals, std::stop_token)
{
    return EnhancementResult {
        shapeText(text, outputKind(mode)),
        AppCore::toString(LocalRouter::enhancementRole(mode, signals)),
    };
}

std::string MockTransport::title(const std::string& text, std::stop_token)
{
    auto words = Text::splitOnWhitespace(text);
    if (words.empty())
        return "Untitled note";
    words.resize(std::min<std::size_t>(words.size(), 5));
    for (auto& word : words)
        word = withFirstCharacterUppercased(word);
    return joined(words, words.size());
}

const std::string& MockTransport::recapText()
{
    static const std::string recap = "TL;DR\nMock call recap.\nWhat went well\n\u2014 none\nTo improve\n\u2014 none\n"
                                     "Decisions\n\u2014 none\nAction items\n\u2014 none";
    return recap;
}

std::string MockTransport::summarize(const std::string&, std::stop_token)
{
    return recapText();
}

std::string MockTransport::summarize(
    const std::string&, const AppCore::RoutingSignals&, const std::optional<std::string>&, std::stop_token)
{
    return recapText();
}

std::string MockTransport::polish(const std::string& transcript, std::stop_token)
{
    return transcript;
}

std::string MockTransport::enhanceNotes(const std::string& notes, const AppCore::RoutingSignals&, std::stop_token)
{
    return notes;
}

AgentTurn MockTransport::agentTurn(
    const std::vector<AgentMessage>& messages, const std::vector<AgentToolSpec>& tools, std::stop_token stop)
{
    return chatAgent_->agentTurn(messages, tools, stop);
}

MockTransport::OutputKind MockTransport::outputKind(const AppCore::Mode& mode)
{
    static const std::pair<std::string_view, OutputKind> byId[] = {
        { "builtin.cleanup", OutputKind::plain },
        { "builtin.email", OutputKind::email },
        { "builtin.slack", OutputKind::chatMessage },
        { "builtin.commit", OutputKind::commitMessage },
        { "builtin.prompt", OutputKind::prompt },
        { "builtin.doc", OutputKind::document },
        { "builtin.meeting", OutputKind::meetingNotes },
    };
    for (const auto& [id, kind] : byId) {
        if (mode.id == id)
            return kind;
    }
    static const std::pair<std::string_view, OutputKind> byTemplate[] = {
        { "ready-to-send email", OutputKind::email },
        { "short chat message", OutputKind::chatMessage },
        { "git commit message", OutputKind::commitMessage },
        { "prompt for an ai assistant", OutputKind::prompt },
        { "structured document in markdown", OutputKind::document },
        { "meeting transcript", OutputKind::meetingNotes },
    };
    const auto lowered = Text::lowercased(mode.template_);
    for (const auto& [phrase, kind] : byTemplate) {
        if (lowered.find(phrase) != std::string::npos)
            return kind;
    }
    return OutputKind::plain;
}

std::string MockTransport::shapeText(std::string_view text, OutputKind kind)
{
    auto cleaned = replacingAll(std::string(text), " um ", " ");
    cleaned = replacingAll(std::move(cleaned), " uh ", " ");
    cleaned = replacingAll(std::move(cleaned), " like ", " ");
    const auto t = Text::trimmed(cleaned);

    switch (kind) {
    case OutputKind::plain:
        return sentenceCase(t);
    case OutputKind::email:
        return "Hi team,\n\n" + sentenceCase(t) + "\n\nBest,\n";
    case OutputKind::chatMessage: {
        auto message = Text::trimmed(t);
        if (Text::lowercased(message).starts_with("so "))
            message = Text::graphemeSlice(message, 3);
        if (message.ends_with('.'))
            message.pop_back();
        return message;
    }
    case OutputKind::commitMessage:
        return joined(splitAtSpaces(t), 8);
    case OutputKind::prompt:
        return "Role: expert assistant.\nContext: " + sentenceCase(t)
            + "\nTask: produce exactly what the speaker asked for, specific and unambiguous.\n"
              "Constraints: keep every stated requirement; invent nothing.";
    case OutputKind::document:
        return "# Overview\n\n" + sentenceCase(t) + "\n\n## Details\n- " + t;
    case OutputKind::meetingNotes:
        return "## Summary\n" + sentenceCase(t) + "\n\n## Action items\n- Unassigned \u2014 " + t;
    }
    return sentenceCase(t);
}

} // namespace VoiceClient
