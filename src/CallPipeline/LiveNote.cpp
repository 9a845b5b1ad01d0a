#include "CallPipeline/LiveNote.h"

#include "CallPipeline/TextReading.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "Support/Text.h"

namespace CallPipeline {

namespace {

constexpr std::string_view openMark = "\u2039";
constexpr std::string_view closeMark = "\u203A";

bool noteStartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// The "@mm:ss" at the end of a bullet: the seconds, and the content cut before the "@".
std::optional<std::int64_t> takeReference(std::string& content)
{
    std::size_t at = content.rfind('@');
    if (at == std::string::npos)
        return std::nullopt;
    std::string_view after = std::string_view(content).substr(at + 1);
    std::size_t colon = after.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    auto minutes = wholeInteger(after.substr(0, colon));
    auto seconds = wholeInteger(after.substr(colon + 1));
    // Minutes whose seconds do not fit 64 bits are no reference a call could have.
    if (!minutes || !seconds || *minutes < 0 || *seconds < 0 || *seconds > 59
        || *minutes > (std::numeric_limits<std::int64_t>::max() - 59) / 60)
        return std::nullopt;
    content = trimSpacesAndTabs(std::string_view(content).substr(0, at));
    return *minutes * 60 + *seconds;
}

std::vector<LiveNote::Run> runsOf(std::string_view content)
{
    std::vector<LiveNote::Run> runs;
    bool flagged = false;
    std::string buffer;
    auto close = [&] {
        if (!buffer.empty())
            runs.push_back({ std::move(buffer), flagged });
        buffer.clear();
    };
    std::size_t i = 0;
    while (i < content.size()) {
        if (noteStartsWith(content.substr(i), openMark)) {
            close();
            flagged = true;
            i += openMark.size();
        } else if (noteStartsWith(content.substr(i), closeMark)) {
            close();
            flagged = false;
            i += closeMark.size();
        } else {
            buffer += content[i++];
        }
    }
    close();
    if (runs.empty())
        runs.push_back({ "", false });
    return runs;
}

std::optional<std::string> bulletContent(const std::string& line)
{
    for (std::string_view marker : { "- ", "\u2022 ", "* " })
        if (noteStartsWith(line, marker))
            return line.substr(marker.size());
    for (std::string_view marker : { "-", "\u2022", "*" })
        if (noteStartsWith(line, marker))
            return trimSpacesAndTabs(std::string_view(line).substr(marker.size()));
    return std::nullopt;
}

} // namespace

std::string LiveNote::Bullet::text() const
{
    std::string joined;
    for (const auto& run : runs)
        joined += run.text;
    return joined;
}

LiveNote LiveNote::parse(std::string_view text)
{
    // One bucket per section, in section order; -1 while no recognised header is current.
    std::array<std::vector<Bullet>, allSections.size()> buckets;
    int current = -1;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string line = trimSpacesAndTabs(text.substr(start, end - start));
        start = end + 1;
        if (line.empty())
            continue;
        if (noteStartsWith(line, "##")) {
            std::string key = Support::Text::lowercased(trimSpacesAndTabs(std::string_view(line).substr(2)));
            current = -1;
            for (std::size_t i = 0; i < allSections.size(); ++i)
                if (key == wireKey(allSections[i]))
                    current = static_cast<int>(i);
            continue;
        }
        if (current < 0)
            continue;
        auto content = bulletContent(line);
        if (!content)
            continue;
        std::string body = trimSpacesAndTabs(*content);
        Bullet bullet;
        bullet.refSeconds = takeReference(body);
        bullet.runs = runsOf(body);
        if (trimSpacesAndTabs(bullet.text()).empty())
            continue;
        buckets[static_cast<std::size_t>(current)].push_back(std::move(bullet));
    }
    LiveNote note;
    for (std::size_t i = 0; i < allSections.size(); ++i)
        if (!buckets[i].empty())
            note.blocks.push_back({ allSections[i], std::move(buckets[i]) });
    return note;
}

std::string LiveNote::stamp(std::int64_t seconds)
{
    seconds = std::max<std::int64_t>(seconds, 0);
    return fmt::format("[{:02}:{:02}]", seconds / 60, seconds % 60);
}

std::string_view toString(LiveNote::Section section)
{
    switch (section) {
    case LiveNote::Section::context:
        return "context";
    case LiveNote::Section::keyPoints:
        return "keyPoints";
    case LiveNote::Section::decisions:
        return "decisions";
    case LiveNote::Section::nextSteps:
        return "nextSteps";
    case LiveNote::Section::openQuestions:
        return "openQuestions";
    }
    return "context";
}

std::optional<LiveNote::Section> sectionFromString(std::string_view raw)
{
    for (LiveNote::Section section : LiveNote::allSections)
        if (toString(section) == raw)
            return section;
    return std::nullopt;
}

std::string_view wireKey(LiveNote::Section section)
{
    switch (section) {
    case LiveNote::Section::context:
        return "context";
    case LiveNote::Section::keyPoints:
        return "key_points";
    case LiveNote::Section::decisions:
        return "decisions";
    case LiveNote::Section::nextSteps:
        return "next_steps";
    case LiveNote::Section::openQuestions:
        return "open_questions";
    }
    return "context";
}

std::string_view title(LiveNote::Section section)
{
    switch (section) {
    case LiveNote::Section::context:
        return "Context";
    case LiveNote::Section::keyPoints:
        return "Key points";
    case LiveNote::Section::decisions:
        return "Decisions";
    case LiveNote::Section::nextSteps:
        return "Next steps";
    case LiveNote::Section::openQuestions:
        return "Open questions";
    }
    return "Context";
}

std::string_view glyph(LiveNote::Section section)
{
    switch (section) {
    case LiveNote::Section::context:
        return "\U0001F4CC";
    case LiveNote::Section::keyPoints:
        return "\u2022";
    case LiveNote::Section::decisions:
        return "\u2192";
    case LiveNote::Section::nextSteps:
        return "\u2610";
    case LiveNote::Section::openQuestions:
        return "?";
    }
    return "?";
}

} // namespace CallPipeline
