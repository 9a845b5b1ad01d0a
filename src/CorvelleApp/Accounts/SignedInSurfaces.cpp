#include "CorvelleApp/Accounts/SignedInSurfaces.h"

#include <utility>

#include "Support/Log.h"

namespace CorvelleApp {

const char* toString(LaunchSurface surface)
{
    switch (surface) {
    case LaunchSurface::ghost:
        return "ghost";
    case LaunchSurface::dictationHotkey:
        return "dictationHotkey";
    case LaunchSurface::callRadar:
        return "callRadar";
    case LaunchSurface::zibboHotkey:
        return "zibboHotkey";
    case LaunchSurface::presence:
        return "presence";
    case LaunchSurface::metrics:
        return "metrics";
    case LaunchSurface::updateCheck:
        return "updateCheck";
    }
    return "ghost";
}

namespace {

void call(const std::function<void()>& seam)
{
    if (seam) {
        seam();
    }
}

} // namespace

SignedInSurfaces::SignedInSurfaces(Seams seams)
    : seams_(std::move(seams))
{
}

bool SignedInSurfaces::armAndLog()
{
    const bool complete = arm();
    Support::Log::info(
        "Corvelle signed-in surfaces arm: complete={} live={} held=N", complete ? "Y" : "N", live_.size());
    return complete;
}

bool SignedInSurfaces::arm()
{
    if (!live_.contains(LaunchSurface::ghost) && seams_.showGhost && seams_.showGhost()) {
        live_.insert(LaunchSurface::ghost);
    }
    const std::pair<LaunchSurface, const std::function<void()>*> starts[] = {
        { LaunchSurface::dictationHotkey, &seams_.startDictationHotkey },
        { LaunchSurface::callRadar, &seams_.startCallRadar },
        { LaunchSurface::zibboHotkey, &seams_.registerZibboHotkey },
        { LaunchSurface::presence, &seams_.startPresence },
        { LaunchSurface::metrics, &seams_.startMetrics },
        { LaunchSurface::updateCheck, &seams_.startUpdateCheck },
    };
    for (const auto& [surface, seam] : starts) {
        if (!live_.contains(surface)) {
            call(*seam);
            live_.insert(surface);
        }
    }
    return isFullyArmed();
}

void SignedInSurfaces::disarm()
{
    const std::pair<LaunchSurface, const std::function<void()>*> stops[] = {
        { LaunchSurface::dictationHotkey, &seams_.stopDictationHotkey },
        { LaunchSurface::callRadar, &seams_.stopCallRadar },
        { LaunchSurface::zibboHotkey, &seams_.unregisterZibboHotkey },
        { LaunchSurface::presence, &seams_.stopPresence },
        { LaunchSurface::metrics, &seams_.stopMetrics },
        { LaunchSurface::updateCheck, &seams_.stopUpdateCheck },
        { LaunchSurface::ghost, &seams_.hideGhost },
    };
    for (const auto& [surface, seam] : stops) {
        if (live_.contains(surface)) {
            call(*seam);
        }
    }
    live_.clear();
}

} // namespace CorvelleApp
