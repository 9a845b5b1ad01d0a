#include "CorvelleUI/Hub/HubSection.h"

#include <array>
#include <utility>

namespace CorvelleUI {
namespace {

struct SectionInfo {
    HubSection section;
    std::string_view raw;
    std::string_view title;
    std::string_view systemImage;
};

constexpr std::array<SectionInfo, 8> sections { {
    { HubSection::zibbo, "zibbo", "Zibbo", "bubble.left.fill" },
    { HubSection::home, "home", "Room", "sparkles" },
    { HubSection::library, "library", "Library", "books.vertical" },
    { HubSection::notepad, "notepad", "Notepad", "note.text" },
    { HubSection::calls, "calls", "Calls", "phone" },
    { HubSection::modes, "modes", "Modes", "slider.horizontal.3" },
    { HubSection::dictionary, "dictionary", "Dictionary", "character.book.closed" },
    { HubSection::settings, "settings", "Settings", "gearshape" },
} };

const SectionInfo& info(HubSection section)
{
    return sections.at(static_cast<std::size_t>(section));
}

constexpr std::array<std::pair<HubAppearance, std::string_view>, 3> appearances { {
    { HubAppearance::automatic, "auto" },
    { HubAppearance::day, "day" },
    { HubAppearance::night, "night" },
} };

} // namespace

std::string_view toString(HubSection section)
{
    return info(section).raw;
}

std::optional<HubSection> hubSectionFromString(std::string_view raw)
{
    for (const auto& entry : sections) {
        if (entry.raw == raw) {
            return entry.section;
        }
    }
    return std::nullopt;
}

std::string_view title(HubSection section)
{
    return info(section).title;
}

std::string_view systemImage(HubSection section)
{
    return info(section).systemImage;
}

std::string_view toString(HubAppearance appearance)
{
    return appearances.at(static_cast<std::size_t>(appearance)).second;
}

std::optional<HubAppearance> hubAppearanceFromString(std::string_view raw)
{
    for (const auto& [appearance, text] : appearances) {
        if (text == raw) {
            return appearance;
        }
    }
    return std::nullopt;
}

} // namespace CorvelleUI
