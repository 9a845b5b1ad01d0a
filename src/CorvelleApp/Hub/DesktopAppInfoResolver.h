#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "CorvelleUI/Hub/AppInfoResolving.h"
#include "Platform/DesktopEntries.h"

namespace CorvelleApp {

// Names applications from the installed desktop entries: a recording's identifier is the
// entry's id where one was known, else the window's class, and either finds the entry; a known
// application's identifier finds the entry of any identifier it goes by ("us.zoom.xos" finds
// Zoom's entry). The name is the entry's Name with every ".app" taken out; without an entry, the
// known application's name, else the fallback name made of the identifier. An
// entry with an Icon is served as "image://appicon/<identifier>" (AppIconImageProvider). Each
// identifier is looked up once: the answer, a not-found one included, is kept for the life of the
// resolver. UI thread only.
class DesktopAppInfoResolver final : public CorvelleUI::AppInfoResolving {
public:
    // `entries` is asked for the first time an identifier needs looking up.
    explicit DesktopAppInfoResolver(std::function<const Platform::DesktopEntries&()> entries);

    CorvelleUI::ResolvedApp resolve(const std::optional<std::string>& identifier) override;

    // The entry an identifier names, by id, else by window class, else by the other identifiers
    // of the known application it names; none when no entry does.
    static const Platform::DesktopEntries::Entry* entryFor(
        const Platform::DesktopEntries& entries, const std::string& identifier);
    // Answers kept so far, by identifier exactly as asked.
    const std::map<std::string, CorvelleUI::ResolvedApp>& cache() const { return cache_; }

private:
    std::function<const Platform::DesktopEntries&()> entries_;
    std::map<std::string, CorvelleUI::ResolvedApp> cache_;
};

} // namespace CorvelleApp
