#pragma once

#include <memory>

#include "CorvelleApp/ShowNotice.h"

namespace AppCore {
class Permissions;
}
namespace Support {
class Executor;
}

namespace CorvelleApp {

class PermissionAskLatch;
class PermissionRecorder;
class PointOfUsePermission;

// The permissions of the desktop (microphone, accessibility, screen and system audio), measured
// in the background from the launch on, and the asks at their point of use, at most one prompt
// per kind and launch. Built and called on the UI thread.
class PermissionsArea {
public:
    // Starts measuring every kind on `executor`; `showNotice` says when a permission is missing.
    PermissionsArea(std::shared_ptr<Support::Executor> executor, ShowNotice showNotice);
    ~PermissionsArea();
    PermissionsArea(const PermissionsArea&) = delete;
    PermissionsArea& operator=(const PermissionsArea&) = delete;

    const std::shared_ptr<AppCore::Permissions>& permissions() const { return permissions_; }
    // Asks where a take or a call needs a permission; shared with the areas that ask.
    const std::shared_ptr<PointOfUsePermission>& pointOfUse() const { return pointOfUse_; }
    // The desktop's prompts, with the record of which were asked for this launch.
    const std::shared_ptr<PermissionRecorder>& requester() const { return requester_; }

private:
    std::shared_ptr<PermissionAskLatch> permissionAsks_;
    std::shared_ptr<AppCore::Permissions> permissions_;
    std::shared_ptr<PermissionRecorder> requester_;
    std::shared_ptr<PointOfUsePermission> pointOfUse_;
};

} // namespace CorvelleApp
