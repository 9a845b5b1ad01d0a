#include "CallPipeline/TranscriptWeaver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "Support/Text.h"

namespace CallPipeline::TranscriptWeaver {

namespace {

struct LabelledItem {
    double start;
    const char* label;
    std::string text;
};

} // namespace

std::string stamp(double seconds)
{
    // Starts come from whole milliseconds; a non-finite one is stamped as the beginning.
    const auto whole = std::isfinite(seconds) && seconds > 0 ? static_cast<std::int64_t>(seconds) : 0;
    return fmt::format("{:02d}:{:02d}", whole / 60, whole % 60);
}

std::string weave(const std::vector<SpokenSegment>& you, const std::vector<SpokenSegment>& them)
{
    std::vector<LabelledItem> items;
    items.reserve(you.size() + them.size());
    auto add = [&](const std::vector<SpokenSegment>& segments, const char* label) {
        for (const auto& segment : segments) {
            auto text = Support::Text::trimmed(segment.text);
            if (!text.empty())
                items.push_back({ segment.start, label, std::move(text) });
        }
    };
    add(you, "You");
    add(them, "Them");
    std::stable_sort(
        items.begin(), items.end(), [](const LabelledItem& a, const LabelledItem& b) { return a.start < b.start; });

    std::string result;
    const char* turnLabel = nullptr;
    for (const auto& item : items) {
        if (item.label == turnLabel) {
            result += ' ';
        } else {
            if (turnLabel)
                result += '\n';
            result += '[';
            result += stamp(item.start);
            result += "] ";
            result += item.label;
            result += ": ";
            turnLabel = item.label;
        }
        result += item.text;
    }
    return result;
}

} // namespace CallPipeline::TranscriptWeaver
