#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "AppCore/Mode.h"

namespace CorvelleUI {

// One entry of the ghost's menu, as MenuModel lists them; the ghost menu turns each into one
// menu entry, in order.
struct MenuItemSpec {
    struct Header {
        std::string text;
        bool operator==(const Header&) const = default;
    };
    // Automatic mode: the mode follows the application in front.
    struct Auto {
        bool checked = false;
        bool operator==(const Auto&) const = default;
    };
    struct Mode {
        std::string id;
        std::string name;
        // The symbol of a built-in mode (the symbol table's name); none for a user's mode.
        std::optional<std::string> symbol;
        // Pinned for the session.
        bool checked = false;
        // Nothing is pinned, and this is the mode the application in front would get.
        bool wouldResolve = false;
        std::optional<std::string> toolTip;
        bool operator==(const Mode&) const = default;
    };
    struct RecordCall {
        bool recording = false;
        std::optional<std::string> appName;
        bool operator==(const RecordCall&) const = default;
    };
    struct TalkToZibbo {
        bool operator==(const TalkToZibbo&) const = default;
    };
    struct Separator {
        bool operator==(const Separator&) const = default;
    };
    struct OpenHub {
        bool operator==(const OpenHub&) const = default;
    };
    struct OpenModes {
        bool operator==(const OpenModes&) const = default;
    };
    struct RecordForChannel {
        bool operator==(const RecordForChannel&) const = default;
    };
    struct Quit {
        bool operator==(const Quit&) const = default;
    };
    using Role = std::variant<Header, Auto, Mode, RecordCall, TalkToZibbo, Separator, OpenHub, OpenModes,
        RecordForChannel, Quit>;

    Role role;
    bool operator==(const MenuItemSpec&) const = default;
};

// What the ghost's menu holds, worked out afresh at each request: pure, with no state of its own.
// Any thread.
namespace MenuModel {

inline constexpr std::string_view heavyModeToolTip = "Takes a beat — rebuilds your whole thought";
inline constexpr std::string_view recordForChannelTitle = "Record for #channel…";

// The symbol of a built-in mode; none for any other id (every user mode among them).
std::optional<std::string> symbol(std::string_view modeID);

// "Stop recording" while recording; else "Record call" without a name, "Record <name> call"
// with one (the name as given).
std::string recordCallTitle(bool recording, const std::optional<std::string>& appName);

// The menu, top to bottom: talk to the companion; a separator; the "MODE" header; Auto; the
// built-in modes; a separator; the user's modes by name (lowercased, then in code-point order of
// the composed form; equal names keep the catalogue's order); a separator; open the hub; the
// modes window; the record-call entry; record for a channel (only when not recording and the
// user has channels); a separator; quit. `resolvedID` is the mode the application in front gets
// in automatic mode; with an override no mode would resolve.
std::vector<MenuItemSpec> items(const std::vector<AppCore::Mode>& userModes,
    const std::optional<std::string>& sessionOverride, const std::string& resolvedID, bool recording,
    const std::optional<std::string>& callAppName, bool hasChannels);

} // namespace MenuModel

} // namespace CorvelleUI
