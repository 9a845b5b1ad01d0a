#include "CorvelleApp/Hub/DesktopAppInfoResolver.h"

#include <QUrl>

#include "AppCore/KnownApplications.h"

namespace CorvelleApp {

DesktopAppInfoResolver::DesktopAppInfoResolver(std::function<const Platform::DesktopEntries&()> entries)
    : entries_(std::move(entries))
{
}

const Platform::DesktopEntries::Entry* DesktopAppInfoResolver::entryFor(
    const Platform::DesktopEntries& entries, const std::string& identifier)
{
    if (identifier.empty())
        return nullptr;
    if (const auto* entry = entries.forId(identifier))
        return entry;
    if (const auto* entry = entries.forWindow(identifier, identifier, std::nullopt))
        return entry;
    // An application known by another identifier (a call recorded under its other platform's
    // bundle id) is found by any of the identifiers it goes by here.
    if (const auto* known = AppCore::KnownApplications::find(identifier)) {
        for (const auto& other : known->identifiers()) {
            if (other == identifier)
                continue;
            if (const auto* entry = entries.forId(other))
                return entry;
            if (const auto* entry = entries.forWindow(other, other, std::nullopt))
                return entry;
        }
    }
    return nullptr;
}

CorvelleUI::ResolvedApp DesktopAppInfoResolver::resolve(const std::optional<std::string>& identifier)
{
    if (!identifier)
        return { CorvelleUI::AppInfoResolver::fallbackName(std::nullopt), std::nullopt };
    if (const auto cached = cache_.find(*identifier); cached != cache_.end())
        return cached->second;
    // Without an entry, a known application's own name before a name made of the identifier.
    const auto* known = AppCore::KnownApplications::find(*identifier);
    CorvelleUI::ResolvedApp resolved { known ? known->name : CorvelleUI::AppInfoResolver::fallbackName(identifier),
        std::nullopt };
    if (const auto* entry = entryFor(entries_(), *identifier)) {
        auto name = entry->name;
        for (auto found = name.find(".app"); found != std::string::npos; found = name.find(".app", found))
            name.erase(found, 4);
        if (!name.empty())
            resolved.name = std::move(name);
        if (!entry->icon.empty()) {
            // The identifier travels as one path segment, whatever it holds.
            resolved.iconSource = "image://appicon/"
                + QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(*identifier))).toStdString();
        }
    }
    return cache_.emplace(*identifier, std::move(resolved)).first->second;
}

} // namespace CorvelleApp
