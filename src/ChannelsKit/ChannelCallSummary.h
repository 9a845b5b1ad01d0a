#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ChannelsKit/CallWeave.h"

// The prompt that asks the language model for a shared call's summary, follow-up note and
// assessment, and the reader of its three-line reply. Pure; any thread. The calls tab's analysis
// and the recording's coordinator both use these, never copies of them.
namespace ChannelsKit {

struct CallSummaryReply {
    std::string summary;
    std::string note;
    std::string performance;

    bool operator==(const CallSummaryReply&) const = default;
};

namespace ChannelCallSummary {

enum class LineKind { summary, note, performance };

// The whole prompt: the opening, the lens when it is not blank, the playbook's assessment or the
// general rubric, the reply format and one "label: text" line per woven line.
std::string summaryPrompt(const std::vector<WovenLine>& lines, const std::optional<std::string>& lensInstructions,
    const std::optional<std::string>& playbook);

// The kind of a reply line that starts (after spaces and tabs) with "summary:", "note:" or
// "performance:" in any letter case, and the untrimmed text after that prefix; none otherwise.
std::optional<std::pair<LineKind, std::string_view>> parseSummaryLine(std::string_view line);

// The three sections of a reply; text before the first prefix is summary, a note of "none" is
// empty, each section trimmed at both ends. A reply in another format is all summary.
CallSummaryReply parseSummaryReply(std::string_view reply);

} // namespace ChannelCallSummary

} // namespace ChannelsKit
