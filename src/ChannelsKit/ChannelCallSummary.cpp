#include "ChannelsKit/ChannelCallSummary.h"

#include <array>

#include "Support/Text.h"

namespace ChannelsKit::ChannelCallSummary {

namespace {

bool callSummaryIsBlank(const std::optional<std::string>& text)
{
    return !text || Support::Text::trimmed(*text).empty();
}

char callSummaryLowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool callSummaryStartsWithFolded(std::string_view text, std::string_view lowerPrefix)
{
    if (text.size() < lowerPrefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < lowerPrefix.size(); ++i) {
        if (callSummaryLowerAscii(text[i]) != lowerPrefix[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string summaryPrompt(const std::vector<WovenLine>& lines, const std::optional<std::string>& lensInstructions,
    const std::optional<std::string>& playbook)
{
    std::string prompt = "You are summarizing a team call for the channel's shared memory. Be faithful to the "
                         "transcript and never invent facts.\n";
    if (!callSummaryIsBlank(lensInstructions)) {
        prompt += "Apply this lens when you summarize: ";
        prompt += *lensInstructions;
        prompt += "\n";
    }
    if (!callSummaryIsBlank(playbook)) {
        prompt += "Assess how well this meeting met its playbook. Cite only what was actually said; never invent. "
                  "Be specific and brief. Check each playbook item against the transcript, item by item.\n"
                  "Playbook:\n";
        prompt += *playbook;
        prompt += "\n";
    } else {
        prompt += "Assess how well this meeting went against a general rubric \u2014 clear outcomes, decisions, and "
                  "next steps with owners. Cite only what was actually said; never invent. Be specific and brief.\n";
    }
    prompt += "Reply in EXACTLY this format, nothing else:\n"
              "SUMMARY: <2\u20134 sentence summary of what was discussed and decided>\n"
              "NOTE: <one short follow-up or next step, or \"None\" if there isn't one>\n"
              "PERFORMANCE: <\"What went well\" then \"To improve\", then a brief item-by-item check against the "
              "playbook (or rubric); cite only what was said>\n"
              "\n"
              "Transcript:\n";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            prompt += "\n";
        }
        prompt += lines[i].speakerLabel;
        prompt += ": ";
        prompt += lines[i].text;
    }
    return prompt;
}

std::optional<std::pair<LineKind, std::string_view>> parseSummaryLine(std::string_view line)
{
    const auto start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        return std::nullopt;
    }
    const auto rest = line.substr(start);
    static constexpr std::array<std::pair<LineKind, std::string_view>, 3> prefixes { {
        { LineKind::summary, "summary:" },
        { LineKind::note, "note:" },
        { LineKind::performance, "performance:" },
    } };
    for (const auto& [kind, prefix] : prefixes) {
        if (callSummaryStartsWithFolded(rest, prefix)) {
            return std::pair { kind, rest.substr(prefix.size()) };
        }
    }
    return std::nullopt;
}

CallSummaryReply parseSummaryReply(std::string_view reply)
{
    std::array<std::vector<std::string_view>, 3> sections;
    auto current = LineKind::summary;
    std::size_t position = 0;
    while (true) {
        const auto end = reply.find('\n', position);
        const auto line = reply.substr(position, end == std::string_view::npos ? std::string_view::npos : end - position);
        if (const auto parsed = parseSummaryLine(line)) {
            current = parsed->first;
            sections[static_cast<std::size_t>(current)].push_back(parsed->second);
        } else {
            sections[static_cast<std::size_t>(current)].push_back(line);
        }
        if (end == std::string_view::npos) {
            break;
        }
        position = end + 1;
    }
    const auto joined = [&](LineKind kind) {
        std::string text;
        const auto& parts = sections[static_cast<std::size_t>(kind)];
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (i > 0) {
                text += "\n";
            }
            text += parts[i];
        }
        return Support::Text::trimmed(text);
    };
    CallSummaryReply result { joined(LineKind::summary), joined(LineKind::note), joined(LineKind::performance) };
    if (Support::Text::lowercased(result.note) == "none") {
        result.note.clear();
    }
    return result;
}

} // namespace ChannelsKit::ChannelCallSummary
