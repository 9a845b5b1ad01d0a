#pragma once

#include <memory>

#include "CorvelleApp/ShowNotice.h"

namespace AppCore {
class Permissions;
}
namespace Platform {
class LinuxPermissions;
}
namespace Support {
class Executor;
}

namespace CorvelleApp {

class PermissionAskLatch;
class PermissionRecorder;
class PointOfUsePermission;

// The permissions of the desktop (microphone, accessibility, screen and system audio), measured
// in the background once the launch has armed the talk key (`startMeasuring`) and at every read
// after, and the asks at their point of use, at most one prompt per kind and launch. Built and
// called on the UI thread.
class PermissionsArea {
public:
    // Measures on `executor`; `showNotice` says when a permission is missing.
    PermissionsArea(std::shared_ptr<Support::Executor> executor, ShowNotice showNotice);
    ~PermissionsArea();
    PermissionsArea(const PermissionsArea&) = delete;
    PermissionsArea& operator=(const PermissionsArea&) = delete;

    // Starts the first measurement of every kind. Not at construction: its connection to the sound
    // server loads the PulseAudio library, and a library's loading holds the dynamic loader's
    // lock, which every thread the launch starts on the UI thread would wait for.
    void startMeasuring();

    const std::shared_ptr<AppCore::Permissions>& permissions() const { return permissions_; }
    // Asks where a take or a call needs a permission; shared with the areas that ask.
    const std::shared_ptr<PointOfUsePermission>& pointOfUse() const { return pointOfUse_; }
    // The desktop's prompts, with the record of which were asked for this launch.
    const std::shared_ptr<PermissionRecorder>& requester() const { return requester_; }
    // What this launch has asked for already, shared with the first-run tour's asks.
    const std::shared_ptr<PermissionAskLatch>& askLatch() const { return permissionAsks_; }

private:
    std::shared_ptr<PermissionAskLatch> permissionAsks_;
    std::shared_ptr<Platform::LinuxPermissions> linux_;
    std::shared_ptr<AppCore::Permissions> permissions_;
    std::shared_ptr<PermissionRecorder> requester_;
    std::shared_ptr<PointOfUsePermission> pointOfUse_;
};

} // namespace CorvelleApp
