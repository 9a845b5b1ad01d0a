#include "AppCore/KnownApplications.h"

#include <map>

#include <gtest/gtest.h>

using namespace AppCore;
using Trait = KnownApplication::Trait;

namespace {

struct Expected {
    std::string name;
    std::set<Trait> traits;
    std::optional<std::string> modeID;
};

std::string describe(const std::optional<Expected>& expected)
{
    if (!expected) {
        return "(unknown)";
    }
    std::string text = expected->name;
    for (const auto& [trait, word] :
        { std::pair { Trait::terminal, " terminal" }, std::pair { Trait::slowPaste, " slow-paste" },
            std::pair { Trait::browser, " browser" }, std::pair { Trait::pastesPrimarySelection, " primary-paste" } }) {
        if (expected->traits.contains(trait)) {
            text += word;
        }
    }
    return text + " mode=" + expected->modeID.value_or("none");
}

std::string describe(const KnownApplication* application)
{
    return application != nullptr ? describe(Expected { application->name, application->traits, application->modeID })
                                  : "(unknown)";
}

} // namespace

TEST(KnownApplications, KnowsEachApplicationByTheOtherPlatformsIdentifiersAndByEveryLinuxOne)
{
    const std::optional<std::string> commit = "builtin.commit";
    const Expected xterm { "XTerm", { Trait::terminal, Trait::pastesPrimarySelection }, commit };
    const Expected gnomeTerminal { "GNOME Terminal", { Trait::terminal }, commit };
    const Expected konsole { "Konsole", { Trait::terminal }, commit };
    const Expected xfce { "Xfce Terminal", { Trait::terminal }, commit };
    const Expected alacritty { "Alacritty", { Trait::terminal }, commit };
    const Expected kitty { "kitty", { Trait::terminal }, commit };
    const Expected wezterm { "WezTerm", { Trait::terminal }, commit };
    const Expected ghostty { "Ghostty", { Trait::terminal }, commit };
    const Expected chrome { "Chrome", { Trait::browser }, std::nullopt };
    const Expected firefox { "Firefox", { Trait::browser }, std::nullopt };
    const Expected slack { "Slack", { Trait::slowPaste }, "builtin.slack" };
    const Expected discord { "Discord", { Trait::slowPaste }, "builtin.slack" };
    const Expected code { "Visual Studio Code", { Trait::slowPaste }, std::nullopt };
    const Expected zoom { "Zoom", {}, "builtin.meeting" };

    const std::vector<std::pair<std::string, std::optional<Expected>>> cases {
        // Terminals: the other platform's ids, desktop-entry ids, window classes.
        { "com.apple.Terminal", Expected { "Terminal", { Trait::terminal }, commit } },
        { "dev.warp.Warp-Stable", Expected { "Warp", { Trait::terminal }, commit } },
        { "debian-xterm", xterm },
        { "debian-uxterm", xterm },
        { "XTerm", xterm },
        { "UXTerm", xterm },
        { "org.gnome.Terminal", gnomeTerminal },
        { "Gnome-terminal", gnomeTerminal },
        { "org.kde.konsole", konsole },
        { "konsole", konsole },
        { "xfce4-terminal", xfce },
        { "Xfce4-terminal", xfce },
        { "io.alacritty", alacritty },
        { "Alacritty", alacritty },
        { "net.kovidgoyal.kitty", kitty },
        { "kitty", kitty },
        { "com.github.wez.wezterm", wezterm },
        { "org.wezfurlong.wezterm", wezterm },
        { "com.mitchellh.ghostty", ghostty },
        // Browsers, Chromium with Chrome and ESR with Firefox.
        { "com.google.Chrome", chrome },
        { "google-chrome", chrome },
        { "chromium", chrome },
        { "Chromium", chrome },
        { "org.chromium.Chromium", chrome },
        { "org.mozilla.firefox", firefox },
        { "firefox-esr", firefox },
        { "firefox", firefox },
        // Slow to paste, with their modes.
        { "com.tinyspeck.slackmacgap", slack },
        { "slack", slack },
        { "com.slack.Slack", slack },
        { "Slack", slack },
        { "com.hnc.Discord", discord },
        { "com.discordapp.Discord", discord },
        { "com.microsoft.VSCode", code },
        { "code", code },
        { "com.visualstudio.code", code },
        { "notion.id", Expected { "Notion", { Trait::slowPaste }, "builtin.doc" } },
        { "us.zoom.xos", zoom },
        { "us.zoom.Zoom", zoom },
        { "com.apple.mail", Expected { "Mail", {}, "builtin.email" } },
        // Identifiers compare exactly.
        { "com.hnc.discord", std::nullopt },
        { "XTERM", std::nullopt },
        { "xterm-lowercase", std::nullopt },
        { "org.gnome.gedit", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& [identifier, expected] : cases) {
        EXPECT_EQ(describe(KnownApplications::find(identifier)), describe(expected)) << identifier;
    }
    EXPECT_TRUE(KnownApplications::has("debian-xterm", Trait::terminal));
    EXPECT_FALSE(KnownApplications::has("debian-xterm", Trait::browser));
    EXPECT_FALSE(KnownApplications::has("unknown", Trait::terminal));
}

TEST(KnownApplications, NoIdentifierBelongsToTwoApplicationsAndEveryTerminalHasTheCommitMode)
{
    std::map<std::string, std::string> owner;
    for (const auto& application : KnownApplications::all()) {
        EXPECT_FALSE(application.identifiers().empty()) << application.name;
        for (const auto& identifier : application.identifiers()) {
            const auto [at, inserted] = owner.emplace(identifier, application.name);
            EXPECT_TRUE(inserted) << identifier << " of " << application.name << " and " << at->second;
            EXPECT_EQ(KnownApplications::find(identifier), &application) << identifier;
        }
        EXPECT_EQ(application.has(Trait::terminal), application.modeID == "builtin.commit") << application.name;
    }
}

TEST(KnownApplications, HoldsTheTerminalAndSlowPasteListsOfTheOtherPlatform)
{
    const auto terminals = KnownApplications::identifiersWith(Trait::terminal);
    for (const char* id : { "com.apple.Terminal", "com.googlecode.iterm2", "dev.warp.Warp-Stable", "co.zeit.hyper",
             "io.alacritty", "org.tabby", "net.kovidgoyal.kitty", "com.mitchellh.ghostty", "com.github.wez.wezterm" }) {
        EXPECT_TRUE(terminals.contains(id)) << id;
    }
    const auto slow = KnownApplications::identifiersWith(Trait::slowPaste);
    for (const char* id : { "com.tinyspeck.slackmacgap", "com.hnc.Discord", "com.microsoft.VSCode",
             "com.todesktop.230313mzl4w4u92", "notion.id", "com.figma.Desktop" }) {
        EXPECT_TRUE(slow.contains(id)) << id;
    }
    EXPECT_FALSE(slow.contains("chromium"));
    EXPECT_FALSE(terminals.contains("slack"));
}
