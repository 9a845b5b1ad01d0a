#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CallCapture/AudioProcessInfo.h"

namespace CallCapture {

// An application that can host a call.
struct KnownCallApp {
    enum class Kind {
        // A call application.
        dedicated,
        // A web browser that may host a web call.
        browser,
    };

    // The application's macOS bundle id; it also names the application in settings keys.
    std::string bundleID;
    std::string displayName;
    Kind kind = Kind::dedicated;
    // How the application shows itself to PulseAudio on Linux: its executables
    // ("application.process.binary"), its client names ("application.name") and its desktop-entry
    // ids, the Flatpak ids among them ("application.id"), which are those AppCore's known
    // applications give it. Empty where the application has no Linux form.
    std::vector<std::string> processBinaries;
    std::vector<std::string> applicationNames;
    std::vector<std::string> desktopEntryIDs;

    bool operator==(const KnownCallApp&) const = default;
};

std::string_view toString(KnownCallApp::Kind kind);
std::optional<KnownCallApp::Kind> knownCallAppKindFromString(std::string_view text);

// The fixed table of call applications and the rules that tie a process to one of them.
namespace KnownCallApps {

// The table, in matching order (the first fitting row wins).
const std::vector<KnownCallApp>& all();

// Whether `bundleID` is `family` or one of its auxiliary processes (`family` followed by "." and
// anything). Exact and case-sensitive.
bool belongsToFamily(std::string_view bundleID, std::string_view family);

// The first row whose bundle id (or one of its desktop-entry ids) `bundleID` belongs to; nothing
// when none fits.
std::optional<KnownCallApp> match(std::string_view bundleID);

// The row a process belongs to. The binary decides first, over the whole table, because
// browser-based applications report a browser's client name ("Chromium"); then the application
// id by the family rule (as `match(bundleID)`), then the application name, and last the
// process's `bundleID` by the family rule.
std::optional<KnownCallApp> match(const AudioProcessInfo& process);

// Whether the process belongs to the application by any of its identifiers.
bool isInFamily(const KnownCallApp& app, const AudioProcessInfo& process);

// The object ids of the snapshot's processes that belong to the application, whether or not they
// capture input, in snapshot order.
std::vector<std::uint32_t> familyObjectIDs(const KnownCallApp& app, const std::vector<AudioProcessInfo>& snapshot);

} // namespace KnownCallApps

} // namespace CallCapture
