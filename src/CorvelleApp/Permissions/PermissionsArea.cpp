#include "CorvelleApp/Permissions/PermissionsArea.h"

#include "CorvelleApp/Permissions/PermissionAskLatch.h"
#include "CorvelleApp/Permissions/PermissionRequester.h"
#include "CorvelleApp/Permissions/PointOfUsePermission.h"
#include "Platform/LinuxPermissions.h"

namespace CorvelleApp {

PermissionsArea::PermissionsArea(std::shared_ptr<Support::Executor> executor, ShowNotice showNotice)
    : permissionAsks_(std::make_shared<PermissionAskLatch>())
{
    linux_ = std::make_shared<Platform::LinuxPermissions>(executor);
    permissions_ = linux_;
    // The calendar's ask is the calendar writer's own (DesktopServicesArea's consent); here it answers false.
    requester_ = std::make_shared<PermissionRecorder>(SystemPermissionRequester::forDesktop(permissions_, nullptr));
    pointOfUse_ = std::make_shared<PointOfUsePermission>(
        permissions_, permissionAsks_, std::move(executor),
        [showNotice = std::move(showNotice)](const std::string& text, const std::string& symbol) {
            if (showNotice) {
                showNotice(text, symbol, nullptr);
            }
        },
        requester_);
}

PermissionsArea::~PermissionsArea() = default;

void PermissionsArea::startMeasuring()
{
    linux_->refresh();
}

} // namespace CorvelleApp
