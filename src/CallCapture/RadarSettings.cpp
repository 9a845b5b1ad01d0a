#include "CallCapture/RadarSettings.h"

#include <algorithm>

namespace CallCapture::RadarSettings {

std::string muteKey(std::string_view bundleID)
{
    return "radar.mute." + std::string(bundleID);
}

RadarPrefs resolvePrefs(const FlagReader& flag, bool isRecording, bool isDictating)
{
    RadarPrefs prefs;
    prefs.enabled = !flag(std::string(disabledKey));
    for (const auto& app : KnownCallApps::all()) {
        if (flag(muteKey(app.bundleID))) {
            prefs.mutedBundleIDs.insert(app.bundleID);
        }
    }
    prefs.isRecording = isRecording;
    prefs.isDictating = isDictating;
    return prefs;
}

std::vector<MutedAppRow> mutedRows(const FlagReader& flag)
{
    struct Group {
        MutedAppRow row;
        bool muted = false;
    };
    std::vector<Group> groups;
    for (const auto& app : KnownCallApps::all()) {
        auto group = std::find_if(
            groups.begin(), groups.end(), [&](const Group& group) { return group.row.displayName == app.displayName; });
        if (group == groups.end()) {
            groups.push_back({ { app.displayName, {} }, false });
            group = std::prev(groups.end());
        }
        group->row.bundleIDs.push_back(app.bundleID);
        group->muted = group->muted || flag(muteKey(app.bundleID));
    }
    std::vector<MutedAppRow> rows;
    for (auto& group : groups) {
        if (group.muted) {
            rows.push_back(std::move(group.row));
        }
    }
    return rows;
}

} // namespace CallCapture::RadarSettings
