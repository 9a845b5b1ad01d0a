#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "CallCapture/RadarPolicy.h"

namespace CallCapture {

// Reads a named flag of the application's flag set (the local store's mode-store flags): true
// when the flag is present.
using FlagReader = std::function<bool(const std::string& key)>;

// One muted row of the settings page: a display name and every table bundle id that has it.
struct MutedAppRow {
    std::string displayName;
    std::vector<std::string> bundleIDs;

    const std::string& id() const { return displayName; }
    bool operator==(const MutedAppRow&) const = default;
};

// The settings keys behind the radar's preferences, and what the radar and the settings page
// derive from them. Pure functions.
namespace RadarSettings {

// "radar.disabled": the radar never prompts.
inline constexpr std::string_view disabledKey = "radar.disabled";
// "radar.mute." + the table bundle id: the radar never prompts for that row.
std::string muteKey(std::string_view bundleID);

// `enabled` is the negation of the disabled flag, `mutedBundleIDs` the table bundle ids whose
// mute flag is set; `isRecording` and `isDictating` are passed through.
RadarPrefs resolvePrefs(const FlagReader& flag, bool isRecording, bool isDictating = false);

// One row per display name (in table order) that has a muted bundle id, with all of its ids.
std::vector<MutedAppRow> mutedRows(const FlagReader& flag);

} // namespace RadarSettings

} // namespace CallCapture
