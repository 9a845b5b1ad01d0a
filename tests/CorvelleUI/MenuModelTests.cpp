// The ghost menu's list: its order and groups, the ticks and would-resolve marks, symbols, tool
// tips and the call entries.
#include "CorvelleUI/Calls/MenuModel.h"

#include <gtest/gtest.h>

#include "AppCore/BuiltinModes.h"

using CorvelleUI::MenuItemSpec;
namespace MenuModel = CorvelleUI::MenuModel;

namespace {

AppCore::Mode userMode(
    const std::string& id, const std::string& name, AppCore::ModeWeight weight = AppCore::ModeWeight::light)
{
    return AppCore::Mode(id, name, "Rewrite it.", weight, std::nullopt, {}, AppCore::Mode::Scope::user);
}

// The menu as short words, one per entry: "sep", "header:MODE", "auto*", "mode:builtin.email~"
// (* ticked, ~ would resolve), "record:Record call", "channel", "hub", "modes", "talk", "quit".
std::vector<std::string> shape(const std::vector<MenuItemSpec>& items)
{
    std::vector<std::string> words;
    for (const auto& item : items) {
        if (const auto* header = std::get_if<MenuItemSpec::Header>(&item.role)) {
            words.push_back("header:" + header->text);
        } else if (const auto* automatic = std::get_if<MenuItemSpec::Auto>(&item.role)) {
            words.push_back(automatic->checked ? "auto*" : "auto");
        } else if (const auto* mode = std::get_if<MenuItemSpec::Mode>(&item.role)) {
            words.push_back("mode:" + mode->id + (mode->checked ? "*" : "") + (mode->wouldResolve ? "~" : ""));
        } else if (const auto* call = std::get_if<MenuItemSpec::RecordCall>(&item.role)) {
            words.push_back("record:" + MenuModel::recordCallTitle(call->recording, call->appName));
        } else if (std::holds_alternative<MenuItemSpec::RecordForChannel>(item.role)) {
            words.push_back("channel");
        } else if (std::holds_alternative<MenuItemSpec::OpenHub>(item.role)) {
            words.push_back("hub");
        } else if (std::holds_alternative<MenuItemSpec::OpenModes>(item.role)) {
            words.push_back("modes");
        } else if (std::holds_alternative<MenuItemSpec::TalkToZibbo>(item.role)) {
            words.push_back("talk");
        } else if (std::holds_alternative<MenuItemSpec::Separator>(item.role)) {
            words.push_back("sep");
        } else {
            words.push_back("quit");
        }
    }
    return words;
}

std::vector<std::string> builtins(const std::string& mark = "", const std::string& markedID = "")
{
    std::vector<std::string> words;
    for (const auto& mode : AppCore::BuiltinModes::all()) {
        words.push_back("mode:" + mode.id + (mode.id == markedID ? mark : ""));
    }
    return words;
}

std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

const MenuItemSpec::Mode& modeNamed(const std::vector<MenuItemSpec>& items, const std::string& id)
{
    for (const auto& item : items) {
        if (const auto* mode = std::get_if<MenuItemSpec::Mode>(&item.role); mode && mode->id == id) {
            return *mode;
        }
    }
    throw std::runtime_error("no mode " + id);
}

} // namespace

TEST(MenuModel, ListsTheEntriesInTheirGroupsForEachStateOfModesCallsAndChannels)
{
    const std::vector<AppCore::Mode> mine { userMode("u1", "Standup"), userMode("u2", "Bug report") };
    struct Case {
        const char* name;
        std::vector<AppCore::Mode> userModes;
        std::optional<std::string> override;
        std::string resolved;
        bool recording;
        std::optional<std::string> app;
        bool channels;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases {
        { "automatic, no user modes: two separators in a row", {}, std::nullopt, "builtin.email", false, std::nullopt,
            false,
            join({ { "talk", "sep", "header:MODE", "auto*" }, builtins("~", "builtin.email"),
                { "sep", "sep", "hub", "modes", "record:Record call", "sep", "quit" } }) },
        { "user modes sorted between the separators, one pinned", mine, "u1", "builtin.email", false, "Zoom", false,
            join({ { "talk", "sep", "header:MODE", "auto" }, builtins(),
                { "sep", "mode:u2", "mode:u1*", "sep", "hub", "modes", "record:Record Zoom call", "sep", "quit" } }) },
        { "not recording with channels: record for a channel", {}, std::nullopt, "builtin.cleanup", false, std::nullopt,
            true,
            join({ { "talk", "sep", "header:MODE", "auto*" }, builtins("~", "builtin.cleanup"),
                { "sep", "sep", "hub", "modes", "record:Record call", "channel", "sep", "quit" } }) },
        { "recording with channels: no record for a channel", {}, std::nullopt, "builtin.cleanup", true, "Zoom", true,
            join({ { "talk", "sep", "header:MODE", "auto*" }, builtins("~", "builtin.cleanup"),
                { "sep", "sep", "hub", "modes", "record:Stop recording", "sep", "quit" } }) },
        { "an override naming no mode ticks nothing", mine, "deleted", "builtin.email", false, std::nullopt, false,
            join({ { "talk", "sep", "header:MODE", "auto" }, builtins(),
                { "sep", "mode:u2", "mode:u1", "sep", "hub", "modes", "record:Record call", "sep", "quit" } }) },
        { "a resolved user mode would resolve", mine, std::nullopt, "u1", false, std::nullopt, false,
            join({ { "talk", "sep", "header:MODE", "auto*" }, builtins(),
                { "sep", "mode:u2", "mode:u1~", "sep", "hub", "modes", "record:Record call", "sep", "quit" } }) },
        { "a resolved id matching nothing marks nothing", mine, std::nullopt, "gone", false, std::nullopt, false,
            join({ { "talk", "sep", "header:MODE", "auto*" }, builtins(),
                { "sep", "mode:u2", "mode:u1", "sep", "hub", "modes", "record:Record call", "sep", "quit" } }) },
    };
    for (const auto& c : cases) {
        const auto items = MenuModel::items(c.userModes, c.override, c.resolved, c.recording, c.app, c.channels);
        EXPECT_EQ(shape(items), c.expected) << c.name;
        EXPECT_EQ(items.size(), 4 + 8 + 1 + c.userModes.size() + 3 + 1 + (!c.recording && c.channels ? 1 : 0) + 2)
            << c.name;
    }
}

TEST(MenuModel, SortsUserModesByLowercasedNameKeepingTheCatalogueOrderOfEqualNames)
{
    const auto order = [](const std::vector<AppCore::Mode>& modes) {
        std::vector<std::string> names;
        for (const auto& item : MenuModel::items(modes, std::nullopt, "builtin.cleanup", false, std::nullopt, false)) {
            if (const auto* mode = std::get_if<MenuItemSpec::Mode>(&item.role); mode && mode->id.rfind("u", 0) == 0) {
                names.push_back(mode->name);
            }
        }
        return names;
    };
    const std::vector<AppCore::Mode> alphaFirst { userMode("u1", "beta"), userMode("u2", "Alpha"),
        userMode("u3", "alpha") };
    const std::vector<AppCore::Mode> alphaLater { userMode("u1", "beta"), userMode("u3", "alpha"),
        userMode("u2", "Alpha") };
    EXPECT_EQ(order(alphaFirst), (std::vector<std::string> { "Alpha", "alpha", "beta" }));
    EXPECT_EQ(order(alphaLater), (std::vector<std::string> { "alpha", "Alpha", "beta" }));
    // Full lowercasing and the composed form: "Éclair" (decomposed) sorts as "éclair", after "zebra".
    const std::vector<AppCore::Mode> accented { userMode("u1", "E\u0301clair"), userMode("u2", "zebra"),
        userMode("u3", "\u00e9b") };
    EXPECT_EQ(order(accented), (std::vector<std::string> { "zebra", "\u00e9b", "E\u0301clair" }));
    // The caller's list is left as it was.
    auto copy = alphaFirst;
    MenuModel::items(copy, std::nullopt, "x", false, std::nullopt, false);
    EXPECT_EQ(copy, alphaFirst);
}

TEST(MenuModel, GivesSymbolsToBuiltInModesAndTheToolTipToHeavyModesOnly)
{
    const std::vector<AppCore::Mode> mine { userMode("u1", "Email"), userMode("u2", "Deep", AppCore::ModeWeight::heavy),
        userMode("u3", "Raw", AppCore::ModeWeight::raw) };
    const auto items = MenuModel::items(mine, std::nullopt, "builtin.cleanup", false, std::nullopt, false);
    const std::vector<std::pair<std::string, std::string>> symbols { { "builtin.instant", "bolt.fill" },
        { "builtin.cleanup", "sparkles" }, { "builtin.email", "envelope" },
        { "builtin.slack", "bubble.left.and.bubble.right" },
        { "builtin.commit", "chevron.left.forwardslash.chevron.right" }, { "builtin.prompt", "wand.and.stars" },
        { "builtin.doc", "doc.text" }, { "builtin.meeting", "list.clipboard" } };
    for (const auto& [id, symbol] : symbols) {
        EXPECT_EQ(modeNamed(items, id).symbol, symbol) << id;
        EXPECT_EQ(MenuModel::symbol(id), symbol);
    }
    EXPECT_EQ(modeNamed(items, "u1").symbol, std::nullopt) << "a user mode named like a built-in one";
    EXPECT_EQ(MenuModel::symbol("Builtin.email"), std::nullopt);
    EXPECT_EQ(modeNamed(items, "u2").toolTip, std::string(MenuModel::heavyModeToolTip));
    EXPECT_EQ(modeNamed(items, "u1").toolTip, std::nullopt) << "light";
    EXPECT_EQ(modeNamed(items, "u3").toolTip, std::nullopt) << "raw";
    for (const auto& mode : AppCore::BuiltinModes::all()) {
        const auto expected = mode.weight == AppCore::ModeWeight::heavy
            ? std::optional<std::string>(MenuModel::heavyModeToolTip)
            : std::nullopt;
        EXPECT_EQ(modeNamed(items, mode.id).toolTip, expected) << mode.id;
    }
}

TEST(MenuModel, TitlesTheCallEntries)
{
    EXPECT_EQ(MenuModel::recordCallTitle(true, "Zoom"), "Stop recording");
    EXPECT_EQ(MenuModel::recordCallTitle(true, std::nullopt), "Stop recording");
    EXPECT_EQ(MenuModel::recordCallTitle(false, std::nullopt), "Record call");
    EXPECT_EQ(MenuModel::recordCallTitle(false, " Google Meet "), "Record  Google Meet  call");
    EXPECT_EQ(MenuModel::recordForChannelTitle, "Record for #channel\u2026");
}
