#include <utility>

#include "Support/Json.h"
#include "Support/Text.h"
#include "VoiceClient/ChatWire.h"
#include "VoiceClient/LiveTransport.h"

namespace VoiceClient {

namespace {

constexpr std::string_view titleModel = "gpt-4o-mini";
constexpr double titleTemperature = 0.3;
constexpr std::string_view premiumModel = "gpt-5.1";
constexpr std::string_view premiumReasoningEffort = "none";

constexpr std::string_view titlePrompt = "Write a 3 to 6 word title for this note. Return ONLY the title — no quotes, "
                                         "no trailing punctuation, no preamble.";

constexpr std::string_view summaryPrompt
    = "You summarize call transcripts. The transcript labels the speakers \"You\" (the user) and \"Them\" (the other "
      "side). Write in the same language the call was spoken in. Return EXACTLY these five sections, in this order, "
      "plain text:\n"
      "TL;DR — one short paragraph.\n"
      "What went well — bullet list of what went well on the call.\n"
      "To improve — bullet list of what could be improved next time.\n"
      "Decisions — bullet list of decisions made.\n"
      "Action items — bullet list, each starting with the owner when identifiable.\n"
      "Omit a section entirely — no header, no body — when it has no real content; never render an empty header.\n"
      "No preamble, no extra sections.";

constexpr std::string_view polishPrompt
    = R"(You produce a CLEAN VERBATIM transcript of a call: the speakers' own words with the noise of speech removed — never a rewrite, never a summary. The transcript labels the speakers "You" and "Them", each line opening with "[mm:ss] Speaker:". That structure is untouchable: keep every line, every timestamp and every such prefix exactly as it is; never merge, split, reorder, add or drop a line. Only the words inside a line may change.
You MAY remove, and nothing else:
- hesitation fillers (uh, um, er, hmm; éé, hã, ahn), and "like"/"tipo" only where they are empty filler;
- stutters and accidental repetitions ("I I think" → "I think");
- a false start the speaker abandoned and then said again in finished form — keep only the finished version;
- backchannel acknowledgments ("yeah", "uh-huh", "sei", "aham") inside a longer line — but an acknowledgment that answers a question always stays, and a line that is only a backchannel stays whole.
You MUST NOT:
- paraphrase, reword, reorder or summarize anything;
- fix the speaker's grammar, agreement or word choice — nonstandard speech is the record;
- formalize contractions or casual forms ("tá", "pra", "gonna" stay);
- drop hedges that carry meaning ("eu acho", "talvez", "I think", "maybe");
- drop or soften profanity.
False starts, precisely: one only leaves when its information reappears restated. A fragment carrying information the speaker never restated stays, ended with an ellipsis ("…").
Write in the SAME language as the transcript, always. Return ONLY the cleaned transcript — no preamble, no commentary.)";

constexpr std::string_view notesPromptHead
    = R"(You clean up a person's OWN hand-typed notes taken during a call. These are already the person's own words: tidy them, never rewrite, summarize, answer or expand them. Keep every item, name, number and detail, and add nothing that is not in the notes — no invented fact, decision, action item or heading.
You MAY, and nothing beyond this:
- fix obvious typos and misspellings, and finish an obviously cut-off word;
- group lines that clearly belong together, and put a related run under a short heading the notes themselves imply;
- turn a run of parallel jottings into a clean bulleted list, one item per line;
- normalize capitalization and spacing.
You MUST NOT:
- add commentary, suggestions or any text of your own (no preamble, no "Here are your notes", no closing remark);
- reword a line into a different meaning, or merge two distinct items;
- drop anything written, even a fragment (correct a name only when its correct form already stands elsewhere in the notes);
- translate the notes, formalize the person's casual voice ("tá", "pra", "gonna" stay) or "correct" a deliberate product spelling such as "voxlet", "Quorrel" or "Supabase".
)";

// Trims what the Unicode White_Space set holds apart from line breaks: spaces and tabs.
std::string trimmedSpacesAndTabs(std::string_view text)
{
    const std::u32string points = Support::Text::codePoints(text);
    auto isSpaceOrTab = [](char32_t point) {
        return Support::Text::isWhitespace(point, Support::Text::WhitespaceSet::whiteSpace)
            && !Support::Text::isLineBreak(point);
    };
    std::size_t first = 0;
    std::size_t last = points.size();
    while (first < last && isSpaceOrTab(points[first]))
        ++first;
    while (last > first && isSpaceOrTab(points[last - 1]))
        --last;
    return Support::Text::utf8(std::u32string_view(points).substr(first, last - first));
}

} // namespace

std::string LiveTransport::notesSystemPrompt(const std::optional<std::string>& languageHint)
{
    std::string prompt(notesPromptHead);
    if (!languageHint || languageHint->empty())
        prompt += "Write the output in the same language as the notes; when they mix languages, keep the mix exactly "
                  "where it is.";
    else
        prompt += "Write the output in the notes' language (declared: \"" + *languageHint
            + "\"); when the notes mix languages, keep the mix exactly where it is.";
    prompt
        += "\nReturn ONLY the cleaned notes as plain text lines — no markdown code fences, no headers like \"#\", no "
           "preamble, no explanations, no surrounding quotes.";
    return prompt;
}

std::string LiveTransport::cleanTitle(std::string_view content)
{
    std::string title = Support::Text::trimmed(content);
    const auto characters = Support::Text::graphemes(title);
    if (characters.size() >= 2 && characters.front() == "\"" && characters.back() == "\"")
        title = title.substr(1, title.size() - 2);
    for (char& c : title) {
        if (c == '\n')
            c = ' ';
    }
    return trimmedSpacesAndTabs(title);
}

std::string LiveTransport::chatJob(std::string_view label, std::string_view model,
    std::optional<std::string> reasoningEffort, std::optional<double> temperature, std::string systemPrompt,
    const std::string& userText, std::string_view decodingMessage, std::stop_token stop) const
{
    const auto endpoint = requireEndpoint(TransportRoute::chatCompletions);
    ChatWire::Body body {
        .model = std::string(model),
        .messages
        = { { .role = "system", .content = std::move(systemPrompt) }, { .role = "user", .content = userText } },
        .reasoning_effort = std::move(reasoningEffort),
        .temperature = temperature,
    };
    Support::Json::json encoded = body;
    const auto response
        = send(postRequest(endpoint, "application/json", Support::Json::compact(encoded), maxModelReplyBytes), label,
            model, stop);
    auto reply = ChatWire::decodeResponse(response.body);
    if (!reply || reply->choices.empty())
        throw VoiceTransportError::decoding(std::string(decodingMessage));
    return std::move(reply->choices.front().message.content);
}

std::string LiveTransport::title(const std::string& text, std::stop_token stop)
{
    auto content = chatJob("title", titleModel, std::nullopt, titleTemperature, std::string(titlePrompt), text,
        DecodingMessage::titleContent, stop);
    return cleanTitle(content);
}

std::string LiveTransport::summarize(const std::string& transcript, std::stop_token stop)
{
    auto content = chatJob("summarize", premiumModel, std::string(premiumReasoningEffort), std::nullopt,
        std::string(summaryPrompt), transcript, DecodingMessage::chatContent, stop);
    return Support::Text::trimmed(content);
}

std::string LiveTransport::summarize(const std::string& transcript, const AppCore::RoutingSignals&,
    const std::optional<std::string>& brief, std::stop_token stop)
{
    std::string systemPrompt = brief ? *brief + "\n\n" + std::string(summaryPrompt) : std::string(summaryPrompt);
    auto content = chatJob("summarize", premiumModel, std::string(premiumReasoningEffort), std::nullopt,
        std::move(systemPrompt), transcript, DecodingMessage::chatContent, stop);
    return Support::Text::trimmed(content);
}

std::string LiveTransport::polish(const std::string& transcript, std::stop_token stop)
{
    auto content = chatJob("polish", premiumModel, std::string(premiumReasoningEffort), std::nullopt,
        std::string(polishPrompt), transcript, DecodingMessage::chatContent, stop);
    return Support::Text::trimmed(content);
}

std::string LiveTransport::enhanceNotes(
    const std::string& notes, const AppCore::RoutingSignals& signals, std::stop_token stop)
{
    auto content = chatJob("enhanceNotes", premiumModel, std::string(premiumReasoningEffort), std::nullopt,
        notesSystemPrompt(signals.languageHint), notes, DecodingMessage::chatContent, stop);
    return Support::Text::trimmed(content);
}

} // namespace VoiceClient
