#include "CorvelleUI/Channels/ChannelPageTypes.h"

#include <array>

namespace CorvelleUI {

namespace {

constexpr std::array<std::string_view, 8> subTabTexts {
    "overview", "agenda", "calls", "notes", "tasks", "dashboard", "reports", "settings"
};
constexpr std::array<std::string_view, 2> tasksViewTexts { "board", "person" };

} // namespace

std::string toString(ChannelSubTab tab)
{
    return std::string(subTabTexts[static_cast<std::size_t>(tab)]);
}

std::optional<ChannelSubTab> channelSubTabFromString(std::string_view text)
{
    for (std::size_t i = 0; i < subTabTexts.size(); ++i) {
        if (subTabTexts[i] == text) {
            return static_cast<ChannelSubTab>(i);
        }
    }
    return std::nullopt;
}

std::string toString(ChannelTasksView view)
{
    return std::string(tasksViewTexts[static_cast<std::size_t>(view)]);
}

std::optional<ChannelTasksView> channelTasksViewFromString(std::string_view text)
{
    for (std::size_t i = 0; i < tasksViewTexts.size(); ++i) {
        if (tasksViewTexts[i] == text) {
            return static_cast<ChannelTasksView>(i);
        }
    }
    return std::nullopt;
}

} // namespace CorvelleUI
