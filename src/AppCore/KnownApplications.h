#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The applications the system knows by name, each once, with every identifier it goes by and
// what the system does differently for it: terminals, applications slow to read a paste, web
// browsers (whose pages are web areas), and the dictation mode suggested for it. The same
// application is known by the same row whichever of its builds runs (a distribution's package,
// a Flatpak, the other platform's bundle), so it gets the same treatment and the same mode.
//
// Built once on first use (from any thread) and read-only afterwards.
namespace AppCore {

struct KnownApplication {
    enum class Trait {
        // A terminal: its text is its input, so a line break in it runs a command.
        terminal,
        // Reads the clipboard some time after the paste chord.
        slowPaste,
        // A web browser, whose pages are web areas.
        browser,
        // A terminal that pastes the primary selection by default (Shift+Insert), not the
        // clipboard.
        pastesPrimarySelection,
        // Says yes to an accessibility write into a page's field and keeps nothing of it (Firefox
        // on AT-SPI): text goes in the other ways from the first take on.
        dropsAccessibilityWrites,
    };

    std::string name;
    // The other platform's bundle identifiers of the application.
    std::vector<std::string> bundleIDs;
    // Its desktop-entry ids on Linux: Debian's, Flathub's (the Flatpak id) and its makers'.
    std::vector<std::string> desktopEntryIDs;
    // The WM_CLASS classes of its windows, for a desktop where no entry of it is installed.
    std::vector<std::string> windowClasses;
    std::set<Trait> traits;
    // The built-in mode suggested for it; every terminal has "builtin.commit".
    std::optional<std::string> modeID;

    bool has(Trait trait) const { return traits.contains(trait); }
    // Its bundle ids, desktop-entry ids and window classes in that order, each once.
    std::vector<std::string> identifiers() const;

    bool operator==(const KnownApplication&) const = default;
};

namespace KnownApplications {

// Every known application; no identifier belongs to two of them.
const std::vector<KnownApplication>& all();

// The application that goes by `identifier` (an exact, case-sensitive comparison: identifiers
// differ by case on Linux, "slack" the desktop entry and "Slack" the window class, and each is
// listed as it is); none when no application does.
const KnownApplication* find(std::string_view identifier);

// Whether the application that goes by `identifier` has the trait; false for an unknown one.
bool has(std::string_view identifier, KnownApplication::Trait trait);

// Every identifier of every application with the trait.
std::set<std::string> identifiersWith(KnownApplication::Trait trait);

} // namespace KnownApplications

} // namespace AppCore
