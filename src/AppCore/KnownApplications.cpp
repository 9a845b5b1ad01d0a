#include "AppCore/KnownApplications.h"

#include <algorithm>
#include <map>

namespace AppCore {

std::vector<std::string> KnownApplication::identifiers() const
{
    std::vector<std::string> all;
    for (const auto* list : { &bundleIDs, &desktopEntryIDs, &windowClasses }) {
        for (const auto& identifier : *list) {
            if (std::find(all.begin(), all.end(), identifier) == all.end()) {
                all.push_back(identifier);
            }
        }
    }
    return all;
}

namespace KnownApplications {

namespace {

using Trait = KnownApplication::Trait;
using Names = std::vector<std::string>;

constexpr const char* commitMode = "builtin.commit";

KnownApplication application(std::string name, Names bundleIDs, Names desktopEntryIDs, Names windowClasses,
    std::set<Trait> traits = {}, std::optional<std::string> modeID = std::nullopt)
{
    return { std::move(name), std::move(bundleIDs), std::move(desktopEntryIDs), std::move(windowClasses),
        std::move(traits), std::move(modeID) };
}

// Every terminal gets the commit-message mode, whichever terminal it is.
KnownApplication terminal(std::string name, Names bundleIDs, Names desktopEntryIDs, Names windowClasses)
{
    return application(std::move(name), std::move(bundleIDs), std::move(desktopEntryIDs), std::move(windowClasses),
        { Trait::terminal }, commitMode);
}

KnownApplication browser(std::string name, Names bundleIDs, Names desktopEntryIDs, Names windowClasses)
{
    return application(std::move(name), std::move(bundleIDs), std::move(desktopEntryIDs), std::move(windowClasses),
        { Trait::browser });
}

std::vector<KnownApplication> table()
{
    return {
        // Terminals of the other platform, with the Linux builds of those that have one. The
        // window classes were read from the running programs (xprop WM_CLASS) where Debian
        // packages them.
        terminal("Terminal", { "com.apple.Terminal" }, {}, {}),
        terminal("iTerm2", { "com.googlecode.iterm2" }, {}, {}),
        terminal("Warp", { "dev.warp.Warp-Stable" }, { "dev.warp.Warp" }, { "dev.warp.Warp" }),
        terminal("Hyper", { "co.zeit.hyper" }, { "hyper" }, { "Hyper" }),
        terminal("Alacritty", { "io.alacritty" }, { "Alacritty" }, { "Alacritty" }),
        terminal("Tabby", { "org.tabby" }, { "tabby" }, { "Tabby" }),
        terminal("kitty", { "net.kovidgoyal.kitty" }, { "kitty" }, { "kitty" }),
        terminal("Ghostty", { "com.mitchellh.ghostty" }, { "com.mitchellh.ghostty" }, { "com.mitchellh.ghostty" }),
        terminal("WezTerm", { "com.github.wez.wezterm" }, { "org.wezfurlong.wezterm" }, { "org.wezfurlong.wezterm" }),
        // The Linux desktops' own terminals and other common ones.
        terminal("GNOME Terminal", {}, { "org.gnome.Terminal", "gnome-terminal" }, { "Gnome-terminal" }),
        terminal("Console", {}, { "org.gnome.Console" }, { "kgx", "Kgx" }),
        terminal("Ptyxis", {}, { "org.gnome.Ptyxis" }, {}),
        terminal("Konsole", {}, { "org.kde.konsole" }, { "konsole" }),
        application("XTerm", {}, { "debian-xterm", "debian-uxterm", "xterm" }, { "XTerm", "UXTerm" },
            { Trait::terminal, Trait::pastesPrimarySelection }, commitMode),
        terminal("Xfce Terminal", {}, { "xfce4-terminal", "org.xfce.terminal" }, { "Xfce4-terminal" }),
        terminal("Tilix", {}, { "com.gexperts.Tilix" }, { "Tilix" }),
        terminal("Terminator", {}, { "terminator" }, { "Terminator" }),
        terminal("MATE Terminal", {}, { "mate-terminal" }, { "Mate-terminal" }),
        terminal("LXTerminal", {}, { "lxterminal" }, { "Lxterminal" }),
        terminal("QTerminal", {}, { "qterminal" }, { "qterminal" }),
        terminal("rxvt-unicode", {}, { "rxvt-unicode" }, { "URxvt" }),

        // Web browsers. Chromium is Chrome's open build and goes with it.
        browser("Chrome", { "com.google.Chrome" },
            { "google-chrome", "com.google.Chrome", "chromium", "chromium-browser", "org.chromium.Chromium" },
            { "Google-chrome", "Chromium", "chromium" }),
        browser("Safari", { "com.apple.Safari" }, {}, {}),
        browser("Arc", { "company.thebrowser.Browser" }, {}, {}),
        browser("Edge", { "com.microsoft.edgemac" }, { "microsoft-edge", "com.microsoft.Edge" }, { "Microsoft-edge" }),
        application("Firefox", { "org.mozilla.firefox" }, { "firefox", "firefox-esr", "org.mozilla.firefox" },
            { "firefox", "firefox-esr", "Firefox" }, { Trait::browser, Trait::dropsAccessibilityWrites }),

        // Mail.
        application("Mail", { "com.apple.mail" }, {}, {}, {}, "builtin.email"),
        application("Outlook", { "com.microsoft.Outlook" }, {}, {}, {}, "builtin.email"),
        application("Spark", { "com.readdle.SparkDesktop" }, {}, {}, {}, "builtin.email"),

        // Messages.
        application("Slack", { "com.tinyspeck.slackmacgap" }, { "slack", "com.slack.Slack" }, { "Slack" },
            { Trait::slowPaste }, "builtin.slack"),
        application("Discord", { "com.hnc.Discord" }, { "discord", "com.discordapp.Discord" }, { "discord" },
            { Trait::slowPaste }, "builtin.slack"),
        application("Messages", { "com.apple.MobileSMS" }, {}, {}, {}, "builtin.slack"),

        // Assistants.
        application("ChatGPT", { "com.openai.chat" }, {}, {}, {}, "builtin.prompt"),
        application("Claude", { "com.anthropic.claudefordesktop" }, {}, {}, {}, "builtin.prompt"),

        // Documents.
        application("Pages", { "com.apple.iWork.Pages" }, {}, {}, {}, "builtin.doc"),
        application("Notion", { "notion.id" }, {}, {}, { Trait::slowPaste }, "builtin.doc"),
        application("Word", { "com.microsoft.Word" }, {}, {}, {}, "builtin.doc"),

        // Editors and design tools that read a paste late.
        application("Visual Studio Code", { "com.microsoft.VSCode" }, { "code", "com.visualstudio.code" }, { "Code" },
            { Trait::slowPaste }),
        application("Cursor", { "com.todesktop.230313mzl4w4u92" }, { "cursor" }, { "Cursor" }, { Trait::slowPaste }),
        application("Figma", { "com.figma.Desktop" }, {}, {}, { Trait::slowPaste }),

        // Calls.
        application("Zoom", { "us.zoom.xos" }, { "Zoom", "us.zoom.Zoom" }, { "zoom" }, {}, "builtin.meeting"),
        application("Teams", { "com.microsoft.teams2" },
            { "teams-for-linux", "com.github.IsmaelMartinez.teams_for_linux" }, { "teams-for-linux" }),
        application("Teams (classic)", { "com.microsoft.teams" }, { "teams", "com.microsoft.Teams" }, {}),
        application("FaceTime", { "com.apple.FaceTime" }, {}, {}),
        application("Webex", { "Cisco-Systems.Spark" }, {}, {}),
    };
}

struct Index {
    std::vector<KnownApplication> applications = table();
    std::map<std::string, std::size_t, std::less<>> byIdentifier;

    Index()
    {
        for (std::size_t index = 0; index < applications.size(); ++index) {
            for (const auto& identifier : applications[index].identifiers()) {
                byIdentifier.emplace(identifier, index);
            }
        }
    }
};

// A function-local static is initialised exactly once, whichever thread gets there first.
const Index& index()
{
    static const Index built;
    return built;
}

} // namespace

const std::vector<KnownApplication>& all()
{
    return index().applications;
}

const KnownApplication* find(std::string_view identifier)
{
    const auto& built = index();
    const auto found = built.byIdentifier.find(identifier);
    return found != built.byIdentifier.end() ? &built.applications[found->second] : nullptr;
}

bool has(std::string_view identifier, KnownApplication::Trait trait)
{
    const auto* application = find(identifier);
    return application != nullptr && application->has(trait);
}

std::set<std::string> identifiersWith(KnownApplication::Trait trait)
{
    std::set<std::string> identifiers;
    for (const auto& application : all()) {
        if (application.has(trait)) {
            for (auto& identifier : application.identifiers()) {
                identifiers.insert(std::move(identifier));
            }
        }
    }
    return identifiers;
}

} // namespace KnownApplications

} // namespace AppCore
