#include "CorvelleUI/Calls/MenuModel.h"

#include <algorithm>
#include <array>
#include <utility>

#include "AppCore/BuiltinModes.h"
#include "Support/Text.h"

namespace CorvelleUI::MenuModel {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 8> builtinSymbols { {
    { "builtin.instant", "bolt.fill" },
    { "builtin.cleanup", "sparkles" },
    { "builtin.email", "envelope" },
    { "builtin.slack", "bubble.left.and.bubble.right" },
    { "builtin.commit", "chevron.left.forwardslash.chevron.right" },
    { "builtin.prompt", "wand.and.stars" },
    { "builtin.doc", "doc.text" },
    { "builtin.meeting", "list.clipboard" },
} };

MenuItemSpec modeItem(
    const AppCore::Mode& mode, const std::optional<std::string>& sessionOverride, const std::string& resolvedID)
{
    MenuItemSpec::Mode item { .id = mode.id, .name = mode.name, .symbol = symbol(mode.id) };
    if (sessionOverride) {
        item.checked = *sessionOverride == mode.id;
    } else {
        item.wouldResolve = resolvedID == mode.id;
    }
    if (mode.weight == AppCore::ModeWeight::heavy) {
        item.toolTip = std::string(heavyModeToolTip);
    }
    return { item };
}

} // namespace

std::optional<std::string> symbol(std::string_view modeID)
{
    for (const auto& [id, name] : builtinSymbols) {
        if (id == modeID) {
            return std::string(name);
        }
    }
    return std::nullopt;
}

std::string recordCallTitle(bool recording, const std::optional<std::string>& appName)
{
    if (recording) {
        return "Stop recording";
    }
    return appName ? "Record " + *appName + " call" : "Record call";
}

std::vector<MenuItemSpec> items(const std::vector<AppCore::Mode>& userModes,
    const std::optional<std::string>& sessionOverride, const std::string& resolvedID, bool recording,
    const std::optional<std::string>& callAppName, bool hasChannels)
{
    std::vector<MenuItemSpec> list {
        { MenuItemSpec::TalkToZibbo {} },
        { MenuItemSpec::Separator {} },
        { MenuItemSpec::Header { "MODE" } },
        { MenuItemSpec::Auto { !sessionOverride.has_value() } },
    };
    for (const auto& mode : AppCore::BuiltinModes::all()) {
        list.push_back(modeItem(mode, sessionOverride, resolvedID));
    }
    list.push_back({ MenuItemSpec::Separator {} });

    std::vector<std::pair<std::string, const AppCore::Mode*>> sorted;
    sorted.reserve(userModes.size());
    for (const auto& mode : userModes) {
        sorted.emplace_back(Support::Text::nfc(Support::Text::lowercased(mode.name)), &mode);
    }
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const auto& a, const auto& b) { return Support::Text::compareCanonically(a.first, b.first) < 0; });
    for (const auto& [key, mode] : sorted) {
        list.push_back(modeItem(*mode, sessionOverride, resolvedID));
    }

    list.push_back({ MenuItemSpec::Separator {} });
    list.push_back({ MenuItemSpec::OpenHub {} });
    list.push_back({ MenuItemSpec::OpenModes {} });
    list.push_back({ MenuItemSpec::RecordCall { recording, callAppName } });
    if (!recording && hasChannels) {
        list.push_back({ MenuItemSpec::RecordForChannel {} });
    }
    list.push_back({ MenuItemSpec::Separator {} });
    list.push_back({ MenuItemSpec::Quit {} });
    return list;
}

} // namespace CorvelleUI::MenuModel
