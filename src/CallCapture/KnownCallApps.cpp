#include "CallCapture/KnownCallApps.h"

#include <algorithm>

namespace CallCapture {

std::string_view toString(KnownCallApp::Kind kind)
{
    switch (kind) {
    case KnownCallApp::Kind::dedicated:
        return "dedicated";
    case KnownCallApp::Kind::browser:
        return "browser";
    }
    return "dedicated";
}

std::optional<KnownCallApp::Kind> knownCallAppKindFromString(std::string_view text)
{
    if (text == "dedicated") {
        return KnownCallApp::Kind::dedicated;
    }
    if (text == "browser") {
        return KnownCallApp::Kind::browser;
    }
    return std::nullopt;
}

namespace KnownCallApps {

namespace {

using Kind = KnownCallApp::Kind;

bool contains(const std::vector<std::string>& values, std::string_view value)
{
    return !value.empty() && std::find(values.begin(), values.end(), value) != values.end();
}

// The row's own ids that the family rule applies to: the macOS bundle id and the Flatpak ids.
bool idBelongsToRow(std::string_view id, const KnownCallApp& app)
{
    if (id.empty()) {
        return false;
    }
    if (belongsToFamily(id, app.bundleID)) {
        return true;
    }
    return std::any_of(app.flatpakIDs.begin(), app.flatpakIDs.end(),
        [&](const std::string& flatpakID) { return belongsToFamily(id, flatpakID); });
}

template <class Fits> std::optional<KnownCallApp> firstRow(Fits fits)
{
    for (const auto& app : all()) {
        if (fits(app)) {
            return app;
        }
    }
    return std::nullopt;
}

} // namespace

const std::vector<KnownCallApp>& all()
{
    static const std::vector<KnownCallApp> table {
        { "com.hnc.Discord", "Discord", Kind::dedicated, { "discord", "Discord" }, {}, { "com.discordapp.Discord" } },
        { "us.zoom.xos", "Zoom", Kind::dedicated, { "zoom" }, { "ZOOM VoiceEngine" }, { "us.zoom.Zoom" } },
        { "com.microsoft.teams2", "Teams", Kind::dedicated, { "teams-for-linux" }, {},
            { "com.github.IsmaelMartinez.teams_for_linux" } },
        { "com.microsoft.teams", "Teams", Kind::dedicated, { "teams" }, {}, { "com.microsoft.Teams" } },
        { "com.tinyspeck.slackmacgap", "Slack", Kind::dedicated, { "slack" }, {}, { "com.slack.Slack" } },
        { "com.apple.FaceTime", "FaceTime", Kind::dedicated, {}, {}, {} },
        { "Cisco-Systems.Spark", "Webex", Kind::dedicated, { "CiscoCollabHost" }, {}, {} },
        { "com.google.Chrome", "Chrome", Kind::browser, { "chrome", "google-chrome", "chromium", "chromium-browser" },
            { "Google Chrome" }, { "com.google.Chrome", "org.chromium.Chromium" } },
        { "com.apple.Safari", "Safari", Kind::browser, {}, {}, {} },
        { "company.thebrowser.Browser", "Arc", Kind::browser, {}, {}, {} },
        { "com.microsoft.edgemac", "Edge", Kind::browser, { "msedge" }, { "Microsoft Edge" },
            { "com.microsoft.Edge" } },
        { "org.mozilla.firefox", "Firefox", Kind::browser, { "firefox", "firefox-esr", "firefox-bin" }, { "Firefox" },
            { "org.mozilla.firefox" } },
    };
    return table;
}

bool belongsToFamily(std::string_view bundleID, std::string_view family)
{
    if (bundleID == family) {
        return true;
    }
    return bundleID.size() > family.size() && bundleID.starts_with(family) && bundleID[family.size()] == '.';
}

std::optional<KnownCallApp> match(std::string_view bundleID)
{
    return firstRow([&](const KnownCallApp& app) { return idBelongsToRow(bundleID, app); });
}

std::optional<KnownCallApp> match(const AudioProcessInfo& process)
{
    if (auto app
        = firstRow([&](const KnownCallApp& app) { return contains(app.processBinaries, process.processBinary); })) {
        return app;
    }
    if (auto app = match(process.applicationID)) {
        return app;
    }
    if (auto app
        = firstRow([&](const KnownCallApp& app) { return contains(app.applicationNames, process.applicationName); })) {
        return app;
    }
    return match(process.bundleID);
}

bool isInFamily(const KnownCallApp& app, const AudioProcessInfo& process)
{
    return contains(app.processBinaries, process.processBinary) || idBelongsToRow(process.applicationID, app)
        || contains(app.applicationNames, process.applicationName) || idBelongsToRow(process.bundleID, app);
}

std::vector<std::uint32_t> familyObjectIDs(const KnownCallApp& app, const std::vector<AudioProcessInfo>& snapshot)
{
    std::vector<std::uint32_t> ids;
    for (const auto& process : snapshot) {
        if (isInFamily(app, process)) {
            ids.push_back(process.objectID);
        }
    }
    return ids;
}

} // namespace KnownCallApps

} // namespace CallCapture
