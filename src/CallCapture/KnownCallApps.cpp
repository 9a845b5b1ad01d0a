#include "CallCapture/KnownCallApps.h"

#include <algorithm>

#include "AppCore/KnownApplications.h"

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

// The row's own ids that the family rule applies to: the macOS bundle id and the desktop-entry ids.
bool idBelongsToRow(std::string_view id, const KnownCallApp& app)
{
    if (id.empty()) {
        return false;
    }
    if (belongsToFamily(id, app.bundleID)) {
        return true;
    }
    return std::any_of(app.desktopEntryIDs.begin(), app.desktopEntryIDs.end(),
        [&](const std::string& desktopEntryID) { return belongsToFamily(id, desktopEntryID); });
}

// A row whose desktop-entry ids are those of the same application among the known ones.
KnownCallApp row(std::string bundleID, std::string displayName, Kind kind, std::vector<std::string> binaries,
    std::vector<std::string> applicationNames)
{
    const auto* known = AppCore::KnownApplications::find(bundleID);
    auto desktopEntryIDs = known != nullptr ? known->desktopEntryIDs : std::vector<std::string> {};
    return { std::move(bundleID), std::move(displayName), kind, std::move(binaries), std::move(applicationNames),
        std::move(desktopEntryIDs) };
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
        row("com.hnc.Discord", "Discord", Kind::dedicated, { "discord", "Discord" }, {}),
        row("us.zoom.xos", "Zoom", Kind::dedicated, { "zoom" }, { "ZOOM VoiceEngine" }),
        row("com.microsoft.teams2", "Teams", Kind::dedicated, { "teams-for-linux" }, {}),
        row("com.microsoft.teams", "Teams", Kind::dedicated, { "teams" }, {}),
        row("com.tinyspeck.slackmacgap", "Slack", Kind::dedicated, { "slack" }, {}),
        row("com.apple.FaceTime", "FaceTime", Kind::dedicated, {}, {}),
        row("Cisco-Systems.Spark", "Webex", Kind::dedicated, { "CiscoCollabHost" }, {}),
        row("com.google.Chrome", "Chrome", Kind::browser, { "chrome", "google-chrome", "chromium", "chromium-browser" },
            { "Google Chrome" }),
        row("com.apple.Safari", "Safari", Kind::browser, {}, {}),
        row("company.thebrowser.Browser", "Arc", Kind::browser, {}, {}),
        row("com.microsoft.edgemac", "Edge", Kind::browser, { "msedge" }, { "Microsoft Edge" }),
        row("org.mozilla.firefox", "Firefox", Kind::browser, { "firefox", "firefox-esr", "firefox-bin" },
            { "Firefox" }),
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
