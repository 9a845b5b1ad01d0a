#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CallPipeline {

// The running meeting notes of a call as the language model writes them: "## " headers of fixed
// sections, "- " bullets, terms it is unsure of between guillemets, and an optional "@mm:ss" call
// time at the end of a bullet. The text is the stored form; this is its structured reading.
struct LiveNote {
    enum class Section { context, keyPoints, decisions, nextSteps, openQuestions };

    struct Run {
        std::string text;
        // A term the model marked as possibly mis-transcribed (it stood between "‹" and "›").
        bool flagged = false;
        bool operator==(const Run&) const = default;
    };

    struct Bullet {
        std::vector<Run> runs;
        // The call time in seconds the bullet refers to.
        std::optional<std::int64_t> refSeconds;
        // The runs' texts joined.
        std::string text() const;
        bool operator==(const Bullet&) const = default;
    };

    struct Block {
        Section section = Section::context;
        std::vector<Bullet> bullets;
        bool operator==(const Block&) const = default;
    };

    // At most one block per section, in section order.
    std::vector<Block> blocks;

    bool operator==(const LiveNote&) const = default;

    static constexpr std::array<Section, 5> allSections
        = { Section::context, Section::keyPoints, Section::decisions, Section::nextSteps, Section::openQuestions };

    // Reads the model's text; never fails: what it cannot read is left out.
    static LiveNote parse(std::string_view text);
    static LiveNote empty() { return {}; }
    bool isEmpty() const { return blocks.empty(); }
    // "[mm:ss]" with minutes not wrapped into hours; a negative time reads as 0.
    static std::string stamp(std::int64_t seconds);
};

// "context", "keyPoints", ...: the case name.
std::string_view toString(LiveNote::Section section);
std::optional<LiveNote::Section> sectionFromString(std::string_view raw);
// What follows "## " in the text: "context", "key_points", "decisions", "next_steps", "open_questions".
std::string_view wireKey(LiveNote::Section section);
std::string_view title(LiveNote::Section section);
std::string_view glyph(LiveNote::Section section);
inline bool isContext(LiveNote::Section section)
{
    return section == LiveNote::Section::context;
}

} // namespace CallPipeline
